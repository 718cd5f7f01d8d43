#!/usr/bin/env bash
# Proves the set-up on a new machine: in a fresh minbase Debian 12 root (scripts/ci/fresh-root.sh),
# scripts/setup.sh installs its packages, and then every command of scripts/commands.txt is on
# the PATH (or, for a path, executable) and comes from the package the list names, or from one
# that package depends on directly.
#   bash scripts/ci/check-fresh-root.sh    (as root or through sudo; needs debootstrap, which
#                                        setup.sh installs, and takes a minute or two)
# It takes the set-up script and the list of this working tree.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The packages owning a file along a program's chain of symbolic links. dpkg records some files
# without /usr (/bin/mount), so each path is asked for both ways.
owners() {
  local path=$1 target hops=0 variant
  while [ "$hops" -lt 10 ]; do
    for variant in "$path" "${path#/usr}" "/usr$path"; do
      dpkg -S "$variant" 2>/dev/null | sed -n 's/^\([^:][^:]*\): .*/\1/p' | tr ',' '\n'
    done
    [ -L "$path" ] || break
    target=$(readlink "$path")
    case $target in
      /*) path=$target ;;
      *) path=$(dirname "$path")/$target ;;
    esac
    hops=$((hops + 1))
  done | sed 's/^ *//; s/:.*//' | sort -u
}

# A package and the packages it depends on directly, one a line.
package_and_depends() {
  echo "$1"
  dpkg-query -W -f='${Depends},${Pre-Depends}' "$1" 2>/dev/null |
    sed 's/[,|]/\n/g' | sed 's/^ *//; s/[ :(].*//; /^$/d'
}

# Inside the fresh root, after setup.sh: every listed command is there, from its package.
assert_commands() {
  local command package rest path checked=0 failed=0 provided
  while read -r command package rest; do
    case $command in '' | '#'*) continue ;; esac
    checked=$((checked + 1))
    if [[ $command == /* ]]; then
      path=$command
      [ -x "$path" ] || path=""
    else
      path=$(command -v "$command" || true)
    fi
    if [ -z "$path" ]; then
      echo "MISSING $command: not on the PATH after setup.sh (package $package)" >&2
      failed=$((failed + 1))
      continue
    fi
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      echo "WRONG   $command: $path is there, but its package $package is not installed" >&2
      failed=$((failed + 1))
      continue
    fi
    provided=$(comm -12 <(owners "$path") <(package_and_depends "$package" | sort -u))
    if [ -z "$provided" ]; then
      echo "WRONG   $command: $path comes from $(owners "$path" | tr '\n' ' ')not $package" >&2
      failed=$((failed + 1))
    fi
  done <scripts/commands.txt
  if [ "$failed" -gt 0 ]; then
    echo "check-fresh-root: $failed of $checked listed commands are wrong after setup.sh" >&2
    return 1
  fi
  echo "check-fresh-root: all $checked listed commands are there after setup.sh," \
    "each from its package"
}

if [ "${1:-}" = --inside ]; then
  assert_commands
  exit
fi

if [ "$(id -u)" -ne 0 ]; then
  exec sudo bash "$0" "$@"
fi
. scripts/ci/fresh-root.sh
start=$SECONDS
status=0
fresh_root_run --name commands \
  --copy scripts/setup.sh /root/talvoranest/scripts/setup.sh \
  --copy scripts/commands.txt /root/talvoranest/scripts/commands.txt \
  --copy scripts/ci/check-fresh-root.sh /root/talvoranest/scripts/ci/check-fresh-root.sh \
  -- bash -c 'bash /root/talvoranest/scripts/setup.sh &&
    bash /root/talvoranest/scripts/ci/check-fresh-root.sh --inside' || status=$?
echo "check-fresh-root: $((SECONDS - start)) s in all"
exit "$status"
