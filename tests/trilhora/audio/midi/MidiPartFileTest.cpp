/*
 * Writes MIDI parts to temporary folders and checks them with two readers: mido, a Python library
 * that shares no code with the writer, and the program's own. Reading is also tested alone, on
 * files put together byte by byte, both odd but valid ones and broken ones that must be refused
 * with a message. Other tests make the write fail and compare the target's bytes before and after.
 * The last two replace a range of a part with a recorded take, write the result and the old part,
 * and let a mido check list the notes and report problems.
 */
#include "trilhora/audio/MidiPartFile.h"

#include "MidoSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace tra;
using tra::drums::Event;

namespace
{
// The size is fixed at three bytes; a two-byte message has to set it afterwards, as the channel
// pressure helper below does.
Event ev (double time, int status, int d1, int d2)
{
    Event e;
    e.time = time;
    e.data = { { (std::uint8_t) status, (std::uint8_t) d1, (std::uint8_t) d2 } };
    e.size = 3;
    return e;
}

// Reads a file with mido and prints one line per message: track, absolute tick, text.
juce::String dumpWithMido (const juce::File& file)
{
    // In mido a message's time is the delta within its track, so the tick is summed per track and
    // before the type is looked at: messages that print nothing still move it on. Channels count
    // from 0, so 0x99 shows as 9. A note-on with velocity 0 would show as note_on, which makes the
    // kind of note-off the writer uses visible.
    const char* script = R"PY(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print("type", f.type, "ppq", f.ticks_per_beat, "tracks", len(f.tracks))
for i, t in enumerate(f.tracks):
    tick = 0
    for m in t:
        tick += m.time
        if m.type == "set_tempo":
            print(i, tick, "tempo", m.tempo)
        elif m.type == "time_signature":
            print(i, tick, "sig", m.numerator, m.denominator)
        elif m.type in ("note_on", "note_off"):
            print(i, tick, m.type, m.channel, m.note, m.velocity)
        elif m.type == "control_change":
            print(i, tick, "cc", m.channel, m.control, m.value)
        elif m.type == "end_of_track":
            print(i, tick, "end")
)PY";
    int exitCode = -1;
    auto out = tra::test::runTool ({ tra::test::systemPython(), "-c", script, file.getFullPathName() }, &exitCode);
    // An ASSERT macro returns without a value and cannot be used in a function that returns one.
    // The check therefore goes on, and the caller's comparison fails too, with the tool's output
    // in the message.
    EXPECT_EQ (exitCode, 0) << out;
    return out;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock mb;
    file.loadFileAsData (mb);
    return mb;
}

void appendBE32 (juce::MemoryOutputStream& out, juce::uint32 v)
{
    out.writeIntBigEndian ((int) v);
}

// A hand-made one-track file: header, then the given track bytes.
juce::MemoryBlock smf (const std::vector<juce::uint8>& track, int format = 1, int tracks = 1, int division = 960)
{
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    // The header data is always three 16-bit fields: format, number of tracks and division.
    appendBE32 (out, 6);
    out.writeShortBigEndian ((short) format);
    out.writeShortBigEndian ((short) tracks);
    out.writeShortBigEndian ((short) division);

    // Every track gets the same bytes, and the count in the header always matches the chunks
    // written. A test that needs a wrong count has to patch the block afterwards.
    for (int i = 0; i < tracks; ++i)
    {
        out.write ("MTrk", 4);
        appendBE32 (out, (juce::uint32) track.size());
        out.write (track.data(), track.size());
    }

    return out.getMemoryBlock();
}

// Two notes, with running status on the second note-on.
const std::vector<juce::uint8> simpleTrack {
    0x00,
    0x99,
    36,
    100,
    0x83,
    0x60,
    0x89,
    36,
    0, // delta 480
    0x00,
    0x99,
    38,
    90,
    0x00,
    38,
    0, // running status: note-on velocity 0 = note-off
    0x00,
    0xff,
    0x2f,
    0x00,
};
} // namespace

