#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, when one is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t packages < <(grep -v '^\s*#' "$here/packages.txt" | sed '/^\s*$/d')

missing=()
for p in "${packages[@]}"; do
    # A node.js from elsewhere brings its own npm (and conflicts with Debian's package).
    [ "$p" = npm ] && command -v npm >/dev/null && continue
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Instalando pacotes: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    # jackd2 asks about real-time priority; the answer is no.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# playwright-core (from the npm registry, at the version of its lock file) drives the system's
# chromium through the drum machine's phone page.
page_tests="$here/../tests/groovana/remote/page"
if [ -f "$page_tests/package-lock.json" ] && [ ! -d "$page_tests/node_modules/playwright-core" ] && command -v npm >/dev/null; then
    (cd "$page_tests" && npm ci --no-audit --no-fund --loglevel=error) \
        || echo "playwright-core could not be installed: the phone page test reports itself skipped"
fi

# The same library for the browser tests of Trilhora's phone pages.
trilhora_page_tests="$here/../tests/trilhora/remote/web"
if [ -f "$trilhora_page_tests/package-lock.json" ] && [ ! -d "$trilhora_page_tests/node_modules/playwright-core" ] && command -v npm >/dev/null; then
    (cd "$trilhora_page_tests" && npm ci --no-audit --no-fund --loglevel=error) \
        || echo "playwright-core could not be installed: the phone page tests report themselves skipped"
fi

# puppeteer-core (at the version of its lock file) drives chromium and firefox-esr for the phone
# pages in three engines (tests/support/browsers; WebKitGTK needs only the Debian packages).
engine_tests="$here/../tests/support/browsers"
# When the npm registry cannot be reached, a note says so: the engine tests then skip (under CI
# as well) instead of failing for a library this machine could not fetch; any other missing piece
# fails them under CI.
rm -f "$engine_tests/.npm-unreachable"
if [ -f "$engine_tests/package-lock.json" ] && [ ! -d "$engine_tests/node_modules/puppeteer-core" ] && command -v npm >/dev/null; then
    if ! (cd "$engine_tests" && npm ci --no-audit --no-fund --loglevel=error); then
        if ! npm ping >/dev/null 2>&1; then
            echo "the npm registry cannot be reached" >"$engine_tests/.npm-unreachable"
        fi
        echo "puppeteer-core could not be installed: the three-engine page tests report themselves skipped"
    fi
fi
