#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test, when any is missing.
set -euo pipefail

PACKAGES=(
    g++ cmake pkg-config
    libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
    libcairo2-dev librsvg2-dev libpango1.0-dev
    libimgui-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev
    libgtest-dev libgmock-dev
    # scripts/fuzz.sh and scripts/bench.sh (clang 14 cannot build std::source_location)
    clang-16 libclang-rt-16-dev libbenchmark-dev
    fonts-dejavu-core
    xvfb xauth
    # the install tests: the desktop files' validators, and dpkg-shlibdeps for the .deb
    appstream desktop-file-utils dpkg-dev
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
