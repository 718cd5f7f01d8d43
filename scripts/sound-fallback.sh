# Sourced by the scripts that start the player. A machine without a display often has no sound
# either: no sound server answering and no sound card. The player would then stop at "Cant
# initialize device", so it plays to SDL's silent driver instead; a user's own choice is kept.
if [ -z "${SDL_AUDIODRIVER:-}" ] && ! pactl info >/dev/null 2>&1 &&
  ! grep -qs '^ *[0-9]' /proc/asound/cards; then
  echo "No sound server or sound card found: the player plays silently" \
    "(SDL_AUDIODRIVER=dummy)." >&2
  export SDL_AUDIODRIVER=dummy
fi
