#!/usr/bin/env bash
# The plug-in checker run as Trilhora runs it, on one bundle: exit code 0 and exactly the
# expected report (a crash or a "pure virtual method called" abort fails it).
# Usage: checker-opens.sh <trilhora-plugin-check> <bundle.vst3> <expected report>
set -u
said=$("$1" "$2" 2>"${TMPDIR:-/tmp}/checker-err.$$")
rc=$?
err=$(cat "${TMPDIR:-/tmp}/checker-err.$$")
rm -f "${TMPDIR:-/tmp}/checker-err.$$"
if [ "$rc" -ne 0 ] || [ "$said" != "$3" ]; then
    echo "FAIL: the checker on $2 ended with $rc and said '$said' (stderr: $err)"
    exit 1
fi
echo "checker: $said"
