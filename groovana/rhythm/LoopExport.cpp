/*
 * Writes a loop to disk as WAV and MIDI files. exportLoop keeps the requested parts that have
 * hits, renders them all to memory, brings them under a common peak and saves them, then writes up
 * to three MIDI files per part and the settings file of the MIDI folder. Rendering plays the hits
 * through a private DrumEngine that copies the live pads' settings, so the live engine is only
 * read. The audio and MIDI paths both take the part's length from partBeats, which keeps their
 * files equally long.
 */
#include "groovana/rhythm/LoopExport.h"
#include "common/util/AudioWriter.h"

#include "groovana/rhythm/MidiLoopFolder.h"
#include "groovana/rhythm/RhythmData.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace groovana
{

namespace
{
// Hit times are in beats, so a hit at 1.5 lands on tick 1440.
constexpr int ticksPerQuarter = 960;
// The largest block the private engine is asked for; prepare and the scratch buffer in renderPart
// both depend on it.
constexpr int renderBlock = 512;

bool isValidPart (int part) noexcept
{
    return part >= 0 && part < LoopParts::count;
}

// Halves go to the even number in the default rounding mode, so 92.5 gives "92". Folder, label and
// WAV names share this text and therefore agree.
juce::String roundedBpmText (double bpm)
{
    return juce::String ((juce::int64) std::nearbyint (bpm));
}

// Beats per bar times bars: 4 and 2 give 8. Both factors count as at least 1, so a part never has
// zero length.
double partBeats (const Rhythm& rhythm, const RhythmPart& part)
{
    return (double) juce::jmax (rhythm.compasso, 1) * juce::jmax (part.compassos, 1);
}

/** A track chunk's bytes: the events in tick order (equal ticks keep their order). */
struct TrackWriter
{
    // Holds the message without its delta time, which encode adds once the order is known; events
    // can thus be added in any order.
    struct Event
    {
        int tick;
        std::vector<juce::uint8> bytes;
    };

    void add (int tick, std::initializer_list<juce::uint8> bytes) { events.push_back ({ tick, bytes }); }

    void addMeta (int tick, juce::uint8 type, const juce::MemoryBlock& data)
    {
        Event e { tick, { 0xff, type } };
        appendVarLength (e.bytes, (juce::uint32) data.getSize());
        e.bytes.insert (e.bytes.end(), (const juce::uint8*) data.getData(), (const juce::uint8*) data.getData() + data.getSize());
        events.push_back (std::move (e));
    }

    // Writes a MIDI variable-length number. The groups of 7 bits are collected lowest first and
    // written out in reverse, with the top bit set on all but the last byte: 200 becomes 0x81
    // 0x48. Five bytes are enough for 32 bits.
    static void appendVarLength (std::vector<juce::uint8>& out, juce::uint32 value)
    {
        juce::uint8 buffer[5];
        int n = 0;
        buffer[n++] = (juce::uint8) (value & 0x7f);

        while ((value >>= 7) != 0)
            buffer[n++] = (juce::uint8) ((value & 0x7f) | 0x80);

        while (n > 0)
            out.push_back (buffer[--n]);
    }

    std::vector<juce::uint8> encode()
    {
        // The sort must be stable: a note-off held to the part's end shares its tick with the
        // end-of-track event, which is added last and has to stay last.
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
                          { return a.tick < b.tick; });
        std::vector<juce::uint8> out;
        int last = 0;

        for (auto& e : events)
        {
            // The file stores distances, not positions: ticks 0, 960 and 1080 are written as 0,
            // 960 and 120. Sorting first keeps the difference from going negative.
            appendVarLength (out, (juce::uint32) (e.tick - last));
            last = e.tick;
            out.insert (out.end(), e.bytes.begin(), e.bytes.end());
        }

        return out;
    }

    std::vector<Event> events;
};
} // namespace

juce::String exportFolderName (const Rhythm& rhythm, double bpm)
{
    return juce::File::createLegalFileName (rhythm.name + " (" + roundedBpmText (bpm) + " BPM)");
}

juce::String bpmLabel (double bpm)
{
    return roundedBpmText (bpm) + " BPM";
}

// Gives the part's display name and, if it has one, its title after a dash. The result may hold
// characters that a file name cannot, so exportLoop passes it through createLegalFileName.
juce::String exportFileName (const Rhythm& rhythm, int part)
{
    auto name = partDisplayName (part, true);

    if (isValidPart (part))
    {
        const auto title = rhythm.partTitles[(size_t) part].trim();

        if (title.isNotEmpty())
            name << " - " << title;
    }

    return name;
}

