# shellcheck shell=bash
# Sourced by the project's scripts: installs the Debian packages that are missing. One policy
# for apt's locks everywhere: wait up to ten minutes for another apt or dpkg to finish.

package_installed() {
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) == installed ]]
}

# ensure_packages PACKAGE...: installs those not yet installed (with sudo when not root);
# quick and silent when none is missing.
ensure_packages() {
    local missing=() pkg sudo=()
    for pkg in "$@"; do
        package_installed "$pkg" || missing+=("$pkg")
    done
    ((${#missing[@]} == 0)) && return 0
    [[ $EUID -eq 0 ]] || sudo=(sudo)
    echo "installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends \
        "${missing[@]}"
}

# ensure_node: Node.js and npm. Some nodejs packages bring their own npm; Debian's npm is needed
# only when there is none.
ensure_node() {
    command -v node >/dev/null 2>&1 || ensure_packages nodejs
    command -v npm >/dev/null 2>&1 || ensure_packages npm
}
