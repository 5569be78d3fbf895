#!/usr/bin/env bash
# Checks every relative link and image of the markdown files: the file or folder a link names
# must exist, and a #part of a link to a markdown page must be one of that page's headings.
# Links to the web (https:, mailto:, ...) are left alone, as are fenced code blocks.
#
#   scripts/check_links.sh [FILE.md ...]    (no file: every markdown file git tracks)
#
# Prints each broken link with its file and line, then a count; exits 1 if any is broken.
set -euo pipefail
cd "$(dirname "$0")/.."
# Headings and paths may be Korean: character classes must know UTF-8.
export LC_ALL=C.UTF-8

if (($# > 0)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.md')
fi

# The file's lines with those of fenced code blocks blanked, so line numbers stay true.
prose() {
  awk '/^[[:space:]]*(```|~~~)/ { fenced = !fenced; print ""; next } { print fenced ? "" : $0 }' "$1"
}

# A heading's anchor as markdown hosts make it: lower case, punctuation dropped, spaces to
# hyphens.
anchor_of() {
  printf '%s\n' "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/[^[:alnum:] _-]//g' -e 's/ /-/g'
}

# Every anchor of a markdown file, one a line.
anchors() {
  local heading
  prose "$1" | sed -n 's/^#\{1,6\}[[:space:]]\{1,\}//p' | sed 's/[[:space:]]*#*[[:space:]]*$//' |
    while IFS= read -r heading; do anchor_of "$heading"; done
}

# LINE:TARGET for every inline link or image, and every reference definition, of a file.
targets() {
  prose "$1" | grep -noE '\]\([^)[:space:]]+' | sed 's/:](/:/' || true
  prose "$1" | grep -nE '^ {0,3}\[[^]]+\]:[[:space:]]+[^[:space:]]+' |
    sed -E 's/^([0-9]+):[^]]*\]:[[:space:]]+([^[:space:]]+).*/\1:\2/' || true
}

checked=0
broken=0
report() {
  echo "$1: broken link: $2 ($3)" >&2
  broken=$((broken + 1))
}

for md in "${files[@]}"; do
  [ -f "$md" ] || { report "$md" "$md" "no such markdown file"; continue; }
  dir=$(dirname "$md")
  while IFS= read -r entry; do
    [ -n "$entry" ] || continue
    line=${entry%%:*}
    target=${entry#*:}
    target=${target#<}
    target=${target%>}
    case "$target" in
      [a-zA-Z]*:*) continue ;;  # a scheme: the web, mail
    esac
    checked=$((checked + 1))
    path=${target%%#*}
    part=""
    [[ $target == *"#"* ]] && part=${target#*#}
    if [ -z "$path" ]; then
      file=$md
    else
      file="$dir/$path"
      if [ ! -e "$file" ]; then
        report "$md:$line" "$target" "no $file"
        continue
      fi
    fi
    if [ -n "$part" ] && [[ $file == *.md ]]; then
      # Taken whole first: grep -q would end the pipe early, which pipefail counts as failing.
      known=$(anchors "$file")
      if ! grep -qxF -- "$part" <<<"$known"; then
        report "$md:$line" "$target" "no heading #$part in $file"
      fi
    fi
  done < <(targets "$md")
done

echo "links: $checked relative links and images checked in ${#files[@]} markdown files, $broken broken" >&2
((broken == 0))
