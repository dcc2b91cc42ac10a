#include "trilhora/audio/DrumEvents.h"
#include "common/util/ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tra::drums
{

bool Event::isNoteOn() const noexcept
{
    return size == 3 && (data[0] & 0xf0) == 0x90 && data[2] != 0;
}

bool Event::isNoteOff() const noexcept
{
    return size == 3 && ((data[0] & 0xf0) == 0x80 || ((data[0] & 0xf0) == 0x90 && data[2] == 0));
}

Event makeEvent (const juce::MidiMessage& message, double time)
{
    Event e;
    e.time = time;
    e.size = juce::jlimit (0, 3, message.getRawDataSize());

    const auto* raw = message.getRawData();

    for (int i = 0; i < e.size; ++i)
        e.data[(size_t) i] = raw[i];

    return e;
}

void sortEvents (std::vector<Event>& events)
{
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
                      {
        if (a.time < b.time) return true;
        if (b.time < a.time) return false;
        return a.isNoteOff() && ! b.isNoteOff(); });
}

double secondsToBeats (double seconds, double bpm, double offsetSeconds) noexcept
{
    return (seconds - offsetSeconds) * bpm / 60.0;
}

double beatsToSeconds (double beats, double bpm, double offsetSeconds) noexcept
{
    return beats * 60.0 / bpm + offsetSeconds;
}

std::vector<Event> eventsSecondsToBeats (const std::vector<Event>& events, double bpm, double offsetSeconds)
{
    std::vector<Event> result (events);

    for (auto& e : result)
        e.time = secondsToBeats (e.time, bpm, offsetSeconds);

    sortEvents (result);
    return result;
}

namespace
{
constexpr double never = std::numeric_limits<double>::infinity();

int noteKey (const Event& e) noexcept
{
    return ((e.data[0] & 0x0f) << 7) | (e.data[1] & 0x7f);
}

/** One note of a list: its note-on, its own note-off (-1 when it has none) and when it ends. */
struct PairedNote
{
    size_t on = 0;
    long off = -1;
    double end = never;
};

/** Pairs the notes of a sorted list as a MIDI file written here plays them: a note ends at the
    next note-off of its channel and key, or at the next note-on of them, which ends it first; a
    note with neither never ends. Note-offs that close nothing are marked in orphanOffs. */
std::vector<PairedNote> pairNotes (const std::vector<Event>& sorted, std::vector<bool>& orphanOffs)
{
    std::vector<PairedNote> notes;
    std::vector<long> sounding (16 * 128, -1);
    orphanOffs.assign (sorted.size(), false);

    for (size_t i = 0; i < sorted.size(); ++i)
    {
        const auto& e = sorted[i];

        if (! e.isNoteOn() && ! e.isNoteOff())
            continue;

        auto& open = sounding[(size_t) noteKey (e)];

        if (e.isNoteOn())
        {
            if (open >= 0)
                notes[(size_t) open].end = e.time;

            open = (long) notes.size();
            notes.push_back ({ i, -1, never });
        }
        else if (open >= 0)
        {
            notes[(size_t) open].off = (long) i;
            notes[(size_t) open].end = e.time;
            open = -1;
        }
        else
        {
            orphanOffs[i] = true;
        }
    }

    return notes;
}

Event noteOffFor (const Event& on, double time)
{
    Event off;
    off.time = time;
    off.data = { { (std::uint8_t) (0x80 | (on.data[0] & 0x0f)), on.data[1], 0 } };
    off.size = 3;
    return off;
}

/** What becomes of each note of a list: left out, or kept to its end (ends[i]); a note that
    would end where it starts (a second note-on of its key at the same time) is left out too.
    Marks in drop the events that go (a left-out note's two, the own note-off of a note that now
    ends elsewhere) and returns the note-offs that end the notes whose end moved. */
std::vector<Event> endNotes (const std::vector<Event>& list,
                             const std::vector<PairedNote>& notes,
                             const std::vector<bool>& keep,
                             const std::vector<double>& ends,
                             std::vector<bool>& drop)
{
    std::vector<Event> offs;

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        const bool kept = keep[i] && ends[i] > list[note.on].time;
        const bool ownOffStays = note.off >= 0 && kept && common::exactlyEqual (list[(size_t) note.off].time, ends[i]);

        if (! kept)
            drop[note.on] = true;

        if (note.off >= 0 && ! ownOffStays)
            drop[(size_t) note.off] = true;

        if (kept && ! ownOffStays)
            offs.push_back (noteOffFor (list[note.on], ends[i]));
    }

