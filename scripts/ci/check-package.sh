#!/usr/bin/env bash
# Proves the Debian package a listener installs. It builds the package (scripts/package.sh) and
# validates its menu entry, its software centre metainfo and the package itself (lintian); then,
# in a fresh minbase Debian 12 root (scripts/ci/fresh-root.sh), `apt-get install` of the package
# must find every dependency in Debian's archive, the installed player, started as an
# unprivileged user, must open its window on a virtual X server and play the local tone station
# that root's read-only settings file beside it names, through SDL's disk driver, and `dpkg -r`
# must take away every file the package brought.
#   bash scripts/ci/check-package.sh     (as root or through sudo; a few minutes, more the first
#                                      time, while the root and Debian's packages are fetched)
# The X server and the tone station run out here; the root shares the network, so the player
# reaches both through loopback, and nothing but the package and what it depends on is installed
# in there (no Recommends: the dependencies alone must be enough).
set -euo pipefail
cd "$(dirname "$0")/../.."

readonly WINDOW_TITLE="Ovanta Ziviv Odo"
readonly TONE_HZ=440

# --- inside the fresh root --------------------------------------------------------------------

# Every file the package installed is gone, and every folder it installed is gone or belongs to
# another package too.
assert_removed() {
  local path left=0
  while read -r path; do
    [ "$path" = /. ] || [ ! -e "$path" ] && continue
    [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
    echo "LEFT    $path" >&2
    left=$((left + 1))
  done <"$1"
  [ "$left" -eq 0 ]
}

inside() {
  local deb=$1 settings=$2 started executable player status=0
  export DEBIAN_FRONTEND=noninteractive
  started=$SECONDS
  if ! { apt-get update -q && apt-get install -y -q --no-install-recommends "$deb"; } \
    >/tmp/apt.log 2>&1; then
    tail -n 30 /tmp/apt.log >&2
    echo "check-package: apt-get could not install the package" >&2
    return 1
  fi
  echo "check-package: installed with $(grep -c '^Setting up ' /tmp/apt.log) packages" \
    "in $((SECONDS - started)) s"
  # What it recommends is left out above, but must be there to be had.
  local recommended
  for recommended in $(dpkg-deb -f "$deb" Recommends | tr ',|' '  '); do
    if [ -z "$(apt-cache show --no-all-versions "$recommended" 2>/dev/null)" ]; then
      echo "check-package: Debian 12 has no $recommended, which the package recommends" >&2
      status=1
    fi
  done
  dpkg-query -L talvoranest >/tmp/package-files
  touch /tmp/installed

  # The executable the package put on the PATH, with root's settings file beside it, which a
  # listener cannot write.
  executable=$(grep -x '/usr/bin/[^/]*' /tmp/package-files)
  install -m 0644 "$settings" "${executable%/*}/talvoranest.dta"
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME=/tmp SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/tone.raw "$executable" \
    >/tmp/player.log 2>&1 &
  player=$!
  # Out there the window and the tone are checked; the verdict lands in /tmp/checked.
  for _ in $(seq 600); do
    [ -e /tmp/checked ] && break
    kill -0 "$player" 2>/dev/null || break
    sleep 0.2
  done
  if ! kill -0 "$player" 2>/dev/null; then
    echo "check-package: the installed player ended early:" >&2
    tail -n 20 /tmp/player.log >&2
    status=1
  elif [ "$(cat /tmp/checked 2>/dev/null)" != 0 ]; then
    echo "check-package: what the installed player wrote:" >&2
    tail -n 20 /tmp/player.log >&2
  fi
  kill -TERM "$player" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$player" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$player" 2>/dev/null; then
    echo "check-package: the installed player did not end on SIGTERM" >&2
    kill -KILL "$player"
    status=1
  fi
  wait "$player" || true

  rm "${executable%/*}/talvoranest.dta"
  dpkg -r talvoranest >/tmp/remove.log 2>&1 || { cat /tmp/remove.log >&2; return 1; }
  if assert_removed /tmp/package-files; then
    echo "check-package: dpkg -r took away all $(wc -l </tmp/package-files) paths it had installed"
  else
    echo "check-package: dpkg -r left files of the package behind" >&2
    status=1
  fi
  return "$status"
}

if [ "${1:-}" = --inside ]; then
  inside "$2" "$3"
  exit
fi

# --- out here ---------------------------------------------------------------------------------

# Validates what the package holds, as software centres and Debian's tools read it.
validate() {
  local deb=$1 tree=$2 report
  dpkg-deb -x "$deb" "$tree"
  if [ -n "$(find "$tree/etc/xdg/autostart" -type f 2>/dev/null)" ]; then
    echo "check-package: the package starts something with the session" >&2
    return 1
  fi
  desktop-file-validate "$tree"/usr/share/applications/*.desktop
  report=$(appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml 2>&1) || {
    echo "$report" >&2
    return 1
  }
  echo "$report"
  if grep -q '^[EW]:' <<<"$report"; then
    echo "check-package: the metainfo has warnings" >&2
    return 1
  fi
  # Warnings fail too; a tag the package cannot avoid is overridden, with its reason, in
  # packaging/lintian-overrides.
  lintian --fail-on error,warning --display-level '>=info' "$deb"
  echo "check-package: $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB," \
    "installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
  echo "check-package: Depends: $(dpkg-deb -f "$deb" Depends)"
  echo "check-package: Recommends: $(dpkg-deb -f "$deb" Recommends)"
}

# Waits up to $2 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

installed_in() { [ -e "$1/tmp/installed" ] || ! kill -0 "$runner" 2>/dev/null; }

window_shown() {
  local id
  id=$(DISPLAY=:$display xwininfo -root -children |
    sed -n "s/^ *\(0x[0-9a-f]*\) \"$WINDOW_TITLE\": .*/\1/p" | head -n 1)
  [ -n "$id" ] && DISPLAY=:$display xwininfo -id "$id" | grep -q 'Map State: IsViewable'
}

tone_heard() {
  python3 - "$1" "$TONE_HZ" <<'PYTHON'
import sys
sys.path.insert(0, "tests/e2e/player")
import audio
samples = audio.Capture(sys.argv[1]).tail(2.0)
found = audio.dominant_frequency(samples)
if len(samples) < audio.RATE or audio.rms(samples) < 300 or found is None \
        or abs(found - int(sys.argv[2])) > 10:
    sys.exit(1)
print(f"check-package: heard {audio.describe(samples)}")
PYTHON
}

if [ "$(id -u)" -ne 0 ]; then
  bash scripts/package.sh
  exec sudo bash "$0" --packaged
fi
[ "${1:-}" = --packaged ] || bash scripts/package.sh
deb=$(ls build/package/talvoranest_*.deb)
work=$(mktemp -d)
server="" xvfb="" runner=""
cleanup() {
  local pid
  for pid in $runner $server $xvfb; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

validate "$deb" "$work/tree"

start=$SECONDS
bash tests/server/make_fixtures.sh "$work/fixtures" 10
python3 tests/server/stream_server.py --audio "mp3=$work/fixtures/tone.mp3" --port 0 \
  --max-seconds 900 >"$work/server.out" 2>&1 &
server=$!
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
wait_for 30 grep -q '^PORT ' "$work/server.out"
wait_for 30 grep -q '^[0-9]' "$work/display"
port=$(sed -n 's/^PORT //p' "$work/server.out")
display=$(head -n 1 "$work/display")
# One 153-byte record: name, site and stream address, each a length byte and its characters.
python3 - "$work/talvoranest.dta" "http://127.0.0.1:$port/stream?fmt=mp3" <<'PYTHON'
import sys
def field(text, capacity):
    data = text.encode("ascii")
    return bytes([len(data)]) + data.ljust(capacity, b"\0")
record = field("Tone Station", 40) + field("www.example.org", 50) + field(sys.argv[2], 60)
assert len(record) == 153
open(sys.argv[1], "wb").write(record)
PYTHON

. scripts/ci/fresh-root.sh
root=$(fresh_root_cache)/roots/package
fresh_root_run --name package \
  --copy "$deb" "/root/$(basename "$deb")" \
  --copy "$work/talvoranest.dta" /root/talvoranest.dta \
  --copy scripts/ci/check-package.sh /root/check-package.sh \
  --env "DISPLAY=:$display" \
  -- bash /root/check-package.sh --inside "/root/$(basename "$deb")" /root/talvoranest.dta &
runner=$!

verdict=0
if ! wait_for 900 installed_in "$root" || [ ! -e "$root/tmp/installed" ]; then
  verdict=1
elif ! wait_for 30 window_shown; then
  echo "check-package: the installed player showed no window \"$WINDOW_TITLE\"" >&2
  verdict=1
elif ! wait_for 30 tone_heard "$root/tmp/tone.raw"; then
  echo "check-package: no $TONE_HZ Hz tone from the installed player" >&2
  verdict=1
else
  echo "check-package: the installed player showed its window and played the station"
fi
[ -d "$root/tmp" ] && echo "$verdict" >"$root/tmp/checked"
status=0
wait "$runner" || status=$?
runner=""
echo "check-package: $((SECONDS - start)) s in the fresh root"
[ "$verdict" -eq 0 ] && [ "$status" -eq 0 ]
