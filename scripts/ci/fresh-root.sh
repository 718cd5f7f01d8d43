#!/usr/bin/env bash
# A fresh Debian 12 machine to try things on: a root made once by
# `debootstrap --variant=minbase bookworm`, kept in a cache, and copied for every run, so each run
# starts from the same untouched system. Needs root, debootstrap and unshare.
#
#   bash scripts/ci/fresh-root.sh [OPTION...] -- COMMAND [ARG...]
#
# runs COMMAND as root inside the root, with a clean environment (PATH, HOME=/root,
# LANG=C.UTF-8), and exits with its status. Options:
#   --name NAME       the working root's name (default: check); runs with one name take turns
#   --reuse           go on in the working root an earlier --keep run left (default: a new copy)
#   --keep            leave the working root after the command (default: remove it)
#   --copy SRC DEST   copy SRC from here to DEST inside the root first (repeatable)
#   --clone REPO DEST `git clone REPO` to DEST inside the root first
#   --env NAME=VALUE  set NAME for the command (repeatable)
#
# Sourced (`. scripts/ci/fresh-root.sh`), it defines fresh_root_run, which takes the same
# arguments, so other checks can run their commands the same way.
#
# The cache is FRESH_ROOT_CACHE (default /var/tmp/talvoranest-fresh-root): bookworm-minbase/ is
# the root as debootstrap made it (made again when older than FRESH_ROOT_MAX_DAYS, default 7),
# roots/NAME the working copies, apt-archives/ the packages downloaded inside any root (kept so
# that a second run does not fetch them again; what is installed is still fresh each time).
# FRESH_ROOT_MIRROR and FRESH_ROOT_SECURITY_MIRROR name other archives.
#
# The command runs in its own mount and PID namespaces: /proc, /sys, /dev, /dev/pts, /dev/shm
# and the package cache are mounted only there, so they disappear, and every process the command
# left behind is killed, as soon as the command ends, however it ends.

FRESH_ROOT_SCRIPT=$(realpath "${BASH_SOURCE[0]}")

fresh_root_cache() {
  realpath -m "${FRESH_ROOT_CACHE:-/var/tmp/talvoranest-fresh-root}"
}

# Removes a folder of the cache, refusing when anything is mounted under it (a bind-mounted /dev
# must never be emptied by rm).
fresh_root_remove_tree() {
  local dir
  dir=$(realpath -m "$1")
  [ -e "$dir" ] || return 0
  if awk -v d="$dir" '$5 == d || index($5, d "/") == 1 { found = 1 } END { exit !found }' \
    /proc/self/mountinfo; then
    echo "fresh-root: something is mounted under $dir; not removing it" >&2
    return 1
  fi
  rm -rf --one-file-system "$dir"
}