std::vector<int> partsWithHits (const Rhythm& rhythm)
{
    std::vector<int> parts;

    // An external loop has no parts to offer, whatever its pattern holds.
    if (rhythm.externo)
        return parts;

    for (int p = 0; p < LoopParts::count; ++p)
        if (! rhythm.copyPart (p).notas.empty())
            parts.push_back (p);

    return parts;
}

bool writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file, double sampleRate, int bits)
{
    // A FileOutputStream appends to a file that exists, so an old export has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
        return false;

    // The writer now owns the stream and deletes it; without the release it would be freed twice.
    // On the failed path above, the unique_ptr still closes it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Renders one part to stereo. A groove is played twice and only the second pass is kept, so sounds
// that ring past the end are heard at the start and the file loops without a gap. Other parts are
// played once and keep their tail. A bad part or sample rate gives an empty buffer.
juce::AudioBuffer<float> renderPart (const Rhythm& rhythm, int part, double bpm, const DrumEngine& liveEngine, Kit* kit, double sampleRate)
{
    if (! isValidPart (part) || sampleRate <= 0.0)
        return {};

    bpm = juce::jlimit (DrumEngine::minBpm, DrumEngine::maxBpm, bpm);
    const auto hits = rhythm.copyPart (part);
    // Samples per beat: 48000 Hz at 120 BPM gives 24000, so 8 beats last 192000 samples.
    const double spb = sampleRate * 60.0 / bpm;
    const double beats = partBeats (rhythm, hits);
    const auto len = (juce::int64) std::llrint (beats * spb);
    const bool groove = LoopParts::isGroove (part);
    const int passes = groove ? 2 : 1;

    struct Event
    {
        juce::int64 sample;
        int pad;
        int velocity;
        float gain;
    };

    const RhythmData data (rhythm);
    std::vector<Event> events;

    // Hits outside the part or on an unknown pad are left out, and velocities are held to 1..127.
    // The second pass of a groove repeats each hit len samples later.
    for (int pass = 0; pass < passes; ++pass)
        for (const auto& hit : hits.notas)
            if (hit.t >= 0.0 && hit.t < beats && isValidPad (hit.pad))
                events.push_back ({ std::llrint (hit.t * spb) + pass * len, hit.pad, juce::jlimit (1, 127, hit.v), data.padGains[(size_t) hit.pad] });

    // The render loop walks the events with a single index, so they must be in time order.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
                      { return a.sample < b.sample; });

    // A private engine with the live pads' settings, no host tempo and no metronome.
    auto engine = std::make_unique<DrumEngine>();

    for (size_t p = 0; p < engine->pads.size(); ++p)
    {
        auto& to = engine->pads[p];
        const auto& from = liveEngine.pads[p];
        to.note = from.note.load();
        to.volumeDb = from.volumeDb.load();
        to.pan = from.pan.load();
        to.pitch = from.pitch.load();
        to.decay = from.decay.load();
        to.dynamics = from.dynamics.load();
        to.mute = from.mute.load();
        to.solo = from.solo.load();
        to.chokeNote = from.chokeNote.load();
    }

    engine->masterDb = liveEngine.masterDb.load();
    engine->followHostTempo = false;
    engine->metronomeOn = false;
    engine->setKit (Kit::Ptr (kit));
    engine->prepare (sampleRate, renderBlock);

    // Parts other than grooves get up to 8 seconds for the tail; the loop below normally stops
    // sooner.
    const juce::int64 total = groove ? 2 * len : len + (juce::int64) (8 * sampleRate);
    juce::AudioBuffer<float> out (2, (int) total);
    out.clear();

    juce::AudioBuffer<float> block (2, renderBlock);
    juce::MidiBuffer midiIn, midiOut;
    const auto quietLimit = (juce::int64) (0.25 * sampleRate);
    juce::int64 pos = 0, quiet = 0, lastLoud = 0;
    size_t next = 0;

    while (pos < total)
    {
        while (next < events.size() && events[next].sample <= pos)
        {
            const auto& e = events[next++];
            auto& pad = engine->pads[(size_t) e.pad];
            pad.lastVelocity = (float) e.velocity / 127.0f;
            ++pad.triggerCount;
            engine->postPadTrigger (e.pad, e.velocity, e.gain);
        }

        auto end = juce::jmin (pos + renderBlock, total);

        // The block is cut at the next hit, so each hit starts on its exact sample. With a hit at
        // 700 the blocks run 0 to 512 and 512 to 700, and the hit is triggered before the next
        // one. The loop above has consumed all events up to pos, so a block is never empty.
        if (next < events.size())
            end = juce::jmin (end, events[next].sample);

        const int n = (int) (end - pos);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
        view.clear();
        midiIn.clear();
        midiOut.clear();
        engine->render (view, midiIn, midiOut);

        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, (int) pos, view, c, 0, n);

        if (juce::jmax (view.getMagnitude (0, 0, n), view.getMagnitude (1, 0, n)) < 0.0001f)
        {
            quiet += n;
        }
        else
        {
            lastLoud = end;
            quiet = 0;
        }

        pos = end;

        // Stops once the part's full length has passed and a quarter of a second has stayed under
        // the threshold. A groove always runs to the end, since its second half is the result.
        if (! groove && end >= len && quiet >= quietLimit)
            break;
    }

    engine->setKit (nullptr);
    engine.reset();

    if (groove)
    {
        juce::AudioBuffer<float> second (2, (int) len);

        for (int c = 0; c < 2; ++c)
            second.copyFrom (c, 0, out, c, (int) len, (int) len);

        return second;
    }

    // Keeps 50 ms after the last loud block, but never less than the part itself. At 48000 Hz,
    // with a last loud block ending at 230000, the result has 232400 samples.
    auto length = lastLoud + (juce::int64) (0.05 * sampleRate);
    length = length < len ? len : juce::jmin (length, total);
    juce::AudioBuffer<float> result (2, (int) length);

    for (int c = 0; c < 2; ++c)
        result.copyFrom (c, 0, out, c, 0, (int) length);

    // Only a tail that was cut gets the 10 ms fade, which avoids a click; a result of exactly the
    // part's length keeps its last samples as they are.
    if (length > len)
    {
        const int count = (int) juce::jmin (length - len, (juce::int64) (0.01 * sampleRate));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < count; ++i)
                result.setSample (c, (int) length - count + i, result.getSample (c, (int) length - count + i) * (1.0f - (float) i / (float) count));
    }

    return result;
}