TEST (MidiPartFile, NextVersionFile)
{
    tra::test::TempFolder temp;

    // The folder holds no version yet, so numbering starts at 1. An empty name falls back to
    // GROOVANA, and characters that a file name cannot hold are left out.
    EXPECT_EQ (nextMidiVersionFile (temp.folder, "Bateria"), temp / "Bateria-midi-v1.mid");
    EXPECT_EQ (nextMidiVersionFile (temp.folder, {}), temp / "GROOVANA-midi-v1.mid");
    EXPECT_EQ (nextMidiVersionFile (temp.folder, "Baixo: A/B?").getFileName(), "Baixo AB-midi-v1.mid");

    (temp / "Bateria-midi-v1.mid").replaceWithText ("x");
    (temp / "Bateria-midi-v2.mid").createDirectory(); // a folder takes the name too
    (temp / "Bateria-midi-v4.mid").replaceWithText ("x");
    // The first free number wins, not the one after the highest: 1, 2 and 4 are taken, so the
    // answer is 3.
    EXPECT_EQ (nextMidiVersionFile (temp.folder, "Bateria"), temp / "Bateria-midi-v3.mid");
}

// Acceptance: 100 bpm in 6/8, checked by an independent reader, then by our own.
TEST (MidiPartFile, WrittenFileReadByMidoAndByUs)
{
    tra::test::TempFolder temp;
    // The subfolder is not created here, so the writer has to make it.
    const auto file = (temp / "sub").getChildFile ("Bateria-midi-v1.mid");

    // Each time falls on a whole tick at 960 per beat, so nothing is lost to rounding on the way
    // back. The note at 2.0 + 1/960 has to land on tick 1921, which shows that single ticks are
    // kept.
    std::vector<Event> events {
        ev (0.0, 0x99, 36, 100),
        ev (0.5, 0x89, 36, 0),
        ev (1.0, 0x99, 38, 90),
        ev (1.0, 0xb9, 7, 100),
        ev (1.25, 0x89, 38, 0),
        ev (2.0 + 1.0 / 960.0, 0x92, 60, 80),
        ev (3.0, 0x82, 60, 0),
    };

    ASSERT_TRUE (writeMidiFile (events, 100.0, 6, 8, file));
    ASSERT_TRUE (file.existsAsFile());

    const auto lines = juce::StringArray::fromLines (dumpWithMido (file).trim());
    // The tempo is in microseconds per quarter note: 60,000,000 / 100 = 600,000. A beat stays a
    // quarter note in 6/8 as well, so beat 0.5 is tick 480. The track ends at its last event, not
    // at the end of a bar.
    const juce::StringArray expected {
        "type 1 ppq 960 tracks 1",
        "0 0 tempo 600000",
        "0 0 sig 6 8",
        "0 0 note_on 9 36 100",
        "0 480 note_off 9 36 0",
        "0 960 note_on 9 38 90",
        "0 960 cc 9 7 100",
        "0 1200 note_off 9 38 0",
        "0 1921 note_on 2 60 80",
        "0 2880 note_off 2 60 0",
        "0 2880 end",
    };
    EXPECT_EQ (lines, expected) << lines.joinIntoString ("\n");

    std::vector<Event> back;
    ASSERT_TRUE (readMidiPart (file, back).wasOk());
    ASSERT_EQ (back.size(), events.size());

    for (size_t i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (back[i].time, events[i].time, 1e-9);
        EXPECT_EQ (back[i].data, events[i].data);
        EXPECT_EQ (back[i].size, 3);
    }
}

