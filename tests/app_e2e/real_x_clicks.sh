#!/usr/bin/env bash
# A round played with real X pointer clicks: the game runs in a window on Xvfb and xdotool
# clicks the way a person does (press and release together, between the game's frames):
# OFFLINE MODE, TABLE 1, the 100 chip, BIG, ROLL. The game is then ended by SIGTERM and the
# saved balance must be 10000 +/- 100: the 100 chip (not the 10 chosen at start) staked on
# BIG and the round rolled and paid. 77 = skipped (no Xvfb or xdotool here).
set -uo pipefail
sicbo="$1"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool"; exit 77; }
work="$(mktemp -d "${TMPDIR:-/tmp}/sicbo-xclicks.XXXXXX")"
display=""
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 77; }
cleanup() {
  [ -n "${game:-}" ] && kill -9 "$game" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"
echo '{"client": {"loadingTime": 1.0, "logActive": true}}' >"$work/settings.json"
SICBO_SETTINGS="$work/settings.json" SDL_AUDIODRIVER=dummy "$sicbo" --data "$work/data" >"$work/game.log" 2>&1 &
game=$!
if ! timeout 30 xdotool search --sync --name "Sic Bo" >/dev/null; then
  echo "the game's window never appeared"; cat "$work/game.log"; exit 1
fi
click() { xdotool mousemove "$1" "$2" click 1; sleep "$3"; }
# Waits (up to 60 s: the sanitizer builds are slow) until the game's log says the scene loaded.
await_scene() {
  for _ in $(seq 600); do
    grep -q "scene loaded: $1" "$work/game.log" && { sleep 1.5; return 0; }
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  echo "the scene $1 never loaded"; tail -40 "$work/game.log"; exit 1
}
await_scene HomeScene
click 640 360 2         # OFFLINE MODE: the table list
click 240 285 0         # TABLE 1: the loading scene, then the table
await_scene SinglePlayerScene3D
click 537 656 1         # the 100 chip
click 900 270 1         # BIG
click 1186 553 20       # ROLL, and the round's dice and payout
kill -TERM "$game"
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then echo "the game did not end on SIGTERM"; exit 1; fi
game=""
balance="$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['entries']['_balance']['s'])" "$work/data/prefs.json" 2>/dev/null)"
echo "saved balance: ${balance:-none}"
case "$balance" in
  9900|10100) exit 0 ;;
  *) echo "expected 9900 or 10100 (100 on BIG, rolled)"; tail -40 "$work/game.log"; exit 1 ;;
esac
