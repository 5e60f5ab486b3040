#!/usr/bin/env bash
# Builds every fuzz target and runs each for SECONDS on its corpus (fuzz/corpus/<target>/),
# one after the other; fails when any target finds a crash, a leak of time or memory.
#   scripts/fuzz_ci.sh SECONDS
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:?usage: scripts/fuzz_ci.sh SECONDS}"
"$here/scripts/fuzz.sh" --build
failed=()
for src in "$here"/fuzz/*_fuzzer.cpp; do
  target="$(basename "$src" _fuzzer.cpp)"
  echo "fuzz: $target for ${seconds}s"
  if ! "$here/scripts/fuzz.sh" "$target" "$seconds" >"${TMPDIR:-/tmp}/fuzz-$target.log" 2>&1; then
    tail -n 60 "${TMPDIR:-/tmp}/fuzz-$target.log"
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units' "${TMPDIR:-/tmp}/fuzz-$target.log" | sed "s/^/fuzz: $target /" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in ${failed[*]} (inputs in fuzz/crashes/)"
  exit 1
fi
echo "fuzz: every target ran clean"