# Makes the pristine root when it is missing or too old. Call with the cache lock held.
fresh_root_make_pristine() {
  local cache=$1
  local pristine=$cache/bookworm-minbase
  local stamp=$pristine/.fresh-root-made
  local mirror=${FRESH_ROOT_MIRROR:-http://deb.debian.org/debian}
  local security=${FRESH_ROOT_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
  if [ -f "$stamp" ] && [ -z "$(find "$stamp" -mtime +"${FRESH_ROOT_MAX_DAYS:-7}")" ]; then
    return 0
  fi
  if ! command -v debootstrap >/dev/null; then
    echo "fresh-root: debootstrap is missing (bash scripts/setup.sh installs it)" >&2
    return 1
  fi
  echo "fresh-root: making a minbase Debian 12 root in $pristine" >&2
  fresh_root_remove_tree "$pristine.new" || return 1
  if ! debootstrap --variant=minbase bookworm "$pristine.new" "$mirror" \
    >"$cache/debootstrap.log" 2>&1; then
    tail -n 20 "$cache/debootstrap.log" >&2
    echo "fresh-root: debootstrap failed; the whole log is $cache/debootstrap.log" >&2
    return 1
  fi
  # The archives of an installed Debian 12, not only the one debootstrap used.
  cat >"$pristine.new/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
  # No init system runs here: a package's daemon must not be started while it is installed.
  printf '#!/bin/sh\nexit 101\n' >"$pristine.new/usr/sbin/policy-rc.d"
  chmod 0755 "$pristine.new/usr/sbin/policy-rc.d"
  # A throwaway root needs no fsync after every file dpkg writes.
  echo force-unsafe-io >"$pristine.new/etc/dpkg/dpkg.cfg.d/fresh-root-unsafe-io"
  date -u >"$pristine.new/.fresh-root-made"
  fresh_root_remove_tree "$pristine" || return 1
  mv "$pristine.new" "$pristine"
}

# Inside the new namespaces (PID 1 there): mounts what a running system has, runs the command.
fresh_root_inside() {
  local root=$1 archives=$2
  shift 2
  local environment=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    environment+=("$1")
    shift
  done
  shift
  mount -t proc proc "$root/proc" &&
    mount --rbind /sys "$root/sys" &&
    mount --bind /dev "$root/dev" &&
    mount --bind /dev/pts "$root/dev/pts" &&
    mount -t tmpfs -o nosuid,nodev,mode=1777 shm "$root/dev/shm" &&
    mount --bind "$archives" "$root/var/cache/apt/archives" || return 1
  chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" "${environment[@]}" "$@"
}

fresh_root_run() {
  local name=check reuse=0 keep=0 copies=() clones=() environment=()
  while [ $# -gt 0 ]; do
    case $1 in
      --name) name=${2:?--name needs a name}; shift 2 ;;
      --reuse) reuse=1; shift ;;
      --keep) keep=1; shift ;;
      --copy) copies+=("${2:?--copy needs SRC DEST}" "${3:?--copy needs SRC DEST}"); shift 3 ;;
      --clone) clones+=("${2:?--clone needs REPO DEST}" "${3:?--clone needs REPO DEST}"); shift 3 ;;
      --env) environment+=("${2:?--env needs NAME=VALUE}"); shift 2 ;;
      --) shift; break ;;
      *) echo "fresh-root: unknown option $1" >&2; return 2 ;;
    esac
  done
  if [ $# -eq 0 ]; then
    echo "usage: fresh-root.sh [--name NAME] [--reuse] [--keep] [--copy SRC DEST]..." \
      "[--clone REPO DEST] [--env NAME=VALUE]... -- COMMAND [ARG...]" >&2
    return 2
  fi
  case $name in
    */* | .* | '') echo "fresh-root: bad name $name" >&2; return 2 ;;
  esac
  if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-root: needs root (debootstrap, chroot and mounts)" >&2
    return 1
  fi
  local cache root
  cache=$(fresh_root_cache)
  root=$cache/roots/$name
  mkdir -p "$cache/roots" "$cache/apt-archives/partial" || return 1
  # One run at a time in a working root; it is free again when this shell ends, however it ends.
  local name_lock status=0
  exec {name_lock}>"$root.lock" && flock "$name_lock" || return 1
  fresh_root_run_locked "$@" || status=$?
  exec {name_lock}>&-
  return "$status"
}

# The rest of fresh_root_run, with its settings (bash functions see their caller's locals).
fresh_root_run_locked() {
  # One maker of the pristine root at a time; copies wait until it is whole.
  (
    flock 9 || exit 1
    fresh_root_make_pristine "$cache" || exit 1
    if [ "$reuse" = 0 ] || [ ! -d "$root" ]; then
      fresh_root_remove_tree "$root" || exit 1
      cp -a "$cache/bookworm-minbase" "$root" || exit 1
    fi
  ) 9>"$cache/lock" || return 1

  local i
  for ((i = 0; i < ${#copies[@]}; i += 2)); do
    mkdir -p "$(dirname "$root/${copies[i + 1]}")" &&
      cp -a "${copies[i]}" "$root/${copies[i + 1]}" || return 1
  done
  for ((i = 0; i < ${#clones[@]}; i += 2)); do
    git clone -q "${clones[i]}" "$root/${clones[i + 1]}" || return 1
  done
  cp -L /etc/resolv.conf "$root/etc/resolv.conf" || return 1

  local status=0
  unshare --mount --pid --fork --kill-child --propagation private -- \
    bash "$FRESH_ROOT_SCRIPT" --inside "$root" "$cache/apt-archives" "${environment[@]}" -- \
    "$@" || status=$?
  if [ "$keep" = 0 ]; then
    fresh_root_remove_tree "$root" || status=1
  fi
  return "$status"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  if [ "${1:-}" = --inside ]; then
    shift
    fresh_root_inside "$@"
  else
    fresh_root_run "$@"
  fi
  exit
fi
