#!/usr/bin/env bash
# The game server against a minimal Node.js relay (tools/baseline_relay.js), under the same
# load in the same run: PLAYERS simulated players in ROOMS rooms of four, betting in a
# closed loop for SECONDS. Each server is pinned to SERVER_CPUS, the load generator to
# LOAD_CPUS. Prints both results and the ratios.
#   bench/game/run_game_bench.sh [build-dir]
# Environment: PLAYERS (2000), ROOMS (500), SECONDS (10), SERVER_CPUS (0,1), LOAD_CPUS (2-7),
#   LOAD_THREADS (6).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build}"
players="${PLAYERS:-2000}"
rooms="${ROOMS:-500}"
seconds="${SECONDS_MEASURED:-${SECONDS_RUN:-10}}"
server_cpus="${SERVER_CPUS:-0,1}"
load_cpus="${LOAD_CPUS:-2-7}"
load_threads="${LOAD_THREADS:-6}"
server_bin="$build/server/sicbo-server"
load_bin="$build/bench/game/game_load"
for f in "$server_bin" "$load_bin"; do [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 2; }; done
command -v node >/dev/null || { echo "node is missing" >&2; exit 2; }
[ -d "$here/tools/node_modules/ws" ] || (cd "$here/tools" && npm install --no-audit --no-fund --silent)

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Bench rooms: one long betting window, no bots, no rate limit: only the relay path is measured.
# Every player comes from 127.0.0.1, so the caps per address are off, and so is the idle rule.
{
  echo '{"server":{"game":{"address":"127.0.0.1","port":0,"threads":2,"idleTimeoutSeconds":0,'
  echo '"accounts":"memory:1000000000000","metricsLogSeconds":0,"rateLimit":{"messagesPerSecond":0},"bots":{"enabled":false},'
  echo '"perAddress":{"connections":0,"seats":0,"privateRooms":0},"idleSeatRounds":0,'
  echo '"round":{"bettingSeconds":3600,"startDelaySeconds":0},"rooms":['
  for ((i = 1; i <= rooms; i++)); do
    sep=","; [ "$i" -eq "$rooms" ] && sep=""
    echo "{\"name\":\"Bench $i\",\"min_bet\":1,\"max_bet\":1000000000,\"chips\":[1,10,100,1000]}$sep"
  done
  echo ']}}}'
} > "$work/settings.json"

# The game server checks each player's ticket: the server and the load generator share a key
# made for the run (the server reads SICBO_SERVICE_KEY when the settings name none).
SICBO_SERVICE_KEY=$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')
export SICBO_SERVICE_KEY

wait_port() {  # file, pattern -> port
  for _ in $(seq 1 100); do
    if port=$(grep -oE "$2" "$1" | grep -oE '[0-9]+$' | head -1) && [ -n "$port" ]; then echo "$port"; return 0; fi
    sleep 0.1
  done
  echo "server did not start" >&2; cat "$1" >&2; return 1
}

run_load() {  # port pid
  timeout 120 taskset -c "$load_cpus" "$load_bin" --port "$1" --pid "$2" --players "$players" \
    --rooms "$rooms" --seconds "$seconds" --threads "$load_threads"
}

SICBO_SETTINGS="$work/settings.json" taskset -c "$server_cpus" "$server_bin" game --port 0 --quiet \
  > "$work/game.out" 2>&1 &
pids+=($!)
game_pid=$!
game_port=$(wait_port "$work/game.out" 'ws://127.0.0.1:[0-9]+')
game_result=$(run_load "$game_port" "$game_pid")
kill "$game_pid"; wait "$game_pid" 2>/dev/null || true

taskset -c "$server_cpus" node "$here/tools/baseline_relay.js" --port 0 > "$work/node.out" 2>&1 &
pids+=($!)
node_pid=$!
node_port=$(wait_port "$work/node.out" 'listening [0-9]+')
node_result=$(run_load "$node_port" "$node_pid")
kill "$node_pid"; wait "$node_pid" 2>/dev/null || true

echo "game server:   $game_result"
echo "node baseline: $node_result"
node -e '
const g = JSON.parse(process.argv[1]), n = JSON.parse(process.argv[2]);
const r = (a, b) => (b > 0 ? (a / b).toFixed(2) : "n/a");
console.log(`throughput ratio (game / baseline): ${r(g.messages_per_s, n.messages_per_s)}x` +
            ` (target >= 3x)`);
console.log(`p99 latency: game ${g.latency_ms_p99} ms, baseline ${n.latency_ms_p99} ms` +
            ` (target: game <= baseline)`);
console.log(`memory per connection: game ${g.kib_per_connection} KiB, baseline ${n.kib_per_connection} KiB` +
            ` (target: game < 64 KiB)`);
' "$game_result" "$node_result"
