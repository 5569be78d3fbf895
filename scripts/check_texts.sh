#!/usr/bin/env bash
# Checks that every Korean text lives in a text catalogue: the family's shared parts (the root
# modules, engine/, ui_kit/, page_bridge/, platform/ and the page's modules in page/)
# hold Hangul only in the shared catalogue, ui_kit/family_texts.cpp, and this game's own C++
# files only in its catalogue, dual_task/language.*. (The report's words have a catalogue of
# their own, dual_task/report/report_text.*, and so has the check-up's part of the report,
# checkup/report/checkup_report_text.*.) Comments count too: a text quoted in a comment is a
# copy that goes stale.
#
#   scripts/check_texts.sh [FILE ...]    (no file: the files git tracks in those places)
#
# Prints each line with Hangul and its file, then a count; exits 1 if there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8

# Where a Korean text may be written.
allowed=(
  ui_kit/family_texts.cpp
  dual_task/language.cpp dual_task/language.h
  # The check-up's catalogue, and the words of its pictures and rules, which its records hold too.
  checkup/language.cpp checkup/language.h checkup/attribute_words.cpp
  # The check-up's part of the report keeps its words in its own catalogue.
  checkup/report/checkup_report_text.cpp checkup/report/checkup_report_text.h
)

if (($# > 0)); then
  files=("$@")
else
  # The root modules, then the folders; new files count before they are committed.
  mapfile -t files < <({
    git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -v /
    git ls-files --cached --others --exclude-standard -- engine page_bridge platform ui_kit \
      ':(glob)dual_task/*.cpp' ':(glob)dual_task/*.h' ':(glob)page/*.js' \
      ':(glob)checkup/*.cpp' ':(glob)checkup/*.h' ':(glob)checkup/report/*.cpp' \
      ':(glob)checkup/report/*.h'
  } | grep -E '\.(cpp|h|js)$')
fi

found=0
for file in "${files[@]}"; do
  for ok in "${allowed[@]}"; do
    [[ $file == "$ok" ]] && continue 2
  done
  # Hangul syllables and jamo, compatibility jamo included.
  if hits=$(grep -nP '[\x{1100}-\x{11FF}\x{3130}-\x{318F}\x{AC00}-\x{D7A3}]' -- "$file"); then
    while IFS= read -r hit; do
      printf '%s:%s\n' "$file" "$hit"
      found=$((found + 1))
    done <<<"$hits"
  fi
done
if ((found > 0)); then
  echo "$found line(s) with Korean text outside a text catalogue (above)" >&2
  exit 1
fi
echo "Korean texts: only in the catalogues (${#files[@]} files checked)"
