#!/usr/bin/env bash
# Prints the directory of libcsv's unpacked Debian sources (libcsv.c, csv.h) as the last line
# of stdout, for builds that compile libcsv themselves (the browser build, a Windows build):
#
#     cmake ... "-DLIBCSV_SOURCE_DIR=$(bash scripts/libcsv_source.sh | tail -n 1)"
#
# The sources come from Debian's source package through a private deb-src list derived from the
# machine's own (/etc/apt is only read) and are cached under $LIBCSV_CACHE (default
# ~/.cache/dual-task-libcsv); once cached, nothing is fetched.
set -euo pipefail
exec 3>&1 1>&2

CACHE=${LIBCSV_CACHE:-${HOME:?HOME is not set; set LIBCSV_CACHE}/.cache/dual-task-libcsv}
log() { printf '[libcsv] %s\n' "$*"; }
die() { log "error: $*"; exit 1; }

mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
flock 9
if found=$(compgen -G "$CACHE/src-*/libcsv.c"); then
    dirname "$(head -n 1 <<<"$found")" >&3
    exit 0
fi

for tool in apt-get dpkg-source; do
    command -v "$tool" >/dev/null || die "$tool is missing (apt-get install dpkg-dev)"
done

APT=$CACHE/apt
mkdir -p "$APT/sources.list.d" "$APT/lists/partial" "$APT/cache/archives/partial"
rm -f "$APT"/sources.list.d/*
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$APT/sources.list.d/src.sources"
elif [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$APT/sources.list.d/src.list"
else
    die "no Debian source list found under /etc/apt"
fi
cat >"$APT/apt.conf" <<'CONF'
APT::Sandbox::User "root";
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
CONF
OPTS=(-c "$APT/apt.conf" -o Dir::Etc::SourceList=/dev/null
      -o "Dir::Etc::SourceParts=$APT/sources.list.d" -o "Dir::State::Lists=$APT/lists"
      -o "Dir::Cache=$APT/cache")

log "fetching the libcsv source package"
apt-get "${OPTS[@]}" -q update
WORK=$(mktemp -d "$CACHE/.work.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
(cd "$WORK" && apt-get "${OPTS[@]}" -q source --download-only libcsv)
dsc=$(compgen -G "$WORK/libcsv_*.dsc" | head -n 1) || die "no libcsv source package"
dpkg-source -q -x "$dsc" "$WORK/src" >/dev/null || die "unpacking libcsv failed"
[[ -f $WORK/src/libcsv.c && -f $WORK/src/csv.h ]] || die "libcsv.c or csv.h missing in $dsc"
name=$(basename "$dsc" .dsc)
mv -T "$WORK/src" "$CACHE/src-$name"
log "libcsv sources: $CACHE/src-$name"
echo "$CACHE/src-$name" >&3