TEST (MidiPartFile, WriterLimitsTempoMeterAndTimes)
{
    tra::test::TempFolder temp;
    const auto file = temp / "a.mid";

    // bpm 10 -> 20 bpm; beat unit 5 -> rounded up to 8; an event before beat 0 at tick 0;
    // a second note-on of the same key and channel gets a note-off just before it.
    ASSERT_TRUE (writeMidiFile ({ ev (-0.5, 0x90, 40, 100), ev (1.0, 0x90, 40, 90), ev (2.0, 0x80, 40, 0) }, 10.0, 0, 5, file));

    const auto lines = juce::StringArray::fromLines (dumpWithMido (file).trim());
    // The tempo is 60,000,000 / 20 = 3,000,000, and the numerator 0 is raised to 1. The note-off
    // at tick 960 was not in the input; without it the first note would still be open when the
    // same key starts again.
    const juce::StringArray expected {
        "type 1 ppq 960 tracks 1",
        "0 0 tempo 3000000",
        "0 0 sig 1 8",
        "0 0 note_on 0 40 100",
        "0 960 note_off 0 40 0",
        "0 960 note_on 0 40 90",
        "0 1920 note_off 0 40 0",
        "0 1920 end",
    };
    EXPECT_EQ (lines, expected) << lines.joinIntoString ("\n");

    // Raw bytes of the header and the meta events as the layout defines them.
    const auto data = bytesOf (file);
    const auto* d = static_cast<const juce::uint8*> (data.getData());
    // The comparisons below read up to byte 38, so a file that is too short has to stop the test
    // here.
    ASSERT_GT (data.getSize(), 40u);
    // The tag MThd, length 6, format 1, one track and division 0x03c0, which is 960.
    EXPECT_EQ (juce::String::toHexString (d, 14, 0), "4d546864000000060001000103c0");
    // Offset 22 skips the 14 header bytes and the 8 bytes of track tag and length. 0x2dc6c0 is
    // 3,000,000, and the meter stores its denominator as a power of two: 3 stands for 8. The last
    // 00 is the delta time of the first note.
    EXPECT_EQ (juce::String::toHexString (d + 22, 16, 0), "00ff51032dc6c000ff58040103016000");
}

