# Shared by scripts/run and scripts/test: installs missing Debian packages and configures a build.
# shellcheck shell=bash

PINKEYS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Packages needed to build and run the tool.
PINKEYS_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
                        qt6-base-private-dev libudev-dev
                        libx11-dev libxtst-dev libxrandr-dev libxkbcommon-dev libfontconfig-dev libevdev-dev libwayland-dev libssl-dev libpng-dev libgl-dev fonts-noto-cjk libqt6svg6
                        qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
# Packages cpack needs to make the Debian package (dpkg-shlibdeps, file, strip).
PINKEYS_PACKAGE_TOOLS=(dpkg-dev file binutils)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "pinkeys: '$*' needs root; run this script as root or install sudo" >&2
        return 1
    fi
}

# ensure_packages PKG...: installs those not installed yet (apt-get update only when something is missing).
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "pinkeys: installing ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    fi
}
