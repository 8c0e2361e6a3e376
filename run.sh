#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ambrelith on the given drawing
# (or on the sample drawing set when none is given).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh"
if [ $# -eq 0 ]; then
  exec "$here/build/app/ambrelith" "$here/samples/structural-set.pdf"
fi
exec "$here/build/app/ambrelith" "$@"
