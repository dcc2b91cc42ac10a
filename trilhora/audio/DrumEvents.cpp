#include "trilhora/audio/DrumEvents.h"

#include <algorithm>
#include <cmath>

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
/** One note of a list: the indices of its note-on and note-off (-1 when it has none). */
struct PairedNote
{
    size_t on = 0;
    long off = -1;
};

int noteKey (const Event& e) noexcept
{
    return ((e.data[0] & 0x0f) << 7) | (e.data[1] & 0x7f);
}

/** Pairs each note-on with the next note-off of its channel and key (the oldest open note
        first); note-offs that close nothing are marked in orphanOffs. */
std::vector<PairedNote> pairNotes (const std::vector<Event>& sorted, std::vector<bool>& orphanOffs)
{
    std::vector<PairedNote> notes;
    std::vector<std::vector<size_t>> open (16 * 128);
    orphanOffs.assign (sorted.size(), false);

    for (size_t i = 0; i < sorted.size(); ++i)
    {
        const auto& e = sorted[i];

        if (e.isNoteOn())
        {
            open[(size_t) noteKey (e)].push_back (notes.size());
            notes.push_back ({ i, -1 });
        }
        else if (e.isNoteOff())
        {
            auto& waiting = open[(size_t) noteKey (e)];

            if (waiting.empty())
            {
                orphanOffs[i] = true;
                continue;
            }

            notes[waiting.front()].off = (long) i;
            waiting.erase (waiting.begin());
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
} // namespace

std::vector<Event> replaceEventsInRange (const std::vector<Event>& events, const std::vector<Event>& newEvents, double from, double to)
{
    std::vector<Event> result;
    result.reserve (events.size() + newEvents.size() + 16);

    // The old part: notes that start inside the range go with their note-offs; a note held
    // into the range ends at its start. Other events inside the range go too.
    {
        auto old = events;
        sortEvents (old);
        std::vector<bool> orphanOffs;
        std::vector<bool> keep (old.size(), true);

        for (size_t i = 0; i < old.size(); ++i)
            if (! old[i].isNoteOn() && ! old[i].isNoteOff())
                keep[i] = old[i].time < from || old[i].time >= to;

        for (const auto& note : pairNotes (old, orphanOffs))
        {
            const auto& on = old[note.on];
            const bool offInRange = note.off >= 0 && old[(size_t) note.off].time > from;

            if (on.time >= from && on.time < to)
            {
                keep[note.on] = false;

                if (note.off >= 0)
                    keep[(size_t) note.off] = false;
            }
            else if (on.time < from && (note.off < 0 || offInRange))
            {
                if (note.off >= 0)
                    keep[(size_t) note.off] = false;

                result.push_back (noteOffFor (on, from));
            }
        }

        for (size_t i = 0; i < old.size(); ++i)
            if (keep[i] && ! orphanOffs[i])
                result.push_back (old[i]);
    }

    // The new take: a note still held when it stopped ends at the range's end; a note-off whose
    // note-on came before the take started is dropped.
    {
        auto taken = newEvents;
        sortEvents (taken);
        std::vector<bool> orphanOffs;
        const auto notes = pairNotes (taken, orphanOffs);

        for (size_t i = 0; i < taken.size(); ++i)
            if (! orphanOffs[i])
                result.push_back (taken[i]);

        for (const auto& note : notes)
            if (note.off < 0)
                result.push_back (noteOffFor (taken[note.on], juce::jmax (to, taken[note.on].time)));
    }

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
