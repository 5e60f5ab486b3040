#!/usr/bin/env bash
# The game server against a minimal Node.js relay (tools/baseline_relay.js), on the same CPUs
# in the same run, under the same load from game_load.
#
# Open loop (the figure that counts): for each count in PLAYERS, that many players in rooms of
# four, each betting RATE times a second on its own schedule while its room takes bets. The
# game server runs its rounds (a BETTING-second window, the roll, the settlement, a pause), its
# rate limit on (the settings' default), one thread per server CPU; the players follow its
# CLOCK. The baseline runs one process per server CPU (the way Node is spread over cores; room
# r's players go to process r mod count), every process pinned to the same CPUs, and its rooms
# keep the same window and pause by the generator's clock. Latency is measured from when each
# bet was meant to go; every relay is matched to its bet and lost relays are counted.
#
# Closed loop (a second line, for comparison with older figures): CLOSED_PLAYERS players bet
# again as soon as their last bet reached the three other seats; rounds and the rate limit off.
#
#   bench/game/run_game_bench.sh [build-dir]
# Environment: PLAYERS ("2000 4000"), RATE (1), SECONDS_RUN (19: one round), WARMUP (3),
#   SERVER_CPUS (4), LOAD_CPUS (7-14), LOAD_THREADS (8: fewer add latency of their own past
#   about 10,000 players), BETTING (15), PAUSE (4: the roll's second and the settlement's
#   pause), CLOSED_PLAYERS (2000; 0: none), LATE (0: none; 0.5: for each count, a third line
#   where half as many players again come during the measured seconds, LATE_RATE a second,
#   2000, while the first ones play: latency at the tables already playing, and how many of
#   the late ones were seated or refused as busy). Figures and how to read them: bench/README.md.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build}"
players_list="${PLAYERS:-2000 4000}"
rate="${RATE:-1}"
seconds="${SECONDS_RUN:-19}"
warmup="${WARMUP:-3}"
server_cpus="${SERVER_CPUS:-4}"
load_cpus="${LOAD_CPUS:-7-14}"
load_threads="${LOAD_THREADS:-8}"
betting="${BETTING:-15}"
pause="${PAUSE:-4}"
closed_players="${CLOSED_PLAYERS:-2000}"
late="${LATE:-0}"
late_rate="${LATE_RATE:-2000}"
server_bin="$build/server/sicbo-server"
load_bin="$build/bench/game/game_load"
for f in "$server_bin" "$load_bin"; do [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 2; }; done
command -v node >/dev/null || { echo "node is missing" >&2; exit 2; }
[ -d "$here/tools/node_modules/ws" ] || (cd "$here/tools" && npm install --no-audit --no-fund --silent)

