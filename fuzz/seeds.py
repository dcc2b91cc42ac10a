#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into the folder given: one subfolder per target, each
with a few ordinary inputs and the hostile ones that broke the readers (deep nesting, a
single-quoted string hiding brackets, 2000-channel headers, a 14-byte MP3, a time signature
with an exponent byte past any shift)."""
import os
import struct
import sys

out = sys.argv[1]


def put(target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


deep = "[" * 70000
quoted = "['\"'," + "[" * 60000
# A "-" that JUCE's parser read as a number together with the quote after it.
swallowed = "[-\"," + "[" * 60000

# Library, presets and plug-in states, loop files, kit descriptions.
put("fuzz_library", "library.json",
    '{"app":"TRILHORA","version":1,"songs":[{"id":"a","title":"Canção","bpm":120,"tracks":[{"name":"Base",'
    '"subs":[{"name":"Baixo","file":"/tmp/baixo.wav","gain":0.8}]}],"markers":[{"time":1.5,"name":"Refrão"}]}],'
    '"shows":[{"id":"s","name":"Show","songs":["a"]}],"cifras":[{"id":"c","title":"Canção","text":"C  G\\nLá"}]}')
put("fuzz_preset", "preset.groovana",
    '{"app":"Groovana","kit":"Acustico","volume":0.8,"pads":[{"pad":"caixa","volume":1.0,"pan":-0.2}],'
    '"loop":{"tempo":96,"compasso":4}}')
put("fuzz_preset", "maquina.json", '{"pastaAudios":"/tmp/a","pedalHiHat":{"nota":44},"botoesLoop":[{"nota":36,"cc":-1}]}')
put("fuzz_ritmo", "loop.ritmo",
    '{"app":"Groovana","tipo":"ritmo","tempo":96,"compasso":4,"metronomo":true,"toca":"tudo",'
    '"partes":[{"compassos":2,"notas":[{"t":0,"pad":"bumbo","v":100},{"t":1.5,"pad":"caixa","v":90}]}]}')
put("fuzz_kit_json", "kit.json",
    '{"pads":[{"pad":"caixa","samples":["Caixa/a.wav",{"file":"Caixa/a.wav","velMin":1,"velMax":60}]},'
    '{"pad":4,"samples":["Caixa/a.wav"]},{"pad":1e30,"samples":["Caixa/a.wav"]}]}')

for target in ("fuzz_json", "fuzz_library", "fuzz_preset", "fuzz_ritmo", "fuzz_kit_json"):
    put(target, "deep.json", '{"songs":' + deep)
    put(target, "quoted.json", quoted)
    put(target, "swallowed.json", swallowed)
    put(target, "long-exponent.json", '{"bpm":777E7777777777777777,"tempo":"777E7777777777777777","volume":-1e-99999999999}')

# The parser alone: escapes of JUCE's writer, numbers at the edges of their kinds, trailing commas.
put("fuzz_json", "escapes.json", '["\\a\\ud83d\\ude00\\ud83d x\\udfff","\\u00e9\\"\\\\",{"a":[1,],"b":{},}]')
put("fuzz_json", "numbers.json", '[0,-0,2147483647,-2147483648,9223372036854775807,18446744073709551616,1e308,5e-324,-0.0,1.5e-7]')
put("fuzz_json", "nested.json", '{"a":[{"b":[{"c":[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]}]}]}')


# Audio: the first byte picks the extension (0 wav, 1 aiff, 2 flac, 3 ogg, 4 mp3).
def wav(channels, bits, data_bytes, payload=b""):
    align = channels * ((bits + 7) // 8)
    return (b"RIFF" + struct.pack("<I", (36 + data_bytes) & 0xffffffff) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, channels, 44100, (44100 * align) & 0xffffffff, align & 0xffff, bits)
            + b"data" + struct.pack("<I", data_bytes) + payload)


def aiff(channels, bits, frames, sound_bytes):
    rate = bytes([0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0])
    comm = b"COMM" + struct.pack(">IhIh", 18, channels, frames, bits) + rate
    ssnd = b"SSND" + struct.pack(">III", sound_bytes, 0, 0)
    return b"FORM" + struct.pack(">I", 4 + len(comm) + len(ssnd)) + b"AIFF" + comm + ssnd


put("fuzz_sample_layer", "short.wav", b"\x00" + wav(1, 16, 200, struct.pack("<100h", *([1000] * 100))))
put("fuzz_sample_layer", "wide.wav", b"\x00" + wav(2000, 24, 0xfffffff0))
put("fuzz_sample_layer", "wide.aiff", b"\x01" + aiff(2000, 24, 1000, 8))
put("fuzz_sample_layer", "long.aiff", b"\x01" + aiff(2, 16, 100000000, 400000008))
put("fuzz_sample_layer", "tiny.mp3", b"\x04" + bytes([0xff, 0xfb, 0x90, 0x64] + [0] * 10))
put("fuzz_sample_layer", "flac", b"\x02fLaC\x00\x00\x00\x22" + bytes(34))
put("fuzz_sample_layer", "ogg", b"\x03OggS\x00\x02" + bytes(20))


# Standard MIDI Files.
def smf(events):
    track = b"".join(events) + b"\x00\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track


tempo = b"\x00\xff\x51\x03\x07\xa1\x20"
notes = b"\x00\x99\x24\x64\x83\x60\x89\x24\x00"
put("fuzz_smf", "loop.mid", smf([tempo, b"\x00\xff\x58\x04\x04\x02\x18\x08", notes]))
put("fuzz_smf", "meter.mid", smf([b"\x00\xff\x58\x04\x04\xc8\x18\x08", notes]))

# Chord charts.
put("fuzz_chords", "chart.txt", "Canção - Artista\nTom: G\n\nIntro: G  D/F#  Em  C\n\n[Refrão]\nG        D\nLá vem o sol\nE|--3--5--|\n")

# HTTP heads and bodies.
put("fuzz_http", "get.txt", "GET /?k=abc234&d=tel1&n=Ana+Lu%C3%ADsa HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
put("fuzz_http", "cmd.txt", 'POST /cmd?k=abc HTTP/1.1\r\nContent-Length: 14\r\n\r\n{"c":"play"}')
put("fuzz_http", "quoted.txt", "POST /cmd?k=abc HTTP/1.1\r\nContent-Length: 60005\r\n\r\n" + quoted)


# mDNS: a query for trilhora.local, an answer, and a name whose pointer points at itself.
def name(text):
    return b"".join(bytes([len(p)]) + p.encode() for p in text.split(".")) + b"\x00"


put("fuzz_mdns", "query.bin", struct.pack(">HHHHHH", 0, 0, 1, 0, 0, 0) + name("trilhora.local") + struct.pack(">HH", 1, 1))
put("fuzz_mdns", "answer.bin", struct.pack(">HHHHHH", 0, 0x8400, 0, 1, 0, 0) + name("trilhora.local")
    + struct.pack(">HHIH", 1, 0x8001, 120, 4) + bytes([192, 168, 0, 10]))
put("fuzz_mdns", "loop.bin", struct.pack(">HHHHHH", 0, 0, 1, 0, 0, 0) + b"\xc0\x0c" + struct.pack(">HH", 1, 1))
