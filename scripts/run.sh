#!/usr/bin/env bash
# Sets up, builds and starts the player. Arguments go to the player (a .pls, .m3u or .asx).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh default
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the player on a virtual X server (xvfb-run)." >&2
  # Such a machine often has no sound either; the player would then stop at "Cant initialize
  # device", so it plays to SDL's silent driver instead.
  if [ -z "${SDL_AUDIODRIVER:-}" ] && ! pactl info >/dev/null 2>&1 &&
    ! grep -qs '^ *[0-9]' /proc/asound/cards; then
    echo "No sound server or sound card found: the player plays silently" \
      "(SDL_AUDIODRIVER=dummy)." >&2
    export SDL_AUDIODRIVER=dummy
  fi
  exec xvfb-run -a build/app/talvoranest "$@"
fi
exec build/app/talvoranest "$@"