// Writes the hits of one pad group as a MIDI file. A false result has two meanings, told apart by
// hadNotes: false means there was nothing to write, true means the file could not be written.
bool writePartMidi (const Rhythm& rhythm, int part, int group, double bpm, const DrumEngine& liveEngine, const juce::String& trackName, const juce::File& file, bool& hadNotes)
{
    hadNotes = false;

    if (! isValidPart (part) || group < 0 || group > 2 || bpm <= 0.0)
        return false;

    const auto hits = rhythm.copyPart (part);
    const double beats = partBeats (rhythm, hits);
    const int end = juce::roundToInt (beats * ticksPerQuarter);

    TrackWriter track;
    const auto name = trackName.toStdString();
    track.addMeta (0, 0x03, juce::MemoryBlock (name.data(), name.size()));
    // Microseconds per quarter note, stored as three bytes, high byte first: 120 BPM gives 500000,
    // or 07 A1 20.
    const auto tempo = (juce::uint32) juce::roundToInt (60000000.0 / bpm);
    const juce::uint8 tempoBytes[] = { (juce::uint8) (tempo >> 16), (juce::uint8) (tempo >> 8), (juce::uint8) tempo };
    track.addMeta (0, 0x51, juce::MemoryBlock (tempoBytes, 3));
    // The second byte is the power of two of the note value, so the meter is always in quarters: a
    // compasso of 3 is written as 3/4.
    const juce::uint8 meter[] = { (juce::uint8) juce::jlimit (1, 255, rhythm.compasso), 2, 1, 0x60 };
    track.addMeta (0, 0x58, juce::MemoryBlock (meter, 4));

    for (const auto& hit : hits.notas)
    {
        if (hit.t < 0.0 || hit.t >= beats || groupOfPad (hit.pad) != group)
            continue;

        // Group 0 uses the fixed notes of the piece table; the other groups use the note now set
        // on the live pad.
        const int note = juce::jlimit (0, 127, group == 0 ? pieceTable[(size_t) hit.pad].defaultNote : liveEngine.pads[(size_t) hit.pad].note.load());
        const int tick = (int) std::round (hit.t * ticksPerQuarter);
        track.add (tick, { 0x99, (juce::uint8) note, (juce::uint8) juce::jlimit (1, 127, hit.v) });
        // Notes last 120 ticks but never pass the part's end: in 4 beats, a hit at 3.95 starts at
        // 3792 and stops at 3840 instead of 3912.
        track.add (juce::jmin (tick + 120, end), { 0x89, (juce::uint8) note, 0 });
        hadNotes = true;
    }

    if (! hadNotes)
        return false;

    // The track ends at the part's full length, not at the last hit, so silence at the end of the
    // bar is kept.
    track.addMeta (end, 0x2f, {});
    const auto bytes = track.encode();

    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    // The chunk length comes before the events, which is why the track is encoded in memory first.
    // The chain stops at the first write that fails.
    bool ok = out.write ("MThd", 4) && out.writeIntBigEndian (6) && out.writeShortBigEndian (1) && out.writeShortBigEndian (1) && out.writeShortBigEndian ((short) ticksPerQuarter) && out.write ("MTrk", 4) && out.writeIntBigEndian ((int) bytes.size()) && out.write (bytes.data(), bytes.size());
    out.flush();
    ok = ok && out.getStatus().wasOk();

    // Leaves no half-written file behind.
    if (! ok)
        file.deleteFile();

    return ok;
}

