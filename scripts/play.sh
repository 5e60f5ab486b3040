#!/usr/bin/env bash
# Installs, builds and runs the game: in a window when there is a display; otherwise the
# offscreen demo (a scripted player plays a few rounds) into a folder it names.
# The operator's services (web API, game server, the dealer's voice and the social network) are started on loopback
# for the run unless something already answers on their ports, or SICBO_NO_SERVERS=1.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
build="${SICBO_BUILD_DIR:-$here/build}"

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
server_pid=""
if [ "${SICBO_NO_SERVERS:-0}" != "1" ] && ! answers 8080 && ! answers 5566 && ! answers 8090 && ! answers 8091; then
  log="${XDG_STATE_HOME:-$HOME/.local/state}/sicbo/servers.log"
  mkdir -p "$(dirname "$log")"
  "$build/server/sicbo-server" all >"$log" 2>&1 &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
  for _ in $(seq 1 50); do answers 8080 && answers 5566 && answers 8090 && answers 8091 && break; sleep 0.1; done
  echo "play: local services on 127.0.0.1:8080 (web API), :5566 (game server) and :8090 (dealer voice) and :8091 (social network); log in $log"
fi

status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$build/app/sicbo" "$@" || status=$?
else
  demo="${SICBO_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/sicbo/demo}"
  echo "play: no display (DISPLAY and WAYLAND_DISPLAY are unset); playing the demo offscreen into $demo"
  "$build/app/sicbo" --demo "$demo" "$@" || status=$?
fi
exit "$status"
