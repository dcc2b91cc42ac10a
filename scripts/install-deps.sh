#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, when one is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t packages < <(grep -v '^\s*#' "$here/packages.txt" | sed '/^\s*$/d')

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

install_page_test_library() {
    # playwright-core, at the version package.json pins, for the browser tests of the phone pages.
    local web="$here/../tests/trilhora/remote/web"
    if ! command -v npm >/dev/null 2>&1; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends npm || true
    fi
    if command -v npm >/dev/null 2>&1 && [ ! -d "$web/node_modules/playwright-core" ]; then
        (cd "$web" && npm ci --no-audit --no-fund) || echo "playwright-core not installed: the browser tests will be skipped"
    fi
}

if [ ${#missing[@]} -eq 0 ]; then
    install_page_test_library
    exit 0
fi

echo "Instalando pacotes: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks about real-time priority; the answer is no.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
install_page_test_library
