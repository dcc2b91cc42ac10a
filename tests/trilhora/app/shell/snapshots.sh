#!/usr/bin/env bash
# The screenshot run as a user starts it, in a network namespace of its own (it starts the phone
# remote and its mDNS answerer): every file at its size, the check lines, the QR codes and the
# documents read by outside tools, the user's settings and library untouched, the remote's
# settings put back, no solo tone left, the tones reused by a second run, and a file that
# cannot be written named with exit code 1.
#   snapshots.sh TRILHORA [GROOVANA_VST3]
set -u
program=$(readlink -f "$1")
groovana=${2:-}
source "$(dirname "$0")/script-support.sh"
# The temporary folder has a name a text reader finds in a picture (below).
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run TMPDIR=$work/temporaria
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" "$XDG_CONFIG_HOME/TRILHORA"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work" || exit 1
[ -n "$groovana" ] && [ -e "$groovana" ] && export TRILHORA_GROOVANA_VST3=$groovana

settings=$XDG_CONFIG_HOME/TRILHORA
# The user's own files, and a snapshot settings file holding saved band messages but neither
# "remoteEnabled" nor "remotePort".
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="uiScale" val="1.25"/>\n</PROPERTIES>\n' >"$settings/TRILHORA.settings"
printf '{"songs":[],"shows":[],"cifras":[]}\r\n' >"$settings/library.json"
messages='[{"id":7,"text":"GUARDADO","from":"Admin","time":"20:00"}]'
cat >"$settings/TRILHORA.snapshot.settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="remoteRecados" val="$(printf '%s' "$messages" | sed 's/"/\&quot;/g')"/>
</PROPERTIES>
EOF
md5sum "$settings/TRILHORA.settings" "$settings/library.json" >"$work/user-before.txt"

run() { with_display "$program" "$@" >"$work/out.txt" 2>"$work/err.txt"; }

run --snapshots shots --scale 2
rc=$?
[ "$rc" -eq 0 ] || fail "--snapshots exit code $rc: $(cat "$work/err.txt")"

# Main shots at twice 1440 x 880, component shots at their own sizes.
for entry in "02-palco.png 2880x1760" "03-meus-vs.png 2880x1760" "02b-palco-subfaixas.png 2880x1760" \
             "04-template.png 2880x1760" "04b-regioes.png 2880x1760" "05-montar-show.png 2880x1760" \
             "05b-cifras.png 2880x1760" "05c-cifras-editar.png 2880x1760" "06-configuracoes.png 2880x1760" \
             "08a-letra-partes.png 1600x900" "08-letra-monitor.png 1600x900" "08b-letra-cifra.png 1600x900" \
             "09b-cifra.png 1240x860" "09c-cifra-transposta.png 1240x860" "09d-colar-cifra.png 1100x780" \
             "09-marcacoes-e-letra.png 1320x800" "07d-catalogo.png 980x640" "02c-marcacoes.png 1180x680" \
             "04c-gravar.png 1280x780" "04d-efeitos.png 1000x760" "04g-gravar-bateria-midi.png 1280x780" \
             "04i-gravar-instrumento.png 1280x780" "05d-cifra-tela-cheia.png 1600x900" \
             "04h-editor-bateria.png 1240x680" "04j-piano-roll.png 1240x760"; do
    set -- $entry
    size=$(identify -format '%wx%h' "shots/$1" 2>/dev/null)
    [ "$size" = "$2" ] || fail "$1 is '$size', expected $2"
done
for name in 07-celular-qrcode.png 07b-banda-qrcode.png 07c-recados.png bateria-demo.mid teclado-demo.mid; do
    [ -s "shots/$name" ] || fail "$name was not written"
done

# The lyrics monitor without and with chords are two different pictures.
cmp -s shots/08a-letra-partes.png shots/08b-letra-cifra.png && fail "08a-letra-partes.png and 08b-letra-cifra.png are the same picture"

