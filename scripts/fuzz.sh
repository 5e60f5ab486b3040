#!/usr/bin/env bash
# Builds one libFuzzer target and runs it on its corpus.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   scripts/fuzz.sh --build          builds every target, runs none
# TARGET is a name under fuzz/ (json_record, settings, prefs, legacy_import, layout,
# client_receive, game_message, api, tts). The build folder is build-fuzz (SICBO_FUZZ_BUILD_DIR):
# clang with -fsanitize=fuzzer-no-link,address,undefined on the whole tree. New inputs that
# reach new code go to a scratch corpus (TMPDIR), never into fuzz/corpus/<target>/, which is
# kept small by hand; a crash is written to fuzz/crashes/<target>/ and the run fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SICBO_FUZZ_BUILD_DIR:-$here/build-fuzz}"

# The game's own build needs (Debian packages only; no Node.js), then clang and libFuzzer.
SICBO_NO_BUILD=1 SICBO_NO_NODE=1 "$here/scripts/setup.sh" >&2
need=()
command -v clang++ >/dev/null || need+=(clang)
# -fsanitize=fuzzer links clang's runtime (libclang-rt-dev); libfuzzer-dev is the library itself.
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
dpkg-query -W -f='${Status}' libfuzzer-14-dev 2>/dev/null | grep -q "ok installed" || need+=(libfuzzer-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "fuzz: installing ${need[*]}" >&2
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >&2
fi

build_targets() {
  if [ ! -f "$build/build.ninja" ]; then
    local flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
    CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DSICBO_FUZZ=ON -DSICBO_TESTS=OFF -DSICBO_BENCH=OFF >&2
  fi
  cmake --build "$build" -j "${SICBO_FUZZ_JOBS:-$(nproc)}" --target "$@" >&2
}

if [ "${1:-}" = "--build" ]; then
  build_targets fuzz_all
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...] | --build" >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2
[ -f "$here/fuzz/${target}_fuzzer.cpp" ] || { echo "fuzz: no target $target" >&2; exit 2; }
build_targets "fuzz_$target"

corpus="$here/fuzz/corpus/$target"
crashes="$here/fuzz/crashes/$target"
scratch="${TMPDIR:-/tmp}/sicbo-fuzz-corpus/$target"
mkdir -p "$corpus" "$crashes" "$scratch"
dict=()
if [ -f "$here/fuzz/$target.dict" ]; then
  dict=(-dict="$here/fuzz/$target.dict")
elif [ "$target" != legacy_import ] && [ "$target" != client_receive ]; then
  dict=(-dict="$here/fuzz/json.dict")
fi
# The shipped layouts are the largest seeds (about 20 KB).
max_len=8192
[ "$target" = layout ] && max_len=32768
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# -rss_limit_mb and -timeout make a memory blow-up or a stall a finding, like a crash.
exec "$build/fuzz/fuzz_$target" "$scratch" "$corpus" -max_total_time="$seconds" \
  -artifact_prefix="$crashes/" -timeout=10 -rss_limit_mb=2048 -max_len="${SICBO_FUZZ_MAX_LEN:-$max_len}" \
  -print_final_stats=1 "${dict[@]}" "$@"
