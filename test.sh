#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless through ctest.
# A test that skips is reported as skipped, never as passed. In CI (CI=true) a skip fails the
# run unless its reason is one of the genuine platform skips in tests/platform-skips.txt:
# whatever else a test skips for (pdftoppm, Xvfb, xdotool, the test data) the project's
# scripts provide, so its absence is a fault of the set-up.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$here/build"
status=0
ctest --output-on-failure -j"$(nproc 2>/dev/null || echo 2)" --timeout 600 || status=$?

skips="$(grep -h '^SKIP   : ' Testing/Temporary/LastTest.log 2>/dev/null | sort -u || true)"
if [ -n "$skips" ]; then
  echo "Skipped:"
  printf '%s\n' "$skips"
  if [ "${CI:-}" = "true" ]; then
    unexpected="$(printf '%s\n' "$skips" | grep -v -F -f "$here/tests/platform-skips.txt" || true)"
    if [ -n "$unexpected" ]; then
      echo "These skips are not platform skips: what they need is installed by scripts/setup.sh."
      printf '%s\n' "$unexpected"
      status=1
    fi
  fi
fi
exit "$status"