# No line cut at the top of the lyrics (the strip under the song's title holds nothing), and the
# marker editor's placeholder wrapped onto a second line instead of cut with an ellipsis.
for shot in 08a-letra-partes.png 08b-letra-cifra.png; do
    colours=$(convert "shots/$shot" -crop 1000x20+0+96 +repage -format %k info: 2>/dev/null)
    [ "${colours:-0}" -eq 1 ] || fail "$shot: a lyric line is cut at the top ($colours colours under the title)"
done
colours=$(convert shots/02c-marcacoes.png -crop 360x12+780+555 +repage -format %k info: 2>/dev/null)
[ "${colours:-0}" -gt 20 ] || fail "02c-marcacoes.png: the lyrics placeholder is not wrapped onto a second line"

# The studio pictures show its drawn state: the time and bar beside the transport buttons, the
# mix's waveform on the music lane and, on the guitar's sub-track, its waveform in the
# recording lane (pixels of the waveform colours counted with ImageMagick).
pixels_where() { # file geometry python-condition-on-r,g,b
    convert "shots/$1" -crop "$2" +repage -depth 8 rgb:- | python3 -c '
import sys
d = sys.stdin.buffer.read()
print(sum(1 for i in range(0, len(d) - 2, 3) if (lambda r, g, b: '"$3"') (d[i], d[i + 1], d[i + 2])))'
}
for shot in 04c-gravar.png 04g-gravar-bateria-midi.png 04i-gravar-instrumento.png; do
    colours=$(convert "shots/$shot" -crop 550x60+540+195 +repage -format %k info: 2>/dev/null)
    [ "${colours:-0}" -gt 20 ] || fail "$shot: no time or bar label beside the transport ($colours colours)"
    mix=$(pixels_where "$shot" 800x70+30+385 'b > 120 and r < 90')
    [ "${mix:-0}" -gt 10000 ] || fail "$shot: no waveform on the music lane ($mix pixels)"
done
lane=$(pixels_where 04c-gravar.png 800x130+30+485 'r > 150 and g < 110')
[ "${lane:-0}" -gt 10000 ] || fail "04c-gravar.png: no waveform in the selected sub-track's lane ($lane pixels)"

