# shellcheck shell=bash
# Sourced by the scripts that name a game outside the program (the page before the program
# runs, the installers): its title and subtitle come from its catalogue (dual_task/language.cpp,
# checkup/language.cpp), where each is one line. Run from the repository's root.

# catalogue_text NAME [FILE]: the text of `const std::string NAME = "...";` in FILE (the first
# game's catalogue when none is given), or nothing when the catalogue has no such line or the
# text holds a quotation mark or a backslash. Fails on nothing, so that the caller says what it
# missed.
catalogue_text() {
    sed -n "s/^const std::string $1 = \"\([^\"\\]*\)\";\$/\1/p" "${2:-dual_task/language.cpp}"
}