// Returns an empty string on success, otherwise a message for the user. After a failure,
// writtenFiles still lists the files finished before it.
juce::String exportLoop (const ExportOptions& options,
                         const Rhythm& rhythm,
                         double bpm,
                         const DrumEngine& liveEngine,
                         Kit* kit,
                         const juce::File& destination,
                         juce::StringArray& writtenFiles)
{
    bpm = juce::jlimit (DrumEngine::minBpm, DrumEngine::maxBpm, bpm);

    std::vector<int> parts;

    for (int p : options.parts)
        if (isValidPart (p) && ! rhythm.copyPart (p).notas.empty())
            parts.push_back (p);

    if (parts.empty())
        return makeString (u8"Nenhuma parte com batidas para exportar.");

    // Only the audio needs the kit; a MIDI export works while it is still loading.
    if (options.wav && kit == nullptr)
        return makeString (u8"O kit ainda está carregando. Espere um pouco e tente de novo.");

    const auto wavFolder = destination.getChildFile ("WAV");
    const auto midiFolder = destination.getChildFile ("MIDI");
    const auto cannotCreate = makeString (u8"Não foi possível criar a pasta ") + destination.getFullPathName();
    const auto cannotWrite = makeString (u8"Não foi possível gravar ");

    if (options.wav && ! wavFolder.createDirectory())
        return cannotCreate;

    if (options.midi && ! midiFolder.createDirectory())
        return cannotCreate;

    if (options.wav)
    {
        // All parts are rendered before any is saved, because the gain below depends on the
        // loudest of them.
        std::vector<juce::AudioBuffer<float>> renders;
        float peak = 0.0f;

        for (int p : parts)
        {
            renders.push_back (renderPart (rhythm, p, bpm, liveEngine, kit, options.sampleRate));
            auto& r = renders.back();

            for (int c = 0; c < r.getNumChannels(); ++c)
                peak = juce::jmax (peak, r.getMagnitude (c, 0, r.getNumSamples()));
        }

        const float ceiling = std::pow (10.0f, -0.015f);

        // One gain for all parts keeps their levels in proportion. The ceiling is -0.3 dB, about
        // 0.966, so a peak of 1.2 scales every part by about 0.805; quieter exports are left
        // alone.
        if (peak > ceiling)
            for (auto& r : renders)
                r.applyGain (ceiling / peak);

        for (size_t i = 0; i < parts.size(); ++i)
        {
            const auto file = wavFolder.getChildFile (juce::File::createLegalFileName (
                                                          rhythm.name + " - " + roundedBpmText (bpm) + " BPM - " + exportFileName (rhythm, parts[i])) +
                                                      ".wav");

            if (! writeWav (renders[i], file, options.sampleRate, options.bits))
                return cannotWrite + file.getFullPathName();

            writtenFiles.add (file.getFullPathName());
        }
    }

    if (options.midi)
    {
        // Indexed by the group number that writePartMidi takes; group 0 has no suffix.
        const juce::String groupSuffix[] = { {}, makeString (u8" - Percussão"), " - Efeitos" };

        for (int p : parts)
        {
            for (int group = 0; group < 3; ++group)
            {
                const auto base = exportFileName (rhythm, p) + groupSuffix[group];
                const auto file = midiFolder.getChildFile (juce::File::createLegalFileName (base) + ".mid");
                bool hadNotes = false;

                if (writePartMidi (rhythm, p, group, bpm, liveEngine, rhythm.name + " - " + base, file, hadNotes))
                    writtenFiles.add (file.getFullPathName());
                else if (hadNotes)
                    return cannotWrite + file.getFullPathName();
            }
        }

        // The settings are written from a copy that points at the new folder and carries the
        // exported tempo, so the caller's loop does not change.
        auto folderCopy = rhythm;
        folderCopy.isMidiFolder = true;
        folderCopy.folderPath = midiFolder.getFullPathName();
        folderCopy.tempo = bpm;

        // The MIDI folder's description is a file of the export like the others.
        const auto settings = midiLoopSettingsFile (midiFolder);
        if (! writeMidiLoopSettings (folderCopy))
            return cannotWrite + settings.getFullPathName();
        writtenFiles.add (settings.getFullPathName());
    }

    return {};
}

} // namespace groovana
