#!/usr/bin/env bash
# Installs what is missing, builds (optimised, in build-run/) and starts Trilhora.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export TRA_BUILD_DIR=${TRA_BUILD_DIR:-$top/build-run}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" optimised -DTRA_BUILD_TESTS=OFF
exec "$TRA_BUILD_DIR/trilhora/app/Trilhora" "$@"
