// A punched MIDI part as python3-mido reads it: its notes, and what is wrong with it (a note-on
// without its note-off, a note-off alone, a note-on of a key still sounding, a controller left
// changed across an edge of the replaced range).
#pragma once

#include "TestSupport.h"

namespace tra::test
{

/** The notes of the part ("KEY START-END" in beats, sorted) and, after them, one "problem: ..."
    line for each fault. Controllers (lasting control changes, pitch bend, channel pressure) are
    compared at every event of the part: before startBeat and from endBeat on with the old part
    (old: a MIDI file), in between with the part's own events from startBeat on over
    controllers at rest; a controller whose rest is not known is compared only where a value
    for it is known. */
inline juce::StringArray midoPunchedPart (const juce::File& part, const juce::File& old, double startBeat, double endBeat)
{
    const char* script = R"PY(
import sys, mido
part, old = mido.MidiFile(sys.argv[1]), mido.MidiFile(sys.argv[2])
start, end = round(float(sys.argv[3]) * part.ticks_per_beat), round(float(sys.argv[4]) * part.ticks_per_beat)
REST = {1: 0, 64: 0, 65: 0, 66: 0, 67: 0, 68: 0, 69: 0, "bend": 0, "pressure": 0}
NAMES = {"bend": "pitch bend", "pressure": "pressure"}

def events(f):
    out = []
    for t in f.tracks:
        tick = 0
        for m in t:
            tick += m.time
            out.append((round(tick * part.ticks_per_beat / f.ticks_per_beat), m))
    return sorted(out, key=lambda e: e[0])

def slot(m):
    if m.type == "control_change" and m.control < 120 and m.control not in (0, 32, 6, 38, 96, 97, 98, 99, 100, 101):
        return (m.channel, m.control)
    if m.type == "pitchwheel":
        return (m.channel, "bend")
    if m.type == "aftertouch":
        return (m.channel, "pressure")
    return None

def state(evs, upto, since=0):
    s = {}
    for tick, m in evs:
        if since <= tick <= upto and slot(m):
            s[slot(m)] = m.pitch if m.type == "pitchwheel" else m.value
    return s

evs, oldEvs = events(part), events(old)
problems, notes, held = [], [], {}
for tick, m in evs:
    beat = tick / part.ticks_per_beat
    if m.type not in ("note_on", "note_off"):
        continue
    key = (m.channel, m.note)
    if m.type == "note_on" and m.velocity > 0:
        if held.get(key):
            problems.append("note-on of a sounding key: %d at %g" % (m.note, beat))
        held.setdefault(key, []).append(beat)
    else:
        if not held.get(key):
            problems.append("note-off without note-on: %d at %g" % (m.note, beat))
        else:
            notes.append("%d %g-%g" % (m.note, held[key].pop(0), beat))
for (c, n), starts in held.items():
    for s in starts:
        problems.append("note-on without note-off: %d at %g" % (n, s))

for tick in sorted(set([t for t, _ in evs] + [start, end])):
    actual = state(evs, tick)
    expected = state(evs, tick, start) if start <= tick < end else state(oldEvs, tick)
    for k in set(actual) | set(expected):
        want, have = expected.get(k, REST.get(k[1])), actual.get(k, REST.get(k[1]))
        if want is not None and want != have:
            problems.append("%s (channel %d) at %g: %s, should be %s" % (NAMES.get(k[1], "CC%s" % k[1]), k[0] + 1, tick / part.ticks_per_beat, have, want))

print("\n".join(sorted(notes) + ["problem: " + p for p in problems]))
)PY";
    int exitCode = -1;
    const auto out = runTool ({ systemPython(), "-c", script, part.getFullPathName(), old.getFullPathName(), juce::String (startBeat, 6), juce::String (endBeat, 6) }, &exitCode);
    auto lines = juce::StringArray::fromLines (out.trim());

    if (exitCode != 0)
        lines.add ("problem: mido failed: " + out);

    return lines;
}

/** Only the problem lines of midoPunchedPart. */
inline juce::StringArray midoPunchProblems (const juce::File& part, const juce::File& old, double startBeat, double endBeat)
{
    juce::StringArray problems;

    for (const auto& line : midoPunchedPart (part, old, startBeat, endBeat))
        if (line.startsWith ("problem: "))
            problems.add (line);

    return problems;
}

} // namespace tra::test
