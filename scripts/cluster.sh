#!/usr/bin/env bash
# The operator's services as several machines would run them, here on loopback: one
# PostgreSQL (as scripts/services.sh starts it), two web API servers on it, HAProxy in front
# of them as the one web API address, one Redis, and three game-server nodes on that Redis
# whose accounts are at the web API address.
#   eval "$(scripts/cluster.sh start)"   starts them on free loopback ports and prints export lines:
#       SICBO_CLUSTER_API_URL              the web API address (HAProxy) the game and game servers use
#       SICBO_CLUSTER_API1_URL, _API2_URL  each web API server on its own
#       SICBO_CLUSTER_GAME_URL             the first game-server node (ws://; /metrics on the same port)
#       SICBO_CLUSTER_GAME1_URL .. _GAME3_URL  each game-server node (game1 .. game3)
#       SICBO_CLUSTER_REDIS                Redis of the game-server nodes (host:port)
#       SICBO_CLUSTER_STATS_URL            HAProxy's figures per server (add ";csv" for CSV)
#       SICBO_CLUSTER_PG_URL               the database
#       SICBO_CLUSTER_DIR                  logs, settings, process ids (apiN.pid, gameN.pid, haproxy.pid,
#                                          redis.pid; gameN.json each node's settings)
#   scripts/cluster.sh stop              stops everything and deletes the folder
# Each node hosts two of the six lobby tables (Table 1 and 2 on game1, and so on): room names
# are kept apart across the nodes by their settings. SICBO_CLUSTER_BETTING_SECONDS (20) and
# SICBO_CLUSTER_PAUSE_SECONDS (18) set the nodes' betting window and the pause after a roll.
# HAProxy, Redis and PostgreSQL are installed from Debian's packages when missing (apt-get,
# sudo when not root). When HAProxy cannot be installed, start exits with 77 and says why; any
# other failure exits with 1. SICBO_SERVER_BIN names the sicbo-server binary (default
# build/server/sicbo-server). Only export lines go to stdout; everything else goes to stderr.
# The service key the servers share is drawn at start and kept in the folder (mode 600),
# never printed.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
state="${TMPDIR:-/tmp}/sicbo-cluster-$(id -u).dir"

say() { echo "cluster: $*" >&2; }

has_package() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# install PACKAGE...: as scripts/setup.sh installs, without starting the packages' services.
install() {
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1 || ! sudo -n true 2>/dev/null; then
      say "not root and no password-less sudo to install $*"
      return 1
    fi
    sudo="sudo -n"
  fi
  say "installing $*"
  $sudo apt-get update -qq >&2 || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >&2
}

haproxy_bin() {
  local b
  for b in "$(command -v haproxy 2>/dev/null)" /usr/sbin/haproxy; do
    if [ -n "$b" ] && [ -x "$b" ]; then echo "$b"; return 0; fi
  done
  return 1
}

redis_bin() {
  local b
  for b in "$(command -v redis-server 2>/dev/null)" /usr/bin/redis-server; do
    if [ -n "$b" ] && [ -x "$b" ]; then echo "$b"; return 0; fi
  done
  return 1
}

# node_settings N BETTING PAUSE: the settings of game-server node N (its two lobby tables).
node_settings() {
  local tables=(
    '{"name": "Table 1", "min_bet": 10, "max_bet": 1000, "chips": [10, 50, 100, 500]}'
    '{"name": "Table 2", "min_bet": 100, "max_bet": 10000, "chips": [100, 500, 1000, 5000]}'
    '{"name": "Table 3", "min_bet": 500, "max_bet": 50000, "chips": [500, 1000, 5000, 10000]}'
    '{"name": "Table 4", "min_bet": 1000, "max_bet": 100000, "chips": [1000, 5000, 10000, 50000]}'
    '{"name": "Table 5", "min_bet": 10000, "max_bet": 1000000, "chips": [10000, 50000, 100000, 500000]}'
    '{"name": "Table 6", "min_bet": 100000, "max_bet": 10000000, "chips": [100000, 500000, 1000000, 5000000]}'
  )
  local first=$((2 * ($1 - 1)))
  cat <<EOF
{"server": {"game": {
  "threads": 2,
  "round": {"bettingSeconds": $2, "settlePauseSeconds": $3},
  "rooms": [${tables[$first]}, ${tables[$((first + 1))]}]
}}}
EOF
}

# pick_port VAR: a free loopback port not picked before, into VAR. The ports are tried in a
# random order, so that clusters started at once on one machine seldom reach for the same one
# between its check and its server's start.
taken=" "
pick_port() {
  local p
  for p in $(shuf -i 18100-18999); do
    case "$taken" in *" $p "*) continue ;; esac
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      taken="$taken$p "
      printf -v "$1" '%s' "$p"
      return 0
    fi
  done
  return 1
}

