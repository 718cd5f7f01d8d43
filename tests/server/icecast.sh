#!/usr/bin/env bash
# A throwaway Icecast server on loopback, fed an MP3 tone by ffmpeg as its source client.
#
#   icecast.sh start DIR [FREQ] [NAME]  starts both; prints the mount URL as its last line
#                                       and writes DIR/env (PORT, MOUNT_URL, ADMIN_PASSWORD)
#   icecast.sh title DIR TEXT           sets the stream title through the admin interface
#   icecast.sh restart DIR SECONDS      stops both, waits, starts both again on the same port
#   icecast.sh stop DIR                 stops both by the PIDs kept in DIR
#
# icecast2 refuses to run as root, so it runs as `nobody` with config and logs in DIR/ice,
# which that user owns. Every wait is bounded.
set -euo pipefail

cmd=${1:?usage: icecast.sh start|title|stop DIR ...}
dir=${2:?usage: icecast.sh start|title|stop DIR ...}
mount=/stream.mp3
source_password=test-source
admin_password=test-admin

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

write_config() {
  local port=$1 ice=$2
  cat >"$ice/icecast.xml" <<EOF
<icecast>
  <location>Loopback</location>
  <admin>test@localhost</admin>
  <limits>
    <clients>20</clients><sources>2</sources><queue-size>524288</queue-size>
    <client-timeout>30</client-timeout><header-timeout>15</header-timeout>
    <source-timeout>10</source-timeout><burst-on-connect>1</burst-on-connect>
    <burst-size>65535</burst-size>
  </limits>
  <authentication>
    <source-password>$source_password</source-password>
    <admin-user>admin</admin-user>
    <admin-password>$admin_password</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$port</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <fileserve>1</fileserve>
  <paths>
    <basedir>/usr/share/icecast2</basedir>
    <logdir>$ice</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
    <pidfile>$ice/icecast.pid</pidfile>
  </paths>
  <logging>
    <accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>3</loglevel>
  </logging>
</icecast>
EOF
}

# Waits until Icecast lists the mount, which it does once the source is connected.
wait_for_mount() {
  local port=$1 status
  for _ in $(seq 1 100); do
    status=$(curl -s -m 2 "http://127.0.0.1:$port/status-json.xsl" 2>/dev/null || true)
    case $status in *"$mount"*) return 0 ;; esac
    sleep 0.2
  done
  return 1
}

start() {
  local freq=${1:-440} name=${2:-Icecast Test Station}
  local ice=$dir/ice port
  mkdir -p "$ice"
  port=${ICECAST_PORT:-$(free_port)}
  write_config "$port" "$ice"
  chown -R nobody:nogroup "$ice"
  chmod 0755 "$dir"
  if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -w "$ice"; then
    echo "user nobody cannot write $ice: every folder above it must be open to others" >&2
    return 1
  fi
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    icecast2 -c "$ice/icecast.xml" >"$dir/icecast.out" 2>&1 &
  echo $! >"$dir/icecast.pid"
  for _ in $(seq 1 50); do
    curl -s -o /dev/null -m 1 "http://127.0.0.1:$port/" && break
    sleep 0.1
  done
  ffmpeg -nostdin -hide_banner -loglevel error -re \
    -f lavfi -i "sine=frequency=$freq:sample_rate=44100" -ac 2 \
    -c:a libmp3lame -b:a 128k -content_type audio/mpeg -ice_name "$name" -ice_genre Test \
    -f mp3 "icecast://source:$source_password@127.0.0.1:$port$mount" \
    >"$dir/source.out" 2>&1 &
  echo $! >"$dir/source.pid"
  local url="http://127.0.0.1:$port$mount"
  printf 'PORT=%q\nMOUNT_URL=%q\nADMIN_PASSWORD=%q\nFREQ=%q\nNAME=%q\n' "$port" "$url" \
    "$admin_password" "$freq" "$name" >"$dir/env"
  if ! wait_for_mount "$port"; then
    echo "icecast mount did not come up; see $dir/*.out and $ice/error.log" >&2
    stop
    return 1
  fi
  echo "$url"
}

title() {
  local text=${1:?usage: icecast.sh title DIR TEXT}
  # shellcheck disable=SC1091
  . "$dir/env"
  curl -sf -m 10 -u "admin:$ADMIN_PASSWORD" -G "http://127.0.0.1:$PORT/admin/metadata" \
    --data-urlencode "mount=$mount" --data-urlencode mode=updinfo \
    --data-urlencode "song=$text" >/dev/null
}

# shellcheck source=stop_pid.sh
. "$(dirname "$0")/stop_pid.sh"

stop() {
  stop_pid "$dir/source.pid"
  stop_pid "$dir/icecast.pid"
}

restart() {
  local seconds=${1:?usage: icecast.sh restart DIR SECONDS}
  # shellcheck disable=SC1091
  . "$dir/env"
  stop
  sleep "$seconds"
  ICECAST_PORT=$PORT start "$FREQ" "$NAME"
}

case $cmd in
  start) shift 2; start "$@" ;;
  title) shift 2; title "$@" ;;
  restart) shift 2; restart "$@" ;;
  stop) stop ;;
  *) echo "unknown command: $cmd" >&2; exit 2 ;;
esac
