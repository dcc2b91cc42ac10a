/*
 * Turns lists of drum events into Standard MIDI Files and back. Writing converts beats to ticks,
 * sorts, closes restruck notes, builds the whole file in memory and then swaps it in through a
 * temporary file. Reading finds the MIDI data among the bytes, checks that the declared chunks are
 * complete, and only then lets JUCE parse that stretch and converts ticks back to beats.
 */
#include "trilhora/audio/MidiPartFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace tra
{

juce::File nextMidiVersionFile (const juce::File& folder, const juce::String& baseName)
{
    const auto base = juce::File::createLegalFileName (baseName.isEmpty() ? juce::String ("GROOVANA") : baseName);

    // Gaps are filled: with v1 and v3 present, v2 is returned. Nothing is created here, so the
    // name stays free until the caller writes the file.
    for (int n = 1; n <= 9999; ++n)
    {
        auto candidate = folder.getChildFile (base + "-midi-v" + juce::String (n) + ".mid");

        if (! candidate.exists())
            return candidate;
    }

    return folder.getNonexistentChildFile (base + "-midi", ".mid", false);
}

//==============================================================================
namespace
{
// 1.5 beats give tick 1440. Negative times and NaN become 0, and the upper limit keeps the cast
// within int.
int beatsToTick (double beats)
{
    const auto ticks = std::round (beats * (double) midiTicksPerQuarter);
    return (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max() / 2, std::isnan (ticks) ? 0.0 : ticks);
}

struct TimedMessage
{
    int tick = 0;
    juce::MidiMessage message;
};

// A note-on of a key and channel that is still sounding gets a note-off just before it,
// so that every note in the file has its own pair.
std::vector<TimedMessage> closeRepeatedNotes (const std::vector<TimedMessage>& in)
{
    std::vector<TimedMessage> out;
    out.reserve (in.size());
    std::map<int, bool> sounding; // channel * 128 + key

    for (const auto& m : in)
    {
        const auto& msg = m.message;

        if (msg.isNoteOn() || msg.isNoteOff())
        {
            // JUCE counts channels from 1, so channel 10, key 36 gives 9 * 128 + 36 = 1188.
            const auto id = (msg.getChannel() - 1) * 128 + msg.getNoteNumber();

            // JUCE treats a note-on with velocity 0 as a note-off, so such a message ends the note
            // here.
            if (msg.isNoteOn())
            {
                if (sounding[id])
                    out.push_back ({ m.tick, juce::MidiMessage::noteOff (msg.getChannel(), msg.getNoteNumber(), (juce::uint8) 0) });

                sounding[id] = true;
            }
            else
            {
                sounding[id] = false;
            }
        }

        out.push_back (m);
    }

    return out;
}
} // namespace

bool writeMidiFile (const std::vector<drums::Event>& events, double bpm, int beatsPerBar, int beatUnit, const juce::File& file)
{
    // NaN is replaced first, because clamping compares values and a comparison with NaN is false.
    const auto tempoBpm = juce::jlimit (20.0, 400.0, std::isnan (bpm) ? 120.0 : bpm);
    const auto numerator = juce::jlimit (1, 32, beatsPerBar);
    const auto denominator = juce::jlimit (1, 32, beatUnit);

    std::vector<TimedMessage> messages;
    messages.reserve (events.size() + 2);
    // The tempo event holds microseconds per quarter note: 120 bpm gives 500000.
    messages.push_back ({ 0, juce::MidiMessage::tempoMetaEvent ((int) std::round (60000000.0 / tempoBpm)) });
    messages.push_back ({ 0, juce::MidiMessage::timeSignatureMetaEvent (numerator, denominator) });

    for (const auto& e : events)
        if (e.size > 0)
            messages.push_back ({ beatsToTick (e.time), juce::MidiMessage (e.data.data(), juce::jmin (e.size, 3)) });

    // Stable, so the tempo and time signature stay ahead of notes at tick 0, and events rounded to
    // the same tick keep the order they were given in. closeRepeatedNotes follows because it
    // tracks sounding keys in time order.
    std::stable_sort (messages.begin(), messages.end(), [] (const TimedMessage& a, const TimedMessage& b)
                      { return a.tick < b.tick; });
    messages = closeRepeatedNotes (messages);

    juce::MidiMessageSequence track;

    // The messages carry time 0 themselves, so the adjustment passed here becomes their tick.
    for (const auto& m : messages)
        track.addEvent (m.message, (double) m.tick);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (midiTicksPerQuarter);
    midi.addTrack (track);

    if (! file.getParentDirectory().createDirectory())
        return false;

    // Built in memory first, which gives the exact size to compare with the file on disk.
    juce::MemoryOutputStream bytes;

    if (! midi.writeTo (bytes, 1))
        return false;

    // Its destructor deletes the temporary file on each early return below.
    juce::TemporaryFile temp (file);

    {
        // The inner scope closes the stream before the size is read and the target replaced;
        // Windows does not replace a file with one that is still open.
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        if (! out.write (bytes.getData(), bytes.getDataSize()))
            return false;

        // A write may only fill the stream's buffer, so the status is read after the flush.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A full disk can take a write only in part without the stream saying so.
    if (temp.getFile().getSize() != (juce::int64) bytes.getDataSize())
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

//==============================================================================
namespace
{
constexpr size_t maxMidiFileBytes = 209715200; // 200 MiB

juce::uint32 bigEndian32 (const juce::uint8* p)
{
    return juce::ByteOrder::bigEndianInt (p);
}
juce::uint32 littleEndian32 (const juce::uint8* p)
{
    return juce::ByteOrder::littleEndianInt (p);
}
bool hasTag (const juce::uint8* p, const char* tag)
{
    // Reads four bytes unchecked; the caller makes sure they exist.
    return std::equal (p, p + 4, reinterpret_cast<const juce::uint8*> (tag));
}

struct Span
{
    const juce::uint8* data = nullptr;
    size_t size = 0;
};

// Where the Standard MIDI File starts: at the beginning, or inside a RIFF MIDI file (its
// "data" chunk; older writers put "MThd" among the first words without proper chunks).
std::optional<Span> findMidiData (const juce::uint8* d, size_t size)
{
    if (size >= 4 && hasTag (d, "MThd"))
        return Span { d, size };

    if (size < 12 || ! hasTag (d, "RIFF"))
        return std::nullopt;

    if (hasTag (d + 8, "RMID"))
    {
        for (size_t pos = 12; pos + 8 <= size;)
        {
            const auto chunkSize = (size_t) littleEndian32 (d + pos + 4);
            const auto start = pos + 8;

            if (hasTag (d + pos, "data"))
            {
                // A data chunk that claims more than the file holds is cut to what is there;
                // declaredLength then judges the MIDI chunks inside. The loop condition keeps
                // start within size, so the subtraction cannot wrap.
                const auto available = std::min (chunkSize, size - start);

                if (available >= 4 && hasTag (d + start, "MThd"))
                    return Span { d + start, available };

                break;
            }

            // RIFF chunks are padded to an even length: a chunk at 12 with 5 bytes starts its data
            // at 20, and the next one begins at 26.
            pos = start + chunkSize + (chunkSize & 1);
        }
    }

    // Looks at byte offsets 4 to 32, also when the chunk walk above ended without a result.
    for (size_t word = 1; word <= 8 && (word + 1) * 4 <= size; ++word)
        if (hasTag (d + word * 4, "MThd"))
            return Span { d + word * 4, size - word * 4 };

    return std::nullopt;
}

// The bytes of the header and of the declared chunks; nothing when one is short or missing.
std::optional<size_t> declaredLength (Span smf)
{
    // 14 bytes are the tag, the length and the six header bytes read below.
    if (smf.size < 14)
        return std::nullopt;

    const auto headerLength = (size_t) bigEndian32 (smf.data + 4);
    const auto numTracks = (int) juce::ByteOrder::bigEndianShort (smf.data + 10);
    size_t pos = 8 + headerLength;

    if (headerLength < 6 || pos > smf.size)
        return std::nullopt;

    for (int i = 0; i < numTracks; ++i)
    {
        if (pos + 8 > smf.size)
            return std::nullopt;

        const auto chunkSize = (size_t) bigEndian32 (smf.data + pos + 4);

        // Written as a subtraction so that a huge chunk size cannot overflow a sum; the check
        // above ensures it does not go below zero. With a 6-byte header and one 20-byte track, the
        // result is 14 + 8 + 20 = 42.
        if (chunkSize > smf.size - pos - 8)
            return std::nullopt;

        pos += 8 + chunkSize;
    }

    return pos;
}

juce::Result failure (const char* utf8Text, const juce::File& file)
{
    return juce::Result::fail (juce::String::fromUTF8 (utf8Text) + file.getFileName());
}
} // namespace

juce::Result readMidiPart (const juce::File& file, std::vector<drums::Event>& events)
{
    // Each failure returns before the first event is added, so clearing here is enough to leave
    // the list empty.
    events.clear();

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return juce::Result::fail (juce::String::fromUTF8 (u8"Arquivo MIDI não encontrado: ") + file.getFullPathName());

    juce::MemoryBlock bytes;

    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return failure (u8"Não foi possível abrir o arquivo MIDI: ", file);

        // Reading stops at the limit; a file whose declared chunks reach past it is then refused
        // by declaredLength.
        in.readIntoMemoryBlock (bytes, (ssize_t) maxMidiFileBytes);
    }

    if (bytes.isEmpty())
        return failure (u8"O arquivo MIDI está vazio: ", file);

    const auto smf = findMidiData (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize());

    if (! smf.has_value())
        return failure (u8"Este arquivo não é um arquivo MIDI: ", file);

    const auto length = declaredLength (*smf);

    if (! length.has_value())
        return failure (u8"O arquivo MIDI está incompleto ou danificado: ", file);

    // The stream does not copy the data, so bytes has to stay alive and unchanged until parsing is
    // done.
    juce::MemoryInputStream in (smf->data, *length, false);
    juce::MidiFile midi;

    if (! midi.readFrom (in, true))
        return failure (u8"O arquivo MIDI está danificado: ", file);

    // A positive format is the number of ticks per quarter note: at 480, tick 720 becomes beat
    // 1.5.
    const auto timeFormat = (int) midi.getTimeFormat();
    const auto division = timeFormat > 0 ? (double) timeFormat : (double) midiTicksPerQuarter;

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto* track = midi.getTrack (t);

        for (const auto* holder : *track)
        {
            const auto& msg = holder->message;

            // Tempo and time signature are meta events and are dropped, so the caller gets beats
            // without the file's tempo.
            if (! msg.isMetaEvent() && drums::isChannelVoiceEvent (msg))
                events.push_back (drums::makeEvent (msg, msg.getTimeStamp() / division));
        }
    }

    // Events were collected track by track, so the tracks are merged into one order only here.
    drums::sortEvents (events);
    return juce::Result::ok();
}

// An unreadable file and one without channel-voice events look the same to the caller;
// readMidiPart tells them apart.
std::vector<drums::Event> readMidiFile (const juce::File& file)
{
    std::vector<drums::Event> events;
    readMidiPart (file, events);
    return events;
}

} // namespace tra