# http_status PORT PATH: the status code of a GET, or nothing.
http_status() {
  local line
  { exec 3<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null || return 1
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$2" >&3
  IFS= read -r -t 5 line <&3 || line=""
  exec 3<&-
  line="${line#HTTP/1.1 }"
  echo "${line%% *}"
}

# wait_ready NAME PORT PATH: until PATH answers 200 (or, with PATH "-", the port accepts).
wait_ready() {
  local name="$1" port="$2" path="$3" pid i
  pid="$(cat "$dir/$name.pid" 2>/dev/null)"
  for i in $(seq 1 150); do
    if [ "$path" = "-" ]; then
      (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    elif [ "$(http_status "$port" "$path")" = "200" ]; then
      return 0
    fi
    if [ -n "$pid" ] && ! running "$pid"; then break; fi
    sleep 0.2
  done
  say "$name did not come up on port $port; its log:"
  tail -n 30 "$dir/$name.log" >&2
  return 1
}

# launch NAME COMMAND...: in the background, its output in NAME.log, its id in NAME.pid.
launch() {
  local name="$1"
  shift
  SICBO_SERVICE_KEY="$(cat "$dir/service.key")" "$@" >"$dir/$name.log" 2>&1 </dev/null &
  echo $! >"$dir/$name.pid"
}

fail() {
  say "$*"
  stop_dir "$dir"
  exit 1
}

start() {
  local haproxy bin
  if ! haproxy="$(haproxy_bin)"; then
    if ! install haproxy || ! haproxy="$(haproxy_bin)"; then
      say "haproxy is not installed and cannot be installed here; the cluster cannot start"
      exit 77
    fi
  fi
  if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
    install postgresql || { say "PostgreSQL is not installed and cannot be installed"; exit 1; }
  fi
  local redis_server
  if ! redis_server="$(redis_bin)"; then
    install redis-server || { say "Redis is not installed and cannot be installed"; exit 1; }
    redis_server="$(redis_bin)" || { say "redis-server is missing after its install"; exit 1; }
  fi
  local betting="${SICBO_CLUSTER_BETTING_SECONDS:-20}" pause="${SICBO_CLUSTER_PAUSE_SECONDS:-18}"
  [[ "$betting" =~ ^[0-9]+$ && "$pause" =~ ^[0-9]+(\.[0-9]+)?$ ]] ||
    { say "SICBO_CLUSTER_BETTING_SECONDS and SICBO_CLUSTER_PAUSE_SECONDS must be numbers"; exit 1; }
  bin="${SICBO_SERVER_BIN:-$here/build/server/sicbo-server}"
  [ -x "$bin" ] || { say "no sicbo-server at $bin (build first, or set SICBO_SERVER_BIN)"; exit 1; }

  dir="$(mktemp -d "${TMPDIR:-/tmp}/sicbo-cluster.XXXXXX")" || exit 1
  # The database's own folder inside is the postgres user's when root runs this.
  chmod 755 "$dir"
  echo "$dir" >"$state"
  (umask 077 && head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$dir/service.key")

  local pg_exports pg_url pg_dir
  pg_exports="$(TMPDIR="$dir" bash "$here/scripts/services.sh" start)"
  pg_url="$(sed -n 's/^export SICBO_TEST_PG_URL=//p' <<<"$pg_exports")"
  pg_dir="$(sed -n 's/^export SICBO_TEST_PG_DIR=//p' <<<"$pg_exports")"
  [ -n "$pg_url" ] || fail "PostgreSQL did not start"
  echo "$pg_dir" >"$dir/pg.dir"

  local api1 api2 front game1 game2 game3 stats redis
  pick_port api1 && pick_port api2 && pick_port front && pick_port game1 && pick_port game2 &&
    pick_port game3 && pick_port stats && pick_port redis || fail "no free loopback ports"

  # Both web API servers start at once, as after a deployment: they bring the schema up to
  # date one at a time.
  local n port
  for n in 1 2; do
    port="api$n"
    launch "api$n" "$bin" api --address 127.0.0.1 --port "${!port}" --db "$pg_url" \
      --trusted-proxy 127.0.0.1 --game-metrics "http://127.0.0.1:$game1/metrics"
  done
  wait_ready api1 "$api1" /health || fail "web API server 1 did not start"
  wait_ready api2 "$api2" /health || fail "web API server 2 did not start"

  cat >"$dir/haproxy.cfg" <<EOF
global
    maxconn 4096

defaults
    mode http
    timeout connect 2s
    timeout client 60s
    timeout server 60s
    # A request whose connection to a server failed goes to another one; a request a server
    # took is never sent twice (it may have been written).
    retries 3
    option redispatch
    # The web API counts the client's address, not ours (server.api.trustedProxies).
    option forwardfor

# Each server's state (UP/DOWN), its answers by class and its queue, as CSV with ";csv".
frontend stats
    bind 127.0.0.1:$stats
    stats enable
    stats uri /stats
    stats refresh 5s

frontend webapi
    bind 127.0.0.1:$front
    default_backend webapi_servers

backend webapi_servers
    balance roundrobin
    option httpchk GET /health
    http-check expect status 200
    default-server check inter 500ms fall 2 rise 2
    server api1 127.0.0.1:$api1
    server api2 127.0.0.1:$api2
EOF
  "$haproxy" -c -q -f "$dir/haproxy.cfg" >&2 || fail "haproxy refused its configuration"
  launch haproxy "$haproxy" -db -f "$dir/haproxy.cfg"
  wait_ready haproxy "$front" /health || fail "haproxy did not start"

  # Redis keeps nothing on disk: what the nodes write there lives only as long as they do.
  launch redis "$redis_server" --port "$redis" --bind 127.0.0.1 --save "" --appendonly no --dir "$dir" \
    --loglevel warning
  wait_ready redis "$redis" - || fail "Redis did not start"

  for n in 1 2 3; do
    port="game$n"
    node_settings "$n" "$betting" "$pause" >"$dir/game$n.json"
    launch "game$n" env SICBO_SETTINGS="$dir/game$n.json" "$bin" game --address 127.0.0.1 --port "${!port}" \
      --accounts "http://127.0.0.1:$front" --node "game$n" --redis "127.0.0.1:$redis"
  done
  for n in 1 2 3; do
    port="game$n"
    wait_ready "game$n" "${!port}" /metrics || fail "game-server node $n did not start"
  done

  say "web API at http://127.0.0.1:$front/ (HAProxy) over 127.0.0.1:$api1 and 127.0.0.1:$api2"
  say "game-server nodes at ws://127.0.0.1:$game1, :$game2, :$game3 (each with /metrics), Redis at 127.0.0.1:$redis"
  say "PostgreSQL at $pg_url"
  say "HAProxy's figures at http://127.0.0.1:$stats/stats; logs in $dir"
  echo "export SICBO_CLUSTER_API_URL=http://127.0.0.1:$front/"
  echo "export SICBO_CLUSTER_API1_URL=http://127.0.0.1:$api1/"
  echo "export SICBO_CLUSTER_API2_URL=http://127.0.0.1:$api2/"
  echo "export SICBO_CLUSTER_GAME_URL=ws://127.0.0.1:$game1"
  echo "export SICBO_CLUSTER_GAME1_URL=ws://127.0.0.1:$game1"
  echo "export SICBO_CLUSTER_GAME2_URL=ws://127.0.0.1:$game2"
  echo "export SICBO_CLUSTER_GAME3_URL=ws://127.0.0.1:$game3"
  echo "export SICBO_CLUSTER_REDIS=127.0.0.1:$redis"
  echo "export SICBO_CLUSTER_STATS_URL=http://127.0.0.1:$stats/stats"
  echo "export SICBO_CLUSTER_PG_URL=$pg_url"
  echo "export SICBO_CLUSTER_DIR=$dir"
}

# running PID: the process has not ended (an ended one waits as a zombie until it is reaped).
running() {
  local st
  st="$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" || return 1
  [ -n "$st" ] && [ "$st" != Z ]
}

# stop_dir DIR: every process of the cluster in DIR, then its database, then the folder.
stop_dir() {
  local d="$1" name pid i
  [ -n "$d" ] && [ -d "$d" ] || return 0
  for name in game1 game2 game3 haproxy api1 api2 redis; do
    pid="$(cat "$d/$name.pid" 2>/dev/null)" || continue
    kill -TERM "$pid" 2>/dev/null || continue
    for i in $(seq 1 50); do
      running "$pid" || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  if [ -f "$d/pg.dir" ]; then
    TMPDIR="$d" SICBO_TEST_PG_DIR="$(cat "$d/pg.dir")" bash "$here/scripts/services.sh" stop
  fi
  rm -rf "$d"
  if [ -f "$state" ] && [ "$(cat "$state")" = "$d" ]; then rm -f "$state"; fi
}

stop() {
  local d="${SICBO_CLUSTER_DIR:-}"
  if [ -z "$d" ] && [ -f "$state" ]; then d="$(cat "$state")"; fi
  stop_dir "$d"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