    return offs;
}

//==============================================================================
// Controllers whose value lasts until the next one: per channel the 128 control changes, pitch
// bend and channel pressure. Bank select, data entry, the parameter numbers and the channel
// mode messages act at once instead of lasting, and are not tracked.
constexpr int slotsPerChannel = 130;
constexpr int pitchBendSlot = 128;
constexpr int pressureSlot = 129;
using ControllerState = std::vector<int>; // per slot; -1 while the part has not set it

int controllerSlot (const Event& e) noexcept
{
    const int status = e.data[0] & 0xf0;
    const int channel = (e.data[0] & 0x0f) * slotsPerChannel;

    if (status == 0xb0 && e.size == 3)
    {
        const int cc = e.data[1] & 0x7f;
        const bool actsAtOnce = cc == 0 || cc == 32 || cc == 6 || cc == 38 || (cc >= 96 && cc <= 101) || cc >= 120;
        return actsAtOnce ? -1 : channel + cc;
    }

    if (status == 0xe0 && e.size == 3)
        return channel + pitchBendSlot;

    if (status == 0xd0 && e.size >= 2)
        return channel + pressureSlot;

    return -1;
}

int controllerValue (const Event& e) noexcept
{
    switch (e.data[0] & 0xf0)
    {
        case 0xe0:
            return (e.data[1] & 0x7f) | ((e.data[2] & 0x7f) << 7);
        case 0xd0:
            return e.data[1] & 0x7f;
        default:
            return e.data[2] & 0x7f;
    }
}

/** The value a controller rests at before anything moves it: the mod wheel and the switch
    pedals (sustain, portamento, sostenuto, soft, legato, hold 2) up, pitch bend centred, no
    pressure; -1 for the others, whose rest depends on the instrument. */
int restingValue (int slot) noexcept
{
    const int kind = slot % slotsPerChannel;

    if (kind == pitchBendSlot)
        return 8192;

    return kind == pressureSlot || kind == 1 || (kind >= 64 && kind <= 69) ? 0 : -1;
}

Event controllerEvent (int slot, int value, double time)
{
    const auto channel = (std::uint8_t) (slot / slotsPerChannel);
    const int kind = slot % slotsPerChannel;
    Event e;
    e.time = time;

    if (kind == pitchBendSlot)
        e.data = { { (std::uint8_t) (0xe0 | channel), (std::uint8_t) (value & 0x7f), (std::uint8_t) ((value >> 7) & 0x7f) } };
    else if (kind == pressureSlot)
        e.data = { { (std::uint8_t) (0xd0 | channel), (std::uint8_t) value, 0 } };
    else
        e.data = { { (std::uint8_t) (0xb0 | channel), (std::uint8_t) kind, (std::uint8_t) value } };

    e.size = kind == pressureSlot ? 2 : 3;
    return e;
}

/** The state after the events of a sorted list that lie before the time. */
void moveControllers (ControllerState& state, const std::vector<Event>& sorted, double before)
{
    for (const auto& e : sorted)
    {
        if (e.time >= before)
            break;

        if (const int slot = controllerSlot (e); slot >= 0)
            state[(size_t) slot] = controllerValue (e);
    }
}

/** Events at the time that bring every controller whose target is known from the state it is
    in to that target (a controller not yet set is at rest). */
std::vector<Event> restoreControllers (const ControllerState& state, const ControllerState& target, double time)
{
    std::vector<Event> restores;

    for (size_t slot = 0; slot < state.size(); ++slot)
    {
        const int rest = restingValue ((int) slot);
        const int wanted = target[slot] >= 0 ? target[slot] : rest;
        const int current = state[slot] >= 0 ? state[slot] : rest;

        if (wanted >= 0 && current != wanted)
            restores.push_back (controllerEvent ((int) slot, wanted, time));
    }

    return restores;
}
} // namespace

