# shellcheck shell=bash
# Sourced by the project's scripts: how each tells what it is doing, on standard error, apart
# from what a script prints for its caller.

# log_as TAG: later lines start with "[TAG] "; with an empty TAG they are the bare text.
log_as() {
    LOG_TAG=$1
}

# log TEXT...: one line, as log_as set it.
log() {
    if [[ -n ${LOG_TAG:-} ]]; then
        printf '[%s] %s\n' "$LOG_TAG" "$*" >&2
    else
        printf '%s\n' "$*" >&2
    fi
}
