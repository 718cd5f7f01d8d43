#!/bin/sh
# What compare-desktop and bench/peer/faults need beyond the build: private sound servers
# (PulseAudio, and PipeWire with WirePlumber and its PulseAudio socket) with their tools, the
# music they play, the peers they measure against (VLC with its PulseAudio output for faults),
# and a compiler with Xlib for compare-desktop's meter-window floor. Only the benchmarks need
# these.
set -e
packages="pulseaudio pulseaudio-utils dbus frozen-bubble-data mpv goodvibes qmmp xvfb ffmpeg
  pipewire wireplumber pipewire-pulse gcc libc6-dev libx11-dev vlc-bin vlc-plugin-base"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y -q --no-install-recommends $missing ||
  { $sudo apt-get update -q && $sudo apt-get install -y -q --no-install-recommends $missing; }
