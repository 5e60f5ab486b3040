#!/usr/bin/env bash
# The home screen at rest in a real X window: starts Xvfb on a free display and runs
# render_idle_bench there (drawing every frame against drawing only changed frames, in turns
# in the same run), with the X server's CPU read beside the game's. Then the same offscreen.
#   bench/render/run_idle_bench.sh [build-dir]
# Environment: SECONDS_TURN (10), TURNS (3), CPUS (4,5: the game and Mesa's threads),
#   LP_NUM_THREADS (2).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build}"
bench="$build/bench/render/render_idle_bench"
[ -x "$bench" ] || { echo "missing $bench (build with -DSICBO_BENCH=ON)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }
seconds="${SECONDS_TURN:-10}"
turns="${TURNS:-3}"
cpus="${CPUS:-4,5}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}" SDL_AUDIODRIVER=dummy

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 2; }
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

echo "== in an X window (Xvfb $display)"
DISPLAY="$display" taskset -c "$cpus" "$bench" "$seconds" "$turns" --xserver "$xvfb" 2>/dev/null | tail -4
echo "== offscreen"
env -u DISPLAY -u WAYLAND_DISPLAY taskset -c "$cpus" "$bench" "$seconds" "$turns" 2>/dev/null | tail -4