# What a user's screen shows, read by tesseract: no picture names the run's temporary folder or
# the home of the computer that made it; the region editor and the settings show paths in a
# user's home, and the settings an audio interface with the click and in-ear on their own pair.
if command -v tesseract >/dev/null; then
    for shot in shots/*.png; do
        text=$(tesseract "$shot" - 2>/dev/null)
        grep -qiE 'emporaria|tmp\.|/tmp' <<<"$text" && fail "$(basename "$shot") shows a temporary path: $(grep -iE 'emporaria|tmp\.|/tmp' <<<"$text" | head -1)"
        grep -qF "$work" <<<"$text" && fail "$(basename "$shot") shows the work folder"
        case $(basename "$shot") in
            # (tesseract may read a slash after capitals as an l, or as l and slash)
            04b-regioes.png) grep -qE '/home/banda/Documents/TRILHORA.{1,2}Meus VS.{1,2}Noite de Estrelas' <<<"$text" \
                || fail "04b-regioes.png does not show the file in a user's home: $(grep -i 'wav' <<<"$text" | head -1)" ;;
            06-configuracoes.png)
                grep -qE 'salva em: /home/banda/\.config/TRILHORA.{1,2}library\.json' <<<"$text" || fail "06-configuracoes.png does not show the library in a user's home"
                grep -q 'Interface de demonstra' <<<"$text" || fail "06-configuracoes.png shows no audio interface"
                grep -q 'Nenhuma interface' <<<"$text" && fail "06-configuracoes.png says that no audio interface is active"
                grep -q 'OK: click e retorno saem separados do PA' <<<"$text" || fail "06-configuracoes.png: the click and in-ear pair are not on their own" ;;
        esac
    done
elif [ "${CI:-}" = true ]; then
    fail "tesseract is not installed: the pictures' texts cannot be read"
else
    echo "note: no tesseract, the pictures' texts were not read"
fi

# The QR codes as a phone camera reads them.
admin=$(zbarimg -q --raw shots/07-celular-qrcode.png 2>/dev/null)
band=$(zbarimg -q --raw shots/07b-banda-qrcode.png 2>/dev/null)
[[ "$admin" =~ ^http://[^/]+:8765/\?k=[a-z0-9]+$ ]] || fail "controller QR reads '$admin'"
[[ "$band" =~ ^http://[^/]+:8765/m\?k=[a-z0-9]+$ ]] || fail "band QR reads '$band'"

# Both documents parse and every line ends in CR LF.
for doc in remote-state.json band-state.json; do
    python3 - "shots/$doc" <<'PY' || fail "$doc does not parse or has a bare LF"
import json, sys
data = open(sys.argv[1], "rb").read()
json.loads(data.decode("utf-8"))
assert data.count(b"\n") > 3 and data.count(b"\n") == data.count(b"\r\n")
PY
done
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["dirty"] is False or d["dirty"] is True; assert len(d["tracks"]) == 5' shots/remote-state.json \
    || fail "remote-state.json has not the five tracks"

# The check lines, in order, every one CR LF.
expected=$(cat <<'EOF'
OK   volume da faixa pelo celular
OK   mute pelo celular
OK   volume do PA pelo celular
OK   liga/desliga click pelo celular
OK   mix alterado aparece como nao salvo
OK   faixas enviadas ao celular
OK   sub-faixas enviadas ao celular
OK   volume e mute da sub-faixa pelo celular
OK   marcacao F (so no fone) pelo celular
OK   letra completa aparece em MAIUSCULAS (com acento)
OK   atrelar selecao: trecho vai para a marcacao escolhida
OK   atrelar selecao: passa para a proxima marcacao
EOF
)
lines=$(wc -l < shots/remote-checks.txt)
[ "$lines" -eq "$(grep -c $'\r$' shots/remote-checks.txt)" ] || fail "remote-checks.txt has lines without CR LF"
tr -d '\r' < shots/remote-checks.txt >"$work/checks.txt"
[ "$(head -n 12 "$work/checks.txt")" = "$expected" ] || fail "check lines differ: $(head -n 12 "$work/checks.txt")"
[ "$(tail -n 1 "$work/checks.txt")" = "gravar: marcacao nova vai para o template = OK" ] || fail "last check line is '$(tail -n 1 "$work/checks.txt")'"
if [ -n "${TRILHORA_GROOVANA_VST3:-}" ]; then
    [ "$lines" -eq 14 ] || fail "with the drum machine: $lines check lines, expected 14"
    sed -n 13p "$work/checks.txt" | grep -q '^OK   janela do Groovana cabe na tela (tela util [0-9]* [0-9]* [0-9]* [0-9]*, janela [-0-9]* [-0-9]* [0-9]* [0-9]*)$' \
        || fail "window line is '$(sed -n 13p "$work/checks.txt")'"
    [ "$(cat shots/groovana-janela-aberta.txt)" = "aberta" ] || fail "groovana-janela-aberta.txt does not say aberta"
    [ "$(identify -format '%wx%h' shots/04e-gravar-groovana.png 2>/dev/null)" = "1280x780" ] || fail "no studio shot with the drum machine"
    # The drum machine's window over the studio: its orange section button, which the studio lacks.
    orange=$(pixels_where 04e-gravar-groovana.png 1280x780+0+0 'r > 230 and 100 < g < 150 and b < 60')
    [ "${orange:-0}" -gt 2000 ] || fail "04e-gravar-groovana.png does not show the drum machine's window ($orange pixels)"
else
    echo "note: no TRILHORA_GROOVANA_VST3, the drum machine window was not tried"
    [ "$lines" -eq 13 ] || fail "$lines check lines, expected 13"
fi

# The user's settings and library as they were; the remote's three keys as they were.
md5sum -c --quiet "$work/user-before.txt" || fail "the user's settings or library changed"
# The hosted drum machine's first start wrote its settings, presets and audio folder into the
# run's own folder, not the user's.
leftovers=$(find "$HOME/.config/Groovana" "$HOME/Documents/Groovana" -type f 2>/dev/null | head -5)
[ -z "$leftovers" ] || fail "the run wrote the drum machine's files into the user's folders: $leftovers"
[ -e "$settings/TRILHORA.snapshot.settings" ] || fail "no snapshot settings file"
python3 - "$settings/TRILHORA.snapshot.settings" "$messages" <<'PY' || fail "the remote's settings were not put back"
import sys, xml.etree.ElementTree as ET
values = {v.get("name"): v.get("val") for v in ET.parse(sys.argv[1]).getroot().iter("VALUE")}
assert values.get("remoteRecados") == sys.argv[2], values.get("remoteRecados")
assert "remoteEnabled" not in values, values
assert "remotePort" not in values, values
PY

# The solo tone is gone, the template's tones stay for the next run.
find "$TMPDIR" -name 'trilhora-demo-solo.wav' | grep -q . && fail "the solo tone was left behind"
tones=$(find "$TMPDIR" -path '*trilhora-demo-audio/*.wav' | wc -l)
[ "$tones" -eq 9 ] || fail "$tones demo tones, expected 9"
[ -z "$(find "$TMPDIR" -path '*trilhora-demo-audio/.*')" ] || fail "a partial tone was left in the tone folder"
touch -d '2001-01-01' "$TMPDIR"/trilhora-*/trilhora-demo-audio/*.wav
find "$TMPDIR" -path '*trilhora-demo-audio/*.wav' -exec stat -c '%i %n' {} + | sort >"$work/tones-before.txt"

# A second run at scale 0.1 (0.5): half-size main shots, no template tone written again.
run --snapshots shots2 --scale 0.1
rc=$?
[ "$rc" -eq 0 ] || fail "second --snapshots exit code $rc"
[ "$(identify -format '%wx%h' shots2/02-palco.png 2>/dev/null)" = "720x440" ] || fail "02-palco.png at scale 0.5 is not 720x440"
[ "$(identify -format '%wx%h' shots2/08-letra-monitor.png 2>/dev/null)" = "1600x900" ] || fail "component shot changed size with the scale"
find "$TMPDIR" -path '*trilhora-demo-audio/*.wav' -exec stat -c '%i %n' {} + | sort | cmp -s - "$work/tones-before.txt" || fail "the second run wrote the tones again"
[ -z "$(find "$TMPDIR" -path '*trilhora-demo-audio/*.wav' -newermt '2002-01-01')" ] || fail "a tone was rewritten by the second run"
find "$TMPDIR" -name 'trilhora-demo-solo.wav' | grep -q . && fail "the second run left the solo tone"

# One file of the table that cannot be written (a folder holds its name): exit 1, stderr names
# it, and the files after it are still written.
# This run also finds a file planted under the fixed temporary name: it works in a fresh
# private folder instead and removes it at the end.
mkdir -p "shots3/05-montar-show.png/busy" "$work/tmp2"
echo planted >"$work/tmp2/trilhora-$(id -u)"
TMPDIR=$work/tmp2 run --snapshots shots3
rc=$?
[ "$(cat "$work/tmp2/trilhora-$(id -u)")" = "planted" ] || fail "the planted file was changed"
[ "$(ls -A "$work/tmp2" | wc -l)" -eq 1 ] || fail "the run left files in the temporary folder: $(ls -A "$work/tmp2")"
[ "$rc" -eq 1 ] || fail "--snapshots with an unwritable file ended with $rc"
grep -q "não foi possível gravar $work/shots3/05-montar-show.png" "$work/err.txt" || fail "stderr does not name the file: $(cat "$work/err.txt")"
[ "$(grep -c 'não foi possível gravar' "$work/err.txt")" -eq 1 ] || fail "stderr names other files: $(cat "$work/err.txt")"
[ -s shots3/06-configuracoes.png ] || fail "the files after the unwritable one were not written"

# An output folder that cannot be made at all: exit 1 with a message.
run --snapshots /proc/x
rc=$?
[ "$rc" -eq 1 ] || fail "--snapshots into /proc/x ended with $rc"
grep -q "não foi possível gravar" "$work/err.txt" || fail "--snapshots into /proc/x gave no message"

md5sum -c --quiet "$work/user-before.txt" || fail "a later run changed the user's settings or library"
[ "$failures" -eq 0 ] && echo "snapshots: all checks passed"
exit "$failures"
