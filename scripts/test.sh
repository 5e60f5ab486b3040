#!/usr/bin/env bash
# Installs, builds and runs every test. Services the tests need (a local PostgreSQL
# cluster) are started by scripts/services.sh and stopped at the end.
#   scripts/test.sh [ctest options]            Release build in build/, every test
#   SICBO_SANITIZE=address,undefined scripts/test.sh
#                                              every test under AddressSanitizer (with its leak
#                                              check) and UndefinedBehaviorSanitizer, in build-asan/
#   SICBO_SANITIZE=thread scripts/test.sh      the server, transport and web API tests under
#                                              ThreadSanitizer, in build-tsan/ (only their targets)
# Under a sanitizer any report fails the test that shows it. SICBO_BUILD_DIR picks another
# build folder, SICBO_TEST_JOBS the number of tests run at once (default: the cores).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sanitize="${SICBO_SANITIZE:-}"
cmake_args="${SICBO_CMAKE_ARGS:--DSICBO_WERROR=ON}"
ctest_args=()
targets=""
case "$sanitize" in
  "")
    build="${SICBO_BUILD_DIR:-$here/build}"
    ;;
  thread)
    build="${SICBO_BUILD_DIR:-$here/build-tsan}"
    # The threaded parts: the game server, the WebSocket and HTTP clients, the web API, the social network.
    targets="server_game_tests net_records_tests net_transport_tests webapi_records_tests webapi_client_tests server_api_tests server_social_tests sicbo-server sicbo-verify"
    ctest_args=(-L '^(server|net|webapi)$')
    ;;
  *)
    if [[ ",$sanitize," == *",thread,"* ]]; then
      echo "test.sh: SICBO_SANITIZE=thread runs alone" >&2
      exit 2
    fi
    name="${sanitize//,/-}"
    [[ ",$sanitize," == *",address,"* ]] && name="asan"
    build="${SICBO_BUILD_DIR:-$here/build-$name}"
    ;;
esac
if [ -n "$sanitize" ]; then
  # The benchmarks measure the uninstrumented build only.
  cmake_args="$cmake_args -DSICBO_SANITIZE=$sanitize -DSICBO_BENCH=OFF"
  supp="$here/scripts/sanitizers"
  # Ours first; options already in the environment come after and win.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
fi
SICBO_BUILD_DIR="$build" SICBO_BUILD_TARGETS="$targets" SICBO_CMAKE_ARGS="$cmake_args" "$here/scripts/setup.sh"
if [ -x "$here/scripts/services.sh" ]; then
  # shellcheck disable=SC1091
  eval "$("$here/scripts/services.sh" start)"
  trap '"$here/scripts/services.sh" stop' EXIT
fi
cd "$build"
ctest --output-on-failure -j "${SICBO_TEST_JOBS:-$(nproc)}" "${ctest_args[@]}" "$@"
