#!/usr/bin/env bash
# Installs, builds and runs the game.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
build="${SICBO_BUILD_DIR:-$here/build}"
exec "$build/app/sicbo" --headless --seconds 8 "$@"
