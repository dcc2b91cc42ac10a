/*
 * Checks how timed MIDI events are sorted, converted from seconds to beats, quantized, split into
 * notes and rebuilt. Inputs are built from raw status and data bytes, so an expectation can name
 * the exact bytes that must come out. The split test feeds its own output back: events are sorted,
 * split into notes and other events, joined again and split once more, and both sets of notes must
 * agree. The remaining tests pin limits and fallbacks, such as out-of-range note values and keys
 * that the drum map does not hold.
 */
#include "trilhora/audio/DrumEvents.h"

#include <gtest/gtest.h>

using namespace tra::drums;

namespace
{
// The status holds the channel in its low four bits, counted from 0: 0x99 is a note-on on channel
// 10. The casts keep the low eight bits, so nothing here rejects a value that is out of range.
Event ev (double time, int status, int d1, int d2, int size = 3)
{
    Event e;
    e.time = time;
    e.data = { { (std::uint8_t) status, (std::uint8_t) d1, (std::uint8_t) d2 } };
    e.size = size;
    return e;
}

// Keeps the first byte alone, so two events with the same status look alike; a test that has to
// tell them apart must also look at the data bytes.
std::vector<int> statuses (const std::vector<Event>& events)
{
    std::vector<int> s;
    for (const auto& e : events)
        s.push_back (e.data[0]);
    return s;
}
} // namespace

TEST (DrumEvents, SortPutsNoteOffsFirstAtEqualTimesAndKeepsOtherOrder)
{
    std::vector<Event> events {
        ev (1.0, 0x90, 36, 100), // note-on
        ev (1.0, 0xb0, 7, 90),   // controller
        ev (1.0, 0x80, 36, 0),   // note-off
        ev (0.5, 0x99, 38, 80),
        ev (1.0, 0x90, 36, 0), // note-on with velocity 0 counts as note-off
        ev (0.5, 0xe0, 0, 64),
    };

    sortEvents (events);

    // At 0.5 neither event is a note-off, so they keep their input order. At 1.0 the 0x80 and the
    // velocity-0 0x90 move ahead of the real note-on and the controller, and each pair keeps its
    // own order.
    EXPECT_EQ (statuses (events), (std::vector<int> { 0x99, 0xe0, 0x80, 0x90, 0x90, 0xb0 }));
    EXPECT_EQ (events[3].data[2], 0);   // the velocity-0 note-on, as an off, comes before
    EXPECT_EQ (events[4].data[2], 100); // the real note-on
}

TEST (DrumEvents, SecondsToBeatsAndReplaceInRange)
{
    const std::vector<Event> captured { ev (2.5, 0x90, 36, 100), ev (1.0, 0x80, 36, 0) };
    // At 120 bpm a second is two beats: (2.5 - 0.5) * 2 = 4 and (1.0 - 0.5) * 2 = 1. The input is
    // out of order on purpose, as the result has to come back sorted.
    const auto beats = eventsSecondsToBeats (captured, 120.0, 0.5); // beat 0 lies at 0.5 s

    ASSERT_EQ (beats.size(), 2u);
    EXPECT_DOUBLE_EQ (beats[0].time, 1.0);
    EXPECT_EQ (beats[0].data[0], 0x80);
    EXPECT_DOUBLE_EQ (beats[1].time, 4.0);

    const std::vector<Event> part { ev (0.0, 0x90, 36, 1), ev (1.0, 0x90, 38, 1), ev (2.0, 0x90, 42, 1), ev (3.0, 0x90, 46, 1) };
    // The range 1 to 3 takes out the hits at 1 and 2. What stays is 36 at 0, closed at 1 where the
    // range starts, 49 from 1.5 to 3, and 46 at 3, which makes six events.
    const auto replaced = replaceEventsInRange (part, { ev (1.5, 0x90, 49, 1) }, 1.0, 3.0);

    // Drum hits without note-offs: the hit held into the range, the new one and the last one get theirs.
    std::vector<int> ons;
    for (const auto& e : replaced)
        if (e.isNoteOn())
            ons.push_back (e.data[1]);

    EXPECT_EQ (ons, (std::vector<int> { 36, 49, 46 })); // the upper bound is not part of the range
    ASSERT_EQ (replaced.size(), 6u);
    EXPECT_TRUE (replaced[1].isNoteOff());
    EXPECT_DOUBLE_EQ (replaced[1].time, 1.0);
    EXPECT_TRUE (replaced[3].isNoteOff());
    // The end of 49 and the start of 46 both lie at 3.0; the note-off must come first, hence index
    // 3 for it and 4 for the hit.
    EXPECT_EQ (replaced[3].data[1], 49);
    EXPECT_DOUBLE_EQ (replaced[3].time, 3.0);
    EXPECT_TRUE (replaced[5].isNoteOff());
    EXPECT_EQ (replaced[5].data[1], 46);
    EXPECT_DOUBLE_EQ (replaced[5].time, 3.1); // a tenth of a beat: the part ends with it
}

