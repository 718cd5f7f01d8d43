#!/usr/bin/env bash
# Installs every Debian package needed to build, test and run the player: the libraries and data
# below, and the package of every program scripts/commands.txt lists.
# Idempotent: apt-get update runs only when something is missing.
set -euo pipefail
here=$(dirname "$0")

# What is not a program called by name (scripts/commands.txt has those): the toolchain's
# headers and libraries, what the build links, Qt's tools and plugins, the bus, VLC's stream
# output, the Python module, fonts and certificates the tests load, and tools to look into a run.
packages=(
  build-essential
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 qt6-wayland
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libcurl4-openssl-dev libsdl2-dev libpulse-dev libxcb1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libclang-rt-14-dev
  dbus python3-dbus vlc-plugin-base
  fonts-wine fonts-dejavu-core fonts-dejavu-extra
  ca-certificates procps psmisc
)
while read -r command package _ || [ -n "${command:-}" ]; do
  case $command in '' | '#'*) continue ;; esac
  packages+=("$package")
done <"$here/commands.txt"

declare -A seen=()
missing=()
for p in "${packages[@]}"; do
  [ -z "${seen[$p]:-}" ] || continue
  seen[$p]=1
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
