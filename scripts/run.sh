#!/usr/bin/env bash
# Installs what is missing, builds and starts Trilhora.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" RelWithDebInfo
exec "${TRA_BUILD_DIR:-$top/build}/trilhora/app/Trilhora" "$@"