# How many CPUs a taskset list names ("4", "4,5", "4-7").
cpu_count() {
  local n=0 part
  IFS=',' read -ra parts <<< "$1"
  for part in "${parts[@]}"; do
    if [[ "$part" == *-* ]]; then n=$((n + ${part#*-} - ${part%-*} + 1)); else n=$((n + 1)); fi
  done
  echo "$n"
}
cores=$(cpu_count "$server_cpus")

# Every player is a socket in the generator and another in the server: past the usual limit
# of open files, the largest counts would fail to join for want of descriptors, not capacity.
ulimit -n 1048576 2>/dev/null || ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
most=0
for p in $players_list $closed_players; do [ "$p" -gt "$most" ] && most=$p; done
most=$(node -e "console.log(Math.ceil($most * (1 + $late)) + 1000)")
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt "$most" ]; then
  echo "open files are limited to $(ulimit -n), under the $most this run needs (the generator and the server each hold one per player)" >&2
  exit 2
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# settings FILE ROOMS OPEN: the game server's settings for the run. Every player comes from
# 127.0.0.1, so the caps per address are off; no bots (the rooms are full of players).
# OPEN=1: rounds running and the rate limit as the settings give it; 0: one long betting
# window and no rate limit (the closed loop).
settings() {
  local file="$1" rooms="$2" open="$3" round limit
  if [ "$open" = 1 ]; then
    round="\"round\":{\"bettingSeconds\":$betting,\"rollDelaySeconds\":1,\"settlePauseSeconds\":$((pause - 1)),\"startDelaySeconds\":0}"
    limit=""
  else
    round='"round":{"bettingSeconds":3600,"startDelaySeconds":0}'
    limit='"rateLimit":{"messagesPerSecond":0},'
  fi
  {
    echo "{\"server\":{\"game\":{\"address\":\"127.0.0.1\",\"port\":0,\"threads\":$cores,\"idleTimeoutSeconds\":0,\"accounts\":\"memory:1000000000000\","
    echo "\"metricsLogSeconds\":0,$limit\"bots\":{\"enabled\":false},"
    echo "\"perAddress\":{\"connections\":0,\"seats\":0,\"privateRooms\":0},\"idleSeatRounds\":0,$round,\"rooms\":["
    for ((i = 1; i <= rooms; i++)); do
      sep=","; [ "$i" -eq "$rooms" ] && sep=""
      echo "{\"name\":\"Bench $i\",\"min_bet\":1,\"max_bet\":1000000000,\"chips\":[1,10,100,1000]}$sep"
    done
    echo ']}}}'
  } > "$file"
}

# The game server checks each player's ticket: the server and the load generator share a key
# made for the run (the server reads SICBO_SERVICE_KEY when the settings name none).
SICBO_SERVICE_KEY=$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')
export SICBO_SERVICE_KEY

wait_port() {  # file, pattern -> port
  for _ in $(seq 1 200); do
    if port=$(grep -oE "$2" "$1" | grep -oE '[0-9]+$' | head -1) && [ -n "$port" ]; then echo "$port"; return 0; fi
    sleep 0.1
  done
  echo "server did not start" >&2; cat "$1" >&2; return 1
}

load() {  # args...
  timeout $((seconds + warmup + 200)) taskset -c "$load_cpus" "$load_bin" --seconds "$seconds" --warmup "$warmup" \
    --threads "$load_threads" "$@" || echo '{"error":"the load run failed"}'
}

game_run() {  # players open(1/0) [late players] -> JSON line
  local players="$1" open="$2" late_players="${3:-0}" mode_args
  settings "$work/settings.json" $(((players + late_players) / 4)) "$open"
  SICBO_SETTINGS="$work/settings.json" taskset -c "$server_cpus" "$server_bin" game --port 0 --quiet \
    > "$work/game.out" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local port
  port=$(wait_port "$work/game.out" 'ws://127.0.0.1:[0-9]+')
  if [ "$open" = 1 ]; then mode_args=(--mode open --rate "$rate" --rounds); else mode_args=(--mode closed); fi
  if [ "$late_players" -gt 0 ]; then mode_args+=(--late-players "$late_players" --late-rate "$late_rate"); fi
  load --port "$port" --pid "$pid" --players "$players" "${mode_args[@]}"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

node_run() {  # players open(1/0) -> JSON line
  local players="$1" open="$2" args=() node_pids=() mode_args
  for ((c = 0; c < cores; c++)); do
    taskset -c "$server_cpus" node "$here/tools/baseline_relay.js" --port 0 > "$work/node$c.out" 2>&1 &
    node_pids+=($!)
    pids+=($!)
  done
  for ((c = 0; c < cores; c++)); do
    args+=(--port "$(wait_port "$work/node$c.out" 'listening [0-9]+')" --pid "${node_pids[$c]}")
  done
  if [ "$open" = 1 ]; then
    mode_args=(--mode open --rate "$rate" --window "$betting" --pause "$pause")
  else
    mode_args=(--mode closed)
  fi
  load "${args[@]}" --players "$players" "${mode_args[@]}"
  for p in "${node_pids[@]}"; do kill "$p"; wait "$p" 2>/dev/null || true; done
}

summary() {  # label json
  node -e '
const [label, text] = process.argv.slice(1);
let r; try { r = JSON.parse(text); } catch (e) { console.log(`${label}: ${text}`); process.exit(0); }
if (r.error) { console.log(`${label}: ${r.error}`); process.exit(0); }
console.log(`${label.padEnd(34)} ${String(r.players).padStart(6)} players  ${String(r.bets_per_s).padStart(6)} bets/s ` +
  `${String(r.relays_per_s).padStart(7)} relays/s  p50 ${r.latency_ms_p50.toFixed(2)} p99 ${r.latency_ms_p99.toFixed(2)} ` +
  `p99.9 ${r.latency_ms_p999.toFixed(2)} ms  lost ${r.relays_lost}/${r.relays_expected}  ` +
  `CPU ${r.server_cpu_cores.toFixed(2)} cores  ${r.kib_per_connection} KiB/conn  late p99 ${r.generator_late_ms_p99.toFixed(2)} ms` +
  (r.late_players ? `  late players ${r.late_players}: seated ${r.late_joined}, refused busy ${r.late_refused_busy}, other ${r.late_refused_other}` : ""));
' "$1" "$2"
}

echo "server CPUs $server_cpus ($cores), load CPUs $load_cpus; open loop: $rate bet/s per player, rounds of" \
     "${betting} s betting + ${pause} s, $seconds s measured after $warmup s"
for players in $players_list; do
  summary "open loop, game server" "$(game_run "$players" 1)"
  summary "open loop, node ws x$cores" "$(node_run "$players" 1)"
  late_players=$(node -e "console.log(Math.round($players * $late / 4) * 4)")
  if [ "$late_players" -gt 0 ]; then
    summary "open loop + late, game server" "$(game_run "$players" 1 "$late_players")"
  fi
done
if [ "$closed_players" -gt 0 ]; then
  summary "closed loop, game server" "$(game_run "$closed_players" 0)"
  summary "closed loop, node ws x$cores" "$(node_run "$closed_players" 0)"
fi
