#!/usr/bin/env bash
# Installs what the game and its services need (Debian 12), then configures and builds.
# Idempotent: packages already present are not installed again, and the build is incremental.
#   scripts/setup.sh            install + build (Release)
#   SICBO_NO_BUILD=1 scripts/setup.sh   install only
#   SICBO_NO_NODE=1                     without Node.js and its npm packages (the fuzz build
#                                       needs only Debian packages)
# SICBO_BUILD_DIR (default build/), SICBO_BUILD_TYPE (Release), SICBO_CMAKE_ARGS, SICBO_JOBS,
# and SICBO_BUILD_TARGETS (space-separated; default: everything) shape the build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libboost-system-dev libssl-dev
  nlohmann-json3-dev libpugixml-dev libglm-dev libcli11-dev libstb-dev
  libsqlite3-dev libpq-dev postgresql haproxy libhiredis-dev redis-server
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core fonts-bebas-neue
  libegl1 libegl-dev libgl1-mesa-dri libgles-dev libgl-dev
  libespeak-ng-dev libmp3lame-dev espeak-ng
  libnotify-dev dbus-daemon
  xvfb xdotool openssl clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js runs the wire-format checks and the baseline relay of the benchmarks.
node="${SICBO_NO_NODE:-0}"
if [ "$node" != "1" ]; then
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  # The operator console's browser test drives Debian's Chromium (puppeteer-core, no download).
  command -v chromium >/dev/null 2>&1 || missing+=(chromium)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

# Installed again when package.json changed since the last install.
if [ "$node" != "1" ] && [ -f "$here/tools/package.json" ] &&
  { [ ! -f "$here/tools/node_modules/.package-lock.json" ] ||
    [ "$here/tools/package.json" -nt "$here/tools/node_modules/.package-lock.json" ]; }; then
  (cd "$here/tools" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
fi

if [ "${SICBO_NO_BUILD:-0}" != "1" ]; then
  build="${SICBO_BUILD_DIR:-$here/build}"
  jobs="${SICBO_JOBS:-$(nproc)}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${SICBO_BUILD_TYPE:-Release}" ${SICBO_CMAKE_ARGS:-} >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$build" -j "$jobs" ${SICBO_BUILD_TARGETS:+--target $SICBO_BUILD_TARGETS}
fi