TEST (MidiPartFile, WriterFailsWithoutTouchingTheTarget)
{
    tra::test::TempFolder temp;
    const auto blocker = temp / "file";
    blocker.replaceWithText ("not a folder");

    // The target's parent is a plain file, so no folder can be made there and the write must
    // report failure.
    EXPECT_FALSE (writeMidiFile ({ ev (0.0, 0x90, 36, 1) }, 120.0, 4, 4, blocker.getChildFile ("x.mid")));
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");

    // Rewriting an existing part replaces it whole and leaves no temporary file beside it.
    const auto part = temp / "part.mid";
    ASSERT_TRUE (writeMidiFile ({ ev (0.0, 0x90, 36, 1), ev (0.5, 0x80, 36, 0) }, 120.0, 4, 4, part));
    ASSERT_TRUE (writeMidiFile ({ ev (0.0, 0x90, 38, 1), ev (0.5, 0x80, 38, 0) }, 120.0, 4, 4, part));
    EXPECT_EQ (readMidiFile (part).front().data[1], 38);
    // The two files are the blocker and the part; a temporary file left behind would be a third.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

// A disk that fills up while the part is written: the earlier version stays as it was.
TEST (MidiPartFile, AWriteThatRunsOutOfRoomLeavesTheTargetAsItWas)
{
    tra::test::TempFolder temp;
    const auto part = temp / "part.mid";
    ASSERT_TRUE (writeMidiFile ({ ev (0.0, 0x90, 36, 1), ev (0.5, 0x80, 36, 0) }, 120.0, 4, 4, part));
    const auto before = bytesOf (part);

    std::vector<Event> many;

    // The channel changes with each event, so every status byte has to be written out. A quarter
    // of a beat is 240 ticks, above the 127 that fit in one byte, so each delta time takes two.
    for (int i = 0; i < 20000; ++i)
        many.push_back (ev (i * 0.25, 0xb0 + i % 16, 1, i % 128)); // no running status: 4+ bytes each

    // A trial run without a limit gives the real size, from which the limits are taken. The file
    // is deleted again because the loop expects the part to be the only file in the folder.
    const auto scratch = temp / "scratch.mid";
    ASSERT_TRUE (writeMidiFile (many, 120.0, 4, 4, scratch));
    const auto wholeSize = scratch.getSize();
    scratch.deleteFile();

    // One limit stops the write close to its end, where buffered output may notice it only at the
    // last flush, and the other stops it halfway.
    for (const juce::int64 limit : { wholeSize - 100, wholeSize / 2 })
    {
        SCOPED_TRACE (limit);
        const bool written = tra::test::withFileSizeLimit (limit, [&]
                                                           { return writeMidiFile (many, 120.0, 4, 4, part); });

        EXPECT_FALSE (written);
        // Comparing all the bytes also catches a target that was cut short or partly overwritten,
        // which a check that the file still exists would miss.
        EXPECT_EQ (bytesOf (part), before);
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    }

    // The same events go through without the limit, so the failures above came from the lack of
    // room and not from the data.
    ASSERT_TRUE (writeMidiFile (many, 120.0, 4, 4, part));
    EXPECT_EQ (readMidiFile (part).size(), many.size());
}

TEST (MidiPartFile, ReadsHandMadeFiles)
{
    tra::test::TempFolder temp;

    // The second event is the first note-off, and its time in beats shows which division the
    // reader used.
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        size_t events;
        double secondTime;
    };

    auto riff = [] (const juce::MemoryBlock& midi, bool trailingChunk)
    {
        juce::MemoryOutputStream out;
        juce::MemoryOutputStream body;
        body.write ("RMID", 4);
        body.write ("data", 4);
        // RIFF sizes are little-endian, unlike those inside the MIDI data.
        body.writeInt ((int) midi.getSize());
        body << midi;
        // RIFF chunks start at even offsets, and the pad byte is not counted in the size before
        // it. The simple track makes a file of 14 + 8 + 20 = 42 bytes, so none is needed in these
        // cases.
        if (midi.getSize() % 2 != 0)
            body.writeByte (0);
        if (trailingChunk)
        {
            body.write ("LIST", 4);
            body.writeInt (12);
            // The list type INFO, then an INAM entry whose length is 0: 12 bytes in all. The
            // reader must stop at the end of the data chunk and not take this for MIDI.
            body.write ("INFOINAM\0\0\0\0", 12);
        }
        out.write ("RIFF", 4);
        out.writeInt ((int) body.getDataSize());
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    };

    // The zeros lie after the one track that the header declares, so they must not be read as
    // another chunk.
    auto padded = smf (simpleTrack);
    padded.append ("\0\0\0\0\0\0\0\0", 8);

    auto withOtherChunk = smf (simpleTrack, 1, 1);
    {
        // The header declares two chunks: a vendor chunk that is skipped, then the track.
        juce::MemoryOutputStream out;
        out.write ("MThd", 4);
        appendBE32 (out, 6);
        out.writeShortBigEndian (1);
        out.writeShortBigEndian (2);
        out.writeShortBigEndian (480);
        out.write ("XFIH", 4);
        // The length is odd on purpose: MIDI chunks have no pad byte, so the track tag follows
        // straight after the three bytes.
        appendBE32 (out, 3);
        out.write ("abc", 3);
        out.write ("MTrk", 4);
        appendBE32 (out, (juce::uint32) simpleTrack.size());
        out.write (simpleTrack.data(), simpleTrack.size());
        withOtherChunk = out.getMemoryBlock();
    }

    // The first note-off comes 480 ticks in: 480 / 960 is beat 0.5, and with division 480 it is
    // beat 1. In the SMPTE case the high bit of the division is set, so it does not give ticks per
    // beat, and the reader falls back to 960.
    const Case cases[] {
        { "plain", smf (simpleTrack), 4, 0.5 },
        { "smpte division counts as 960", smf (simpleTrack, 1, 1, (short) 0xe728), 4, 0.5 },
        { "format 0", smf (simpleTrack, 0, 1), 4, 0.5 },
        { "other chunk skipped, division 480", withOtherChunk, 4, 1.0 },
        { "riff", riff (smf (simpleTrack), false), 4, 0.5 },
        { "riff with a trailing chunk", riff (smf (simpleTrack), true), 4, 0.5 },
        { "trailing padding", padded, 4, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp / "case.mid";
        ASSERT_TRUE (file.replaceWithData (c.data.getData(), c.data.getSize()));

        std::vector<Event> events;
        const auto result = readMidiPart (file, events);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        // Has to stop the test on a wrong count, as the lines after it read the second event.
        ASSERT_EQ (events.size(), c.events);
        EXPECT_DOUBLE_EQ (events[1].time, c.secondTime);
        EXPECT_EQ (events[1].data[0], 0x89);
        EXPECT_EQ (readMidiFile (file).size(), c.events);
    }
}

TEST (MidiPartFile, RefusesBrokenFilesWithAReason)
{
    tra::test::TempFolder temp;

    const auto whole = smf (simpleTrack);
    // The track chunk still declares 20 bytes, but only 17 are left.
    const juce::MemoryBlock truncated (whole.getData(), whole.getSize() - 3);
    const auto missingTrack = smf (simpleTrack, 1, 1);
    auto twoDeclared = missingTrack;
    // Bytes 10 and 11 of the file hold the track count, high byte first, so this changes 1 to 2.
    static_cast<juce::uint8*> (twoDeclared.getData())[11] = 2; // declares a second chunk that is not there
    // Both tracks are really there and the count is right; the fault is that format 0 allows only
    // one.
    const auto formatZeroTwoTracks = smf (simpleTrack, 0, 2);

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        const char* reason;
    };
    const Case cases[] {
        { "truncated track", truncated, u8"O arquivo MIDI está incompleto ou danificado: " },
        { "missing chunk", twoDeclared, u8"O arquivo MIDI está incompleto ou danificado: " },
        { "format 0 with two tracks", formatZeroTwoTracks, u8"O arquivo MIDI está danificado: " },
        { "not midi", juce::MemoryBlock ("hello world, not midi", 21), u8"Este arquivo não é um arquivo MIDI: " },
        { "empty", juce::MemoryBlock(), u8"O arquivo MIDI está vazio: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp / "broken.mid";
        // Each case starts from a new file of length zero. The empty case writes nothing more, so
        // it tests an empty file and not a missing one, which has a message of its own.
        file.deleteFile();
        ASSERT_TRUE (file.create());
        if (c.data.getSize() > 0)
        {
            ASSERT_TRUE (file.replaceWithData (c.data.getData(), c.data.getSize()));
        }

        // The list starts with an event so that the check below can tell that a failed read
        // empties it.
        std::vector<Event> events { ev (0.0, 0x90, 1, 1) };
        const auto result = readMidiPart (file, events);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), juce::String::fromUTF8 (c.reason) + "broken.mid");
        EXPECT_TRUE (events.empty());
        // The short form of the reader gives no reason: a failed read looks like a part without
        // events.
        EXPECT_TRUE (readMidiFile (file).empty());
    }

    std::vector<Event> events;
    // Here the message ends with the full path, while the messages for files that exist end with
    // the name alone.
    EXPECT_EQ (readMidiPart (temp / "nada.mid", events).getErrorMessage(),
               juce::String::fromUTF8 (u8"Arquivo MIDI não encontrado: ") + (temp / "nada.mid").getFullPathName());
    // A file object without a path and a folder must both give an empty list.
    EXPECT_TRUE (readMidiFile (juce::File()).empty());
    EXPECT_TRUE (readMidiFile (temp.folder).empty());
}