TEST (DrumEvents, QuantizeTime)
{
    struct Case
    {
        double time, grid, strength, expected;
    };
    // Strength is the share of the way to the nearest grid line: 0.4 on a 0.5 grid moves half of
    // the 0.1 towards 0.5 and lands on 0.45. A negative strength counts as 0 and leaves the time
    // alone.
    const Case cases[] {
        { 0.37, 0.25, 1.0, 0.25 },
        { 0.38, 0.25, 1.0, 0.5 },
        { 0.375, 0.25, 1.0, 0.5 }, // halves go away from zero
        { -0.375, 0.25, 1.0, -0.5 },
        { 0.4, 0.5, 0.5, 0.45 },
        { 0.4, 0.5, 3.0, 0.5 }, // strength limited to 1
        { 0.4, 0.5, -1.0, 0.4 },
        { 0.4, 0.0, 1.0, 0.4 }, // no grid
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.time) + " grid " + juce::String (c.grid) + " strength " + juce::String (c.strength));
        EXPECT_NEAR (quantizeTime (c.time, c.grid, c.strength), c.expected, 1e-12);
    }
}

TEST (DrumEvents, MakeEventAndChannelVoiceClasses)
{
    const auto sysex = juce::MidiMessage::createSysExMessage ("\x01\x02\x03\x04", 4);
    // An event has room for three bytes, so a longer message is cut to its first three and its
    // size says 3, not the real length.
    const auto e = makeEvent (sysex, 2.0);
    EXPECT_EQ (e.size, 3);
    EXPECT_EQ (e.data[0], 0xf0);
    EXPECT_DOUBLE_EQ (e.time, 2.0);

    const auto pc = makeEvent (juce::MidiMessage::programChange (1, 5), 0.0);
    EXPECT_EQ (pc.size, 2);
    // The unused third byte must be zero, so that comparing the data of two equal short messages
    // does not depend on leftovers.
    EXPECT_EQ (pc.data[2], 0);

    struct Case
    {
        juce::MidiMessage message;
        bool voice;
    };
    // Program change is refused although it carries a channel; tempo, clock and sysex messages
    // have none.
    const Case cases[] {
        { juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), true },
        { juce::MidiMessage::noteOff (16, 36), true },
        { juce::MidiMessage::aftertouchChange (1, 36, 20), true },
        { juce::MidiMessage::controllerEvent (1, 7, 100), true },
        { juce::MidiMessage::channelPressureChange (1, 30), true },
        { juce::MidiMessage::pitchWheel (1, 9000), true },
        { juce::MidiMessage::programChange (1, 3), false },
        { juce::MidiMessage::tempoMetaEvent (500000), false },
        { juce::MidiMessage::midiClock(), false },
        { sysex, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.getDescription());
        EXPECT_EQ (isChannelVoiceEvent (c.message), c.voice);
    }
}