std::vector<Event> replaceEventsInRange (const std::vector<Event>& events, const std::vector<Event>& newEvents, double from, double to)
{
    auto old = events;
    auto taken = newEvents;
    sortEvents (old);
    sortEvents (taken);

    std::vector<bool> oldOrphans, takenOrphans;
    const auto oldNotes = pairNotes (old, oldOrphans);
    const auto takenNotes = pairNotes (taken, takenOrphans);

    // The take replaces the range from its first event on, also when the input's latency put
    // that event a moment before the range: a note of the old part is never still sounding
    // when a note of the take begins.
    double start = from;

    for (size_t i = 0; i < taken.size(); ++i)
        if (! takenOrphans[i])
        {
            start = std::min (from, taken[i].time);
            break;
        }

    to = std::max (to, start);

    // The old part: notes that start inside the range go with their note-offs; a note held into
    // it ends where it begins; a note without a note-off after it ends with the part (at least a
    // tenth of a beat after its start). Other events inside the range go too.
    std::vector<bool> keep, dropOld (old.size(), false), dropTaken (taken.size(), false);
    std::vector<double> ends;
    const double partEnd = old.empty() ? 0.0 : old.back().time;

    for (const auto& note : oldNotes)
    {
        const double on = old[note.on].time;
        keep.push_back (on < start || on >= to);
        ends.push_back (on < start ? std::min (note.end, start) : note.end < never ? note.end
                                                                                   : std::max (partEnd, on + 0.1));
    }

    auto oldOffs = endNotes (old, oldNotes, keep, ends, dropOld);

    // The take: a note still held when it stopped ends at the range's end; a note-off whose
    // note-on came before the take started goes; nothing of it lies past the range.
    keep.clear();
    ends.clear();

    for (const auto& note : takenNotes)
    {
        keep.push_back (taken[note.on].time < to);
        ends.push_back (std::min (note.end, to));
    }

    auto takenOffs = endNotes (taken, takenNotes, keep, ends, dropTaken);

    // Controllers: across each edge every one that the part before leaves changed is brought to
    // what the part after holds; the take starts from controllers at rest.
    ControllerState oldAtStart (16 * slotsPerChannel, -1), rest (16 * slotsPerChannel, -1);
    moveControllers (oldAtStart, old, start);
    auto oldAtEnd = oldAtStart;
    moveControllers (oldAtEnd, old, to);

    const auto startRestores = restoreControllers (oldAtStart, rest, start);
    auto merged = oldAtStart;

    for (size_t slot = 0; slot < merged.size(); ++slot)
        if (restingValue ((int) slot) >= 0)
            merged[slot] = -1;

    moveControllers (merged, taken, never);
    const auto endRestores = restoreControllers (merged, oldAtEnd, to);

    // In this order, so that at equal times the restores come after what precedes them and
    // before what follows (note-offs still go first).
    std::vector<Event> result;
    result.reserve (old.size() + taken.size() + oldOffs.size() + takenOffs.size() + startRestores.size() + endRestores.size());

    const auto keptOld = [&] (size_t i)
    { return ! dropOld[i] && ! oldOrphans[i] && (old[i].time < start || old[i].time >= to); };

    for (size_t i = 0; i < old.size(); ++i)
        if (keptOld (i) && old[i].time < to)
            result.push_back (old[i]);

    for (const auto& off : oldOffs)
        if (off.time < to)
            result.push_back (off);

    result.insert (result.end(), startRestores.begin(), startRestores.end());

    for (size_t i = 0; i < taken.size(); ++i)
        if (! dropTaken[i] && ! takenOrphans[i])
        {
            result.push_back (taken[i]);
            result.back().time = std::min (result.back().time, to);
        }

    result.insert (result.end(), takenOffs.begin(), takenOffs.end());
    result.insert (result.end(), endRestores.begin(), endRestores.end());

    for (const auto& off : oldOffs)
        if (off.time >= to)
            result.push_back (off);

    for (size_t i = 0; i < old.size(); ++i)
        if (keptOld (i) && old[i].time >= to)
            result.push_back (old[i]);

    sortEvents (result);
    return result;
}

double quantizeTime (double time, double grid, double strength)
{
    if (grid <= 0.0)
        return time;

    const auto s = juce::jlimit (0.0, 1.0, strength);
    return time + (std::round (time / grid) * grid - time) * s;
}

