#!/usr/bin/env bash
# The update check of the running program against a local stand-in of the vendor service:
# one GET of /api/app/versao, no earlier than 6 s after start, to the address of the environment
# variable or else of the settings file.
# A screenshot with the notice and the dialog is kept as a test artefact.
set -u
if [ "${1:-}" != "--inner" ]; then
    exec bash "$(dirname "$0")/../../../support/with-display.sh" bash "$0" --inner "$(readlink -f "$1")" "$(readlink -f "$2")" "${3:-$(mktemp -d)}"
fi
program=$2
server=$3
artifacts=$4
mkdir -p "$artifacts"
source "$(dirname "$0")/script-support.sh"
now_ms() { date +%s%3N; }

mkdir -p "$work/run" "$work/home" "$work/quiet"
chmod 700 "$work/run"

python3 "$server" "$work/port" "$work/requests.log" '{"version":"0.9.0","page":"https://127.0.0.1/baixar","available":true}' &
pids+=($!)
wait_for test -s "$work/port" || { fail "the stand-in service did not start"; exit "$failures"; }
port=$(cat "$work/port")

started=$(now_ms)
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run \
    TRILHORA_API_URL="http://127.0.0.1:$port/" "$program" >"$work/log.txt" 2>&1 &
pids+=($!)

wait_for test -s "$work/requests.log" || fail "no request within $hang_limit s"

if [ -s "$work/requests.log" ]; then
    read -r arrived path < "$work/requests.log"
    [ "$path" = "/api/app/versao" ] || fail "request path $path"
    delay=$((arrived - started))
    [ "$delay" -ge 6000 ] || fail "request came $delay ms after start"
    echo "request after $delay ms"
    sleep 2 # the notice drawn, for the screenshot only
    import -window root "$artifacts/shell-program-update.png" 2>/dev/null || fail "no screenshot"
    sleep 2 # a second request would have come meanwhile
    [ "$(wc -l < "$work/requests.log")" -eq 1 ] || fail "more than one request"
fi

# Without the environment variable the address comes from the settings file.
rm -f "$work/requests.log"
mkdir -p "$work/run2" "$work/set/.config/TRILHORA" && chmod 700 "$work/run2"
cat > "$work/set/.config/TRILHORA/TRILHORA.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="apiBaseUrl" val="http://127.0.0.1:$port"/>
</PROPERTIES>
XML
kill -TERM "${pids[1]}" 2>/dev/null
HOME=$work/set XDG_CONFIG_HOME=$work/set/.config XDG_RUNTIME_DIR=$work/run2 "$program" >>"$work/log.txt" 2>&1 &
pids+=($!)
wait_for test -s "$work/requests.log" || fail "no request to the address of the settings file"

[ "$failures" -eq 0 ] && echo "update check: all checks passed"
exit "$failures"
