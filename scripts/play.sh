#!/usr/bin/env bash
# Installs, builds and runs the game: in a window when there is a display; otherwise the
# offscreen demo (a scripted player plays a few rounds) into a folder it names.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
build="${SICBO_BUILD_DIR:-$here/build}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/sicbo" "$@"
fi
demo="${SICBO_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/sicbo/demo}"
echo "play: no display (DISPLAY and WAYLAND_DISPLAY are unset); playing the demo offscreen into $demo"
exec "$build/app/sicbo" --demo "$demo" "$@"