// A punch over beats 2 to 4 of a piano part, written and read back by mido: a note held across
// the range's start ends there, notes starting inside go with their note-offs, a new note still
// held at the stop ends at the range's end, and a stray note-off of the take (its key pressed
// before the take) is dropped. Every note-on has its note-off, and no note-off is left alone.
TEST (MidiPartFile, APunchLeavesNoNoteWithoutItsEnd)
{
    tra::test::TempFolder temp;
    const std::vector<Event> part {
        ev (0.0, 0x90, 60, 90), ev (6.0, 0x80, 60, 0), // sustained across the whole range
        ev (1.0, 0x90, 64, 90),
        ev (2.5, 0x80, 64, 0), // held into the range
        ev (3.0, 0x90, 67, 90),
        ev (5.0, 0x80, 67, 0), // starts inside, ends after it
        ev (3.5, 0x90, 69, 90),
        ev (3.75, 0x80, 69, 0), // wholly inside
        ev (4.0, 0x90, 72, 90),
        ev (4.5, 0x80, 72, 0), // at the range's end: kept
        ev (0.5, 0x90, 48, 90),
        ev (1.5, 0x80, 48, 0), // before it: kept
    };
    const std::vector<Event> take {
        ev (2.1, 0x80, 62, 0), // its key went down before the take
        ev (2.2, 0x90, 65, 100),
        ev (2.9, 0x80, 65, 0),
        ev (3.2, 0x90, 60, 100), // still held at the stop
    };

    // When the old 60 is cut at 2 its note-off at 6 has to go too, and so does the one at 5 for
    // the removed 67; otherwise they would be left without a note.
    const auto merged = tra::drums::replaceEventsInRange (part, take, 2.0, 4.0);
    const auto file = temp / "piano.mid";
    const auto old = temp / "antes.mid";
    ASSERT_TRUE (writeMidiFile (merged, 120.0, 4, 4, file));
    // The old part is written as well, so that the check can compare the punched part with what
    // was there before.
    ASSERT_TRUE (writeMidiFile (part, 120.0, 4, 4, old));

    const auto lines = tra::test::midoPunchedPart (file, old, 2.0, 4.0);
    // Key 60 appears twice: the old note, shortened from 6 beats to 2, and the take's note from
    // 3.2, closed at 4. Keys 67 and 69 started inside the range and are gone.
    EXPECT_EQ (lines, (juce::StringArray { "48 0.5-1.5", "60 0-2", "60 3.2-4", "64 1-2", "65 2.2-2.9", "72 4-4.5" }))
        << lines.joinIntoString ("\n");
}