int countNoteOns (const std::vector<Event>& events)
{
    return (int) std::count_if (events.begin(), events.end(), [] (const Event& e)
                                { return e.isNoteOn(); });
}

bool isChannelVoiceEvent (const juce::MidiMessage& message)
{
    const auto size = message.getRawDataSize();

    if (size < 1 || size > 3)
        return false;

    const auto status = message.getRawData()[0];
    return (status >= 0x80 && status <= 0xbf) || (status >= 0xd0 && status <= 0xef);
}

void splitNotesAndEvents (const std::vector<Event>& events, std::vector<Note>& notes, std::vector<Event>& others)
{
    notes.clear();
    others.clear();
    std::vector<size_t> open; // indices into notes, oldest first

    for (const auto& e : events)
    {
        if (e.isNoteOn())
        {
            Note n;
            n.start = e.time;
            n.key = e.data[1];
            n.velocity = e.data[2];
            n.length = 0.1;
            n.channel = (e.data[0] & 0x0f) + 1;
            open.push_back (notes.size());
            notes.push_back (n);
        }
        else if (e.isNoteOff())
        {
            const auto found = std::find_if (open.begin(), open.end(), [&] (size_t i)
                                             { return notes[i].key == e.data[1]; });

            if (found != open.end())
            {
                auto& n = notes[*found];
                n.length = std::max (e.time - n.start, 0.01);
                open.erase (found);
            }
        }
        else
        {
            others.push_back (e);
        }
    }
}

std::vector<Event> appendNoteOns (const std::vector<Event>& others, const std::vector<Note>& notes)
{
    std::vector<Event> result (others);
    result.reserve (others.size() + notes.size() * 2);

    for (const auto& n : notes)
    {
        const auto channel = juce::jlimit (1, 16, n.channel);
        const auto key = (std::uint8_t) juce::jlimit (0, 127, n.key);
        const auto velocity = (std::uint8_t) juce::jlimit (1, 127, n.velocity);

        Event on;
        on.time = n.start;
        on.data = { { (std::uint8_t) (0x90 + channel - 1), key, velocity } };
        on.size = 3;
        result.push_back (on);

        Event off;
        off.time = n.start + std::max (n.length, 0.01);
        off.data = { { (std::uint8_t) (0x80 + channel - 1), key, 0 } };
        off.size = 3;
        result.push_back (off);
    }

    sortEvents (result);
    return result;
}

const std::vector<DrumMapEntry>& getDrumMap()
{
    static const std::vector<DrumMapEntry> map = []
    {
        const auto row = [] (int note, const char* utf8Name, juce::uint32 argb)
        {
            return DrumMapEntry { note, juce::String::fromUTF8 (utf8Name), juce::Colour (argb) };
        };

        return std::vector<DrumMapEntry> {
            row (51, u8"Prato Condução", 0xff3ddc97),
            row (49, u8"Prato Ataque", 0xffff5c8a),
            row (46, u8"Chimbal Aberto", 0xff38b2ac),
            row (42, u8"Chimbal", 0xff4ecdc4),
            row (44, u8"Chimbal Pedal", 0xff2c8f8a),
            row (48, u8"Tom 1", 0xff5b8cff),
            row (45, u8"Tom 2", 0xff7b6cff),
            row (43, u8"Surdo", 0xffb45cff),
            row (39, u8"Clap", 0xffffa94d),
            row (40, u8"Caixa Aro", 0xffe0a93a),
            row (38, u8"Caixa", 0xfff7c548),
            row (36, u8"Bumbo", 0xffff6b35),
        };
    }();

    return map;
}

static const DrumMapEntry* findDrumEntry (int note)
{
    for (const auto& entry : getDrumMap())
        if (entry.note == note)
            return &entry;

    return nullptr;
}

juce::String getDrumName (int note)
{
    if (const auto* entry = findDrumEntry (note))
        return entry->name;

    return "Nota " + juce::String (note);
}

juce::Colour getDrumColour (int note)
{
    if (const auto* entry = findDrumEntry (note))
        return entry->colour;

    return juce::Colour (0xff9aa4b2);
}

} // namespace tra::drums
