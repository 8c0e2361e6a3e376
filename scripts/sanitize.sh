#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of their own (build-sanitize/) and runs the whole suite there. Any read out of
# bounds, use after free or undefined behaviour stops the test that met it.
#   scripts/sanitize.sh [jobs] [ctest arguments…]     e.g. scripts/sanitize.sh 3 -R TestSelectTool
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="${1:-$(nproc 2>/dev/null || echo 2)}"
shift || true

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
gen=(); command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
cmake -S . -B build-sanitize "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBRELITH_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-sanitize -j"$jobs"

# Qt, fontconfig and MuPDF keep process-wide caches that they never free: leaks are not
# what this run looks for. The suppressions name system libraries only (the file says why).
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$here/scripts/asan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# A sanitized build runs many times slower: the drawing of the pathological markups alone
# takes minutes, past the five minutes Qt Test gives a test function by default.
export QTEST_FUNCTION_TIMEOUT=3600000
cd build-sanitize
ctest --output-on-failure -j"$jobs" --timeout 3000 "$@"