// Punches over parts that use controllers and notes without note-offs, written and read back by
// mido: across each edge of the range no controller stays as the other side left it, every note
// is closed, and a take note that latency put a moment before the range keeps its length.
TEST (MidiPartFile, APunchLeavesNoControllerChangedAcrossItsEdges)
{
    tra::test::TempFolder temp;
    // The channel counts from 0, so a 1 here is MIDI channel 2.
    const auto cc = [] (double t, int number, int value, int channel = 0)
    { return ev (t, 0xb0 | channel, number, value); };
    // A bend is a 14-bit value sent with its low seven bits first: the centre, 8192, becomes the
    // bytes 0 and 64.
    const auto bend = [] (double t, int value)
    { return ev (t, 0xe0, value & 0x7f, value >> 7); };
    // With no note-offs, a hit is expected to last until the next one on its key, as in 36 from 0
    // to 1. A hit before the range ends at the latest where the range starts, so 42 runs from 1.5
    // to 4, and a take hit ends at the latest at its end, so 38 runs from 5.5 to 6. The last hit,
    // at 7, gets a tenth of a beat.
    const auto hit = [] (double t, int key)
    { return ev (t, 0x99, key, 100); };
    const auto pressure = [] (double t, int value)
    {
        auto e = ev (t, 0xd0, value, 0);
        // Channel pressure has one data byte, so the third byte must not count.
        e.size = 2;
        return e;
    };

    struct Case
    {
        const char* name;
        std::vector<Event> part, take;
        double from, to, start;         // start: where the take's range begins
        std::vector<const char*> notes; // when given, the notes of the written part
    };
    // In the first case the pedal goes down at 3 and its release at 5 is removed with the range,
    // so without a correction it would still be down for the note at 6.5. In the second the take
    // itself leaves two pedals down, on different channels, with nothing in the old part to lift
    // them. In the third the old changes at 4.5 and 5 are removed, yet the part after the range
    // has to sound as if they had happened.
    const Case cases[] {
        { "the pedal is down into the range and goes up inside it",
          { ev (1.0, 0x90, 60, 90), ev (2.0, 0x80, 60, 0), cc (3.0, 64, 127), ev (3.0, 0x90, 62, 90), ev (3.5, 0x80, 62, 0), cc (5.0, 64, 0), ev (6.5, 0x90, 64, 90), ev (7.0, 0x80, 64, 0), cc (9.0, 64, 127), ev (9.0, 0x90, 65, 90), ev (10.0, 0x80, 65, 0) },
          { ev (4.5, 0x90, 67, 100), ev (5.5, 0x80, 67, 0) },
          4.0,
          6.0,
          4.0,
          { "60 1-2", "62 3-3.5", "64 6.5-7", "65 9-10", "67 4.5-5.5" } },
        { "the take leaves the pedal down, and the soft pedal on channel 2",
          { ev (1.0, 0x90, 60, 90), ev (2.0, 0x80, 60, 0), ev (7.0, 0x90, 62, 90), ev (8.0, 0x80, 62, 0) },
          { cc (4.2, 64, 127), ev (4.5, 0x90, 67, 100), ev (5.0, 0x80, 67, 0), cc (5.2, 67, 100, 1) },
          4.0,
          6.0,
          4.0,
          {} },
        { "pitch bend, the mod wheel and a volume the old part changed inside the range",
          { bend (1.0, 12000), cc (1.0, 7, 100), ev (1.0, 0x90, 60, 90), ev (3.0, 0x80, 60, 0), bend (4.5, 8192), cc (5.0, 7, 50), cc (5.0, 1, 40), ev (7.0, 0x90, 62, 90), ev (8.0, 0x80, 62, 0) },
          { cc (4.1, 1, 90), bend (4.3, 3000), pressure (4.4, 60), ev (4.5, 0x90, 67, 100), ev (5.0, 0x80, 67, 0) },
          4.0,
          6.0,
          4.0,
          {} },
        { "a take note of a held key a moment before the range",
          { ev (2.0, 0x90, 60, 90), ev (6.0, 0x80, 60, 0), ev (7.0, 0x90, 60, 90), ev (7.5, 0x80, 60, 0) },
          { ev (3.9375, 0x90, 60, 100), ev (5.0, 0x80, 60, 0), cc (3.9375, 64, 127), cc (4.8, 64, 0) },
          4.0,
          6.0,
          3.9375,
          { "60 2-3.9375", "60 3.9375-5", "60 7-7.5" } },
        { "drum hits without note-offs before, inside and after the range, one of them twice",
          { hit (0.0, 36), hit (1.0, 36), hit (2.0, 36), hit (3.0, 36), hit (4.0, 36), hit (5.0, 36), hit (6.0, 36), hit (7.0, 36), hit (1.5, 42), hit (6.5, 42), hit (6.5, 42) },
          { hit (4.5, 38), hit (5.5, 38) },
          4.0,
          6.0,
          4.0,
          { "36 0-1", "36 1-2", "36 2-3", "36 3-4", "36 6-7", "36 7-7.1", "38 4.5-5.5", "38 5.5-6", "42 1.5-4", "42 6.5-7" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The range is the same 4 to 6 in each case, even where the take has events a moment
        // earlier. In the fourth case the take's 60 starts at 3.9375, so the old 60 has to end
        // there and not at 4, or the two would overlap.
        const auto merged = tra::drums::replaceEventsInRange (c.part, c.take, c.from, c.to);
        const auto file = temp / "punch.mid";
        const auto old = temp / "antes.mid";
        ASSERT_TRUE (writeMidiFile (merged, 120.0, 4, 4, file));
        ASSERT_TRUE (writeMidiFile (c.part, 120.0, 4, 4, old));

        // Gets the start of the take and not of the range, so that events just before the range
        // count as part of the take.
        const auto lines = tra::test::midoPunchedPart (file, old, c.start, c.to);
        juce::StringArray notes, problems;

        // The check returns notes and problems in one list, told apart by their prefix.
        for (const auto& line : lines)
            (line.startsWith ("problem: ") ? problems : notes).add (line);

        EXPECT_TRUE (problems.isEmpty()) << lines.joinIntoString ("\n");

        // A case without expected notes tests only that no problem was reported.
        if (! c.notes.empty())
        {
            EXPECT_EQ (notes, juce::StringArray (c.notes.data(), (int) c.notes.size())) << lines.joinIntoString ("\n");
        }
    }
}
