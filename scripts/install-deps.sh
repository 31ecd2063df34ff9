#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, only when missing.
# Safe to run again: it asks apt only for what dpkg does not already have.
# --test adds what the tests use beyond the build (see below) and clang with its sanitizer
# runtimes, which build the asan preset; --fuzz adds clang and its libFuzzer runtime for
# scripts/fuzz.sh (CI does not fuzz).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev libssl-dev
  libpcre2-dev zlib1g-dev libcpp-httplib-dev libfontconfig-dev fonts-wqy-microhei fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth curl
  libnotify-dev uuid-dev help2man
)
# With --test also what the tests use beyond the build: clang and its sanitizer runtime for
# the sanitizer preset, a session bus and a notification daemon for the desktop-notification
# test, GNU parallel for the economy runner's shards, a headless browser and its driver for the
# studio console's test.
if [ "${1:-}" = "--test" ]; then
  packages+=(clang libclang-rt-dev dbus-daemon dunst parallel chromium chromium-driver python3-selenium)
fi
[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
