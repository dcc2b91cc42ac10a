#!/usr/bin/env bash
# Builds against another JUCE tree (JUCE 8) in a folder of its own, with -Werror, and runs every
# test as the README's test command does.
# Usage: scripts/juce8-check.sh /path/to/JUCE   (a checkout of juce-framework/JUCE at a tag)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
juce=$(cd "${1:?usage: scripts/juce8-check.sh /path/to/JUCE}" && pwd)
shift
[ -f "$juce/modules/juce_core/juce_core.h" ] || { echo "not a JUCE tree: $juce"; exit 2; }
version=$(sed -n 's/^ *#define JUCE_MAJOR_VERSION *\([0-9]*\).*/\1/p;s/^ *#define JUCE_MINOR_VERSION *\([0-9]*\).*/.\1/p;s/^ *#define JUCE_BUILDNUMBER *\([0-9]*\).*/.\1/p' \
              "$juce/modules/juce_core/system/juce_StandardHeader.h" | tr -d '\n')
echo "JUCE $version from $juce"
export TRA_BUILD_DIR=${TRA_BUILD_DIR:-$top/build-juce-$version}
TRA_WERROR=ON TRA_CMAKE_ARGS="-DTRA_JUCE_DIR=$juce" exec bash "$top/scripts/test.sh" "$@"
