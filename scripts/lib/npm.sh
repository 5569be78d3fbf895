# shellcheck shell=bash
# Sourced by the project's scripts: the npm packages a folder of the project pins in its
# package-lock.json, installed when missing.

# shellcheck source=scripts/lib/packages.sh
source "${BASH_SOURCE[0]%/*}/packages.sh"
# shellcheck source=scripts/lib/log.sh
source "${BASH_SOURCE[0]%/*}/log.sh"

# ensure_npm_packages [--say TEXT] DIR PACKAGE...: when npm does not find every PACKAGE in DIR,
# logs TEXT (if given) and installs DIR's locked packages (npm ci); quick and silent otherwise.
# Installs Node.js and npm first when they are missing.
ensure_npm_packages() {
    local say=""
    if [[ $1 == --say ]]; then
        say=$2
        shift 2
    fi
    local dir=$1
    shift
    ensure_node
    (cd "$dir" && npm ls --silent "$@" >/dev/null 2>&1) && return 0
    [[ -z $say ]] || log "$say"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
}
