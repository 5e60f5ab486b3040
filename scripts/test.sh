#!/usr/bin/env bash
# Installs, builds and runs every test. Services the tests need (a local PostgreSQL
# cluster) are started by scripts/services.sh and stopped at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SICBO_CMAKE_ARGS="${SICBO_CMAKE_ARGS:--DSICBO_WERROR=ON}" "$here/scripts/setup.sh"
build="${SICBO_BUILD_DIR:-$here/build}"
if [ -x "$here/scripts/services.sh" ]; then
  # shellcheck disable=SC1091
  eval "$("$here/scripts/services.sh" start)"
  trap '"$here/scripts/services.sh" stop' EXIT
fi
cd "$build"
ctest --output-on-failure -j "${SICBO_TEST_JOBS:-$(nproc)}" "$@"