TEST (DrumEvents, SplitAndAppendRoundTrip)
{
    std::vector<Event> events {
        ev (0.0, 0x99, 36, 100),
        ev (0.0, 0xb9, 64, 127),
        ev (0.5, 0x89, 36, 64),
        ev (1.0, 0x92, 60, 90),
        ev (1.0, 0x92, 60, 91), // the same key again before its note-off
        ev (1.25, 0x92, 60, 0), // closes the oldest open one
        ev (1.5, 0x82, 60, 0),
        ev (2.0, 0x80, 70, 0),  // never opened: dropped
        ev (3.0, 0x90, 40, 70), // never closed: length 0.1
    };
    sortEvents (events);

    // Both lists start with an entry that must be gone afterwards: the split replaces their
    // contents and does not append.
    std::vector<Note> notes { Note {} };
    std::vector<Event> others { ev (9.0, 0xb0, 1, 1) };
    splitNotesAndEvents (events, notes, others);

    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes[0].key, 36);
    EXPECT_EQ (notes[0].channel, 10);
    EXPECT_DOUBLE_EQ (notes[0].length, 0.5);
    EXPECT_EQ (notes[1].velocity, 90);
    // The note-offs for key 60 pair up first in, first out: velocity 90 ends at 1.25 and velocity
    // 91 at 1.5, giving lengths 0.25 and 0.5.
    EXPECT_DOUBLE_EQ (notes[1].length, 0.25);
    EXPECT_DOUBLE_EQ (notes[2].length, 0.5);
    EXPECT_DOUBLE_EQ (notes[3].length, 0.1);
    EXPECT_FALSE (notes[0].selected);
    ASSERT_EQ (others.size(), 1u);
    EXPECT_EQ (others[0].data[0], 0xb9);

    const auto rebuilt = appendNoteOns (others, notes);
    // One controller and four notes with two events each. The input had nine as well, because the
    // dropped note-off is made up for by the one added for key 40.
    ASSERT_EQ (rebuilt.size(), 9u);
    EXPECT_EQ (countNoteOns (rebuilt), 4);
    EXPECT_EQ (countNoteOns (events), 4);

    std::vector<Note> notesAgain;
    std::vector<Event> othersAgain;
    splitNotesAndEvents (rebuilt, notesAgain, othersAgain);
    ASSERT_EQ (notesAgain.size(), notes.size());

    for (size_t i = 0; i < notes.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (notesAgain[i].key, notes[i].key);
        EXPECT_EQ (notesAgain[i].channel, notes[i].channel);
        EXPECT_EQ (notesAgain[i].velocity, notes[i].velocity);
        EXPECT_DOUBLE_EQ (notesAgain[i].start, notes[i].start);
        // The length is worked out again from two times, and 3.1 - 3.0 is not exactly 0.1 in
        // floating point.
        EXPECT_NEAR (notesAgain[i].length, notes[i].length, 1e-9);
    }

    // Rebuilt note-offs are real 0x8n messages with velocity 0, so the release velocity 64 and the
    // velocity-0 note-on of the input do not survive the round trip.
    for (const auto& e : rebuilt)
        if (e.isNoteOff())
        {
            EXPECT_EQ (e.data[0] & 0xf0, 0x80);
            EXPECT_EQ (e.data[2], 0);
        }
}

TEST (DrumEvents, AppendNoteOnsLimitsValues)
{
    Note n;
    n.start = 1.0;
    n.key = 200;
    n.velocity = 0;
    n.channel = 40;
    n.length = 0.0;

    const auto events = appendNoteOns ({}, { n });
    ASSERT_EQ (events.size(), 2u);
    // Channel 40 is held to 16, which is 0x9f. Velocity is raised to 1, since a note-on with
    // velocity 0 would count as a note-off, and the zero length becomes 0.01.
    EXPECT_EQ (events[0].data[0], 0x9f);
    EXPECT_EQ (events[0].data[1], 127);
    EXPECT_EQ (events[0].data[2], 1);
    EXPECT_EQ (events[1].data[0], 0x8f);
    EXPECT_DOUBLE_EQ (events[1].time, 1.01);
}

TEST (DrumEvents, DrumMap)
{
    const auto& map = getDrumMap();
    ASSERT_EQ (map.size(), 12u);

    std::vector<int> notes;
    for (const auto& row : map)
        notes.push_back (row.note);

    // The order is part of the check: the rows are not sorted by note number.
    EXPECT_EQ (notes, (std::vector<int> { 51, 49, 46, 42, 44, 48, 45, 43, 39, 40, 38, 36 }));
    EXPECT_EQ (getDrumName (51), juce::String::fromUTF8 (u8"Prato Condução"));
    EXPECT_EQ (getDrumName (36), "Bumbo");
    EXPECT_EQ (getDrumColour (36).getARGB(), 0xffff6b35u);
    // Note 60 is not in the map and gets a numbered name and a neutral colour in place of an
    // error.
    EXPECT_EQ (getDrumName (60), "Nota 60");
    EXPECT_EQ (getDrumColour (60).getARGB(), 0xff9aa4b2u);
    // Each call has to return the same object, so a reference to the map can be kept.
    EXPECT_EQ (&getDrumMap(), &map);
}
