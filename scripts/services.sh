#!/usr/bin/env bash
# Services the tests need, started for one test run and thrown away afterwards.
#   eval "$(scripts/services.sh start)"   starts a private PostgreSQL 15 cluster on a free
#                                         loopback port and prints the export lines:
#                                         SICBO_TEST_PG_URL (libpq URL) and SICBO_TEST_PG_DIR
#   scripts/services.sh start --durable   the same with fsync on (PostgreSQL's default)
#   scripts/services.sh stop              stops it and deletes its folder
# The cluster runs with fsync=off and full_page_writes=off unless --durable: a commit never
# waits for the disk, so a benchmark figure measured on it is not a durable store's figure
# (bench/api/README.md).
# When PostgreSQL cannot start, nothing is exported and the PostgreSQL tests skip.
# Only export lines go to stdout; everything else goes to stderr.
set -uo pipefail

pgbin=""
for v in 15 16 17; do
  if [ -x "/usr/lib/postgresql/$v/bin/initdb" ]; then pgbin="/usr/lib/postgresql/$v/bin"; break; fi
done
state="${TMPDIR:-/tmp}/sicbo-services-$(id -u).dir"

as_owner() {
  # initdb and the server refuse to run as root: root runs them as the postgres user.
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# free_port [FIRST]: the first loopback port from FIRST (default 54330) that nothing answers on.
free_port() {
  local p
  for p in $(seq "${1:-54330}" 54429); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
  done
  return 1
}

start() {
  if [ -z "$pgbin" ]; then
    echo "services: PostgreSQL is not installed; PostgreSQL tests will skip" >&2
    return 0
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "services: running as root but there is no postgres user; PostgreSQL tests will skip" >&2
    return 0
  fi
  local dir port
  dir="$(mktemp -d "${TMPDIR:-/tmp}/sicbo-pg.XXXXXX")" || return 0
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  chmod 700 "$dir"
  if ! as_owner "$pgbin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1; then
    echo "services: initdb failed (see below); PostgreSQL tests will skip" >&2
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    return 0
  fi
  # A throw-away cluster: no fsync (the tests kill our servers, never this one), unless a
  # benchmark asks for the disk syncs of a real store.
  local sync="-c fsync=off -c full_page_writes=off"
  [ "$durable" = 1 ] && sync="-c fsync=on -c full_page_writes=on -c synchronous_commit=on"
  # A port nothing listens on can still be held by a client's connection (the range is within
  # the machine's outgoing ports): then the next one.
  local first=54330 started=0
  while port="$(free_port "$first")"; do
    if as_owner "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 $sync -c max_connections=200" \
        start >&2; then
      started=1
      break
    fi
    grep -q "already in use" "$dir/server.log" 2>/dev/null || break
    echo "services: port $port is taken, trying the next one" >&2
    first=$((port + 1))
  done
  if [ "$started" != 1 ]; then
    echo "services: PostgreSQL did not start; PostgreSQL tests will skip" >&2
    cat "$dir/server.log" >&2
    rm -rf "$dir"
    return 0
  fi
  echo "$dir" >"$state"
  echo "services: PostgreSQL running on 127.0.0.1:$port ($dir, fsync $([ "$durable" = 1 ] && echo on || echo off))" >&2
  echo "export SICBO_TEST_PG_URL=postgresql://postgres@127.0.0.1:$port/postgres"
  echo "export SICBO_TEST_PG_DIR=$dir"
}

stop() {
  local dir="${SICBO_TEST_PG_DIR:-}"
  if [ -z "$dir" ] && [ -f "$state" ]; then dir="$(cat "$state")"; fi
  [ -n "$dir" ] && [ -d "$dir/data" ] || return 0
  as_owner "$pgbin/pg_ctl" -D "$dir/data" -m fast -w stop >&2 || true
  rm -rf "$dir"
  if [ -f "$state" ] && [ "$(cat "$state")" = "$dir" ]; then rm -f "$state"; fi
}

durable=0
case "${1:-}" in
  start)
    case "${2:-}" in
      "") ;;
      --durable) durable=1 ;;
      *) echo "usage: $0 start [--durable] | stop" >&2; exit 2 ;;
    esac
    start ;;
  stop) stop ;;
  *) echo "usage: $0 start [--durable] | stop" >&2; exit 2 ;;
esac
