/*
 * Builds a Rhythm from a folder of MIDI files and writes the folder's settings back as JSON.
 * importMidiLoopFolder drives the rest: it lists the files, takes tempo and meter from the
 * settings or the first file, gives each file a part by its name, and maps its notes to pads.
 * Several files may feed one part, for instance a kit file and a percussion file of the same
 * groove. The MIDI files themselves are only read; changed settings go to the JSON file alone.
 */
#include "groovana/rhythm/MidiLoopFolder.h"
#include "common/input/Json.h"
#include "common/util/JsonText.h"

#include "groovana/engine/TextFile.h"
#include "groovana/rhythm/RhythmFile.h"

#include <cmath>

namespace groovana
{

namespace
{
const char* const settingsFileName = "ritmo.json";

// The result is an object in every case, empty when the file is absent or is not a JSON object, so
// callers can use getDynamicObject without a null check.
juce::var readSettings (const juce::File& folder)
{
    const auto file = midiLoopSettingsFile (folder);

    if (! file.existsAsFile())
        return juce::var (new juce::DynamicObject());

    auto doc = common::parseJsonFile (file);
    return doc.getDynamicObject() != nullptr ? doc : juce::var (new juce::DynamicObject());
}

/** Beats of a bar from a time-signature event, read from its bytes: the denominator is a power
    of two whose exponent a file may give as anything up to 255, so it is kept to 1..32 before
    the shift (JUCE's own reading shifts by the raw byte). */
int beatsPerBarOfMeter (const juce::MidiMessage& m)
{
    const auto* data = m.getMetaEventData();

    // Numerator and exponent are the two bytes needed; a shorter event counts as four beats.
    if (m.getMetaEventLength() < 2)
        return 4;

    const int numerator = data[0];
    const int denominator = 1 << juce::jlimit (0, 5, (int) data[1]);
    // Converts to quarter-note beats with integer division: 6/8 gives 24 / 8 = 3, and 7/8 gives 28
    // / 8, which is cut to 3. A numerator of 0 is raised to 1, so the bar length can safely be
    // used as a divisor.
    return juce::jlimit (1, 12, (4 * numerator) / denominator);
}

/** Reads "<prefix>N rest": N (0 without digits) and the rest without leading " -_." marks. */
int numberAfterPrefix (const juce::String& afterPrefix, juce::String& title)
{
    // For " 2 - Samba" the digits end after "2", so the result is 2 and the title becomes "Samba".
    const auto text = afterPrefix.trimStart();
    int digits = 0;

    while (digits < text.length() && juce::CharacterFunctions::isDigit (text[digits]))
        ++digits;

    // Long digit runs cannot name a part; keep the number small enough not to overflow.
    const auto number = digits == 0 ? 0 : (digits > 6 ? 1000000 : text.substring (0, digits).getIntValue());
    title = text.substring (digits).trimCharactersAtStart (" -_.").trim();
    return number;
}

bool hasKey (const juce::var& object, const char* key)
{
    const auto* o = object.getDynamicObject();
    return o != nullptr && o->hasProperty (key);
}
} // namespace

//==============================================================================
int partForFileName (const juce::String& name, juce::String& title)
{
    const auto trimmed = name.trim();
    const auto lower = trimmed.toLowerCase();

    // Part numbers in names start at 1 while part indexes start at 0. "Levada 3" gives index 2,
    // and "Levada 9" or a plain "Levada" gives -1, with the title set all the same.
    if (lower.startsWith ("levada"))
    {
        const auto n = numberAfterPrefix (trimmed.substring (6), title);
        return n >= 1 && n <= 8 ? n - 1 : -1;
    }

    if (lower.startsWith ("virada"))
    {
        const auto n = numberAfterPrefix (trimmed.substring (6), title);
        // Fills follow the grooves in the part order, so "Virada 1" maps to firstFill itself.
        return n >= 1 && n <= 4 ? LoopParts::firstFill - 1 + n : -1;
    }

    // Longer words come before the shorter ones they begin with. If "final" were tested first,
    // "finalização" would leave "ização" as the title.
    for (const auto* word : { u8"finalização", u8"finalizacao", u8"final", u8"fim" })
    {
        const auto w = juce::String::fromUTF8 (word);

        if (lower.startsWith (w))
        {
            title = trimmed.substring (w.length()).trimCharactersAtStart (" -_.").trim();
            return LoopParts::ending;
        }
    }

    title = trimmed;
    return -1;
}

juce::String cleanPartTitle (const juce::String& title)
{
    auto result = title;

    // Here too the long forms go first, as removing "perc" from "percussão" would leave "ussão"
    // behind. Just the first occurrence of each word is cut.
    for (const auto* word : { u8"percussão", u8"percussao", u8"perc", u8"efeitos", u8"efeito" })
    {
        const auto w = juce::String::fromUTF8 (word);
        const auto at = result.indexOfIgnoreCase (w);

        if (at >= 0)
            result = result.substring (0, at) + result.substring (at + w.length());
    }

    // Brackets left empty by the removal go as well: "Samba (percussão)" becomes "Samba ()" and
    // then "Samba".
    return result.trimCharactersAtStart (" -_.()").trimCharactersAtEnd (" -_.()").trim();
}

int gmNoteToPad (int note, int kind, const std::array<int, numPieces>& padNotes)
{
    // A pad's own note takes precedence over the General MIDI table, and the search stays within
    // the pad group given by kind. If two pads of the group share a note, the lower index gets it.
    for (int pad = 0; pad < numPieces; ++pad)
        if (groupOfPad (pad) == kind && padNotes[(size_t) pad] == note)
            return pad;

    // The table below describes drum kit sounds, so percussion and effects notes without a
    // matching pad stay unmapped.
    if (kind != MidiFileKind::kit)
        return -1;

    const char* id = nullptr;

    // Related General MIDI sounds share one piece, such as 49, 52, 55 and 57. Notes outside 35 to
    // 59, and those in between without a case, give -1.
    switch (note)
    {
        case 35:
        case 36:
            id = "bumbo";
            break;
        case 37:
            id = "caixa_aro";
            break;
        case 38:
        case 40:
            id = "caixa";
            break;
        case 39:
            id = "clap";
            break;
        case 41:
        case 43:
            id = "surdo";
            break;
        case 42:
            id = "chimbal";
            break;
        case 44:
            id = "chimbal_pedal";
            break;
        case 45:
        case 47:
            id = "tom2";
            break;
        case 46:
            id = "chimbal_aberto";
            break;
        case 48:
        case 50:
            id = "tom1";
            break;
        case 49:
        case 52:
        case 55:
        case 57:
            id = "prato_ataque";
            break;
        case 51:
        case 53:
        case 59:
            id = "prato_conducao";
            break;
        default:
            return -1;
    }

    return pieceIndexForId (id);
}

// Returns the first whole number from 30 to 300 in the name, or 0 when there is none. In "Take 3
// 120bpm" the 3 is rejected and 120 is returned.
double bpmFromName (const juce::String& name)
{
    juce::int64 run = -1;

    for (auto p = name.getCharPointer();; ++p)
    {
        const auto c = *p;

        if (c != 0 && juce::CharacterFunctions::isDigit (c))
        {
            // The cap keeps a long digit run from overflowing, and such a run is still far above
            // 300 and gets rejected.
            run = std::min<juce::int64> ((run < 0 ? 0 : run) * 10 + (c - '0'), 1000000);
            continue;
        }

        // Judged before the test for the terminating null, so that a number at the very end of the
        // name counts too.
        if (run >= 30 && run <= 300)
            return (double) run;

        run = -1;

        if (c == 0)
            return 0.0;
    }
}

//==============================================================================
bool readMidiLoopFile (const juce::File& file, MidiLoopInfo& info)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::MidiFile midi;

    if (! midi.readFrom (stream, false))
        return false;

    // A positive time format is the number of ticks per quarter note, the divisor that turns time
    // stamps into beats below: tick 960 at 480 per quarter is beat 2.0.
    const auto q = (int) midi.getTimeFormat();

    if (q <= 0)
        return false; // SMPTE frames, or nonsense

    MidiLoopInfo result;
    bool haveTempo = false, haveMeter = false;

    for (int track = 0; track < midi.getNumTracks(); ++track)
    {
        const auto* sequence = midi.getTrack (track);

        for (const auto* holder : *sequence)
        {
            const auto& m = holder->message;
            const auto beat = m.getTimeStamp() / q;
            // Events of every kind extend the length, so a late note-off or meta event keeps the
            // silence after the last hit.
            result.length = std::max (result.length, beat);

            if (m.isNoteOn() && m.getVelocity() > 0)
                result.notes.push_back ({ beat, m.getNoteNumber(), m.getVelocity() });
            else if (! haveTempo && m.isTempoMetaEvent())
            {
                haveTempo = true;
                const auto secondsPerQuarter = m.getTempoSecondsPerQuarterNote();
                // Rounds to two decimals: 0.5 seconds per quarter gives 12000 / 100 = 120 BPM. The
                // first tempo event met, going track by track, is the one used; later ones are
                // ignored.
                result.bpm = secondsPerQuarter > 0.0 ? std::round (6000.0 / secondsPerQuarter) / 100.0 : 0.0;
            }
            else if (! haveMeter && m.isTimeSignatureMetaEvent())
            {
                haveMeter = true;
                result.beatsPerBar = beatsPerBarOfMeter (m);
            }
        }
    }

    // The caller's record is touched only after a complete read, so a failed one leaves it as it
    // was.
    info = std::move (result);
    return true;
}

//==============================================================================
bool importMidiLoopFolder (const juce::File& folder, const juce::String& category, const std::array<int, numPieces>& padNotes, Rhythm& rhythm)
{
    if (! folder.isDirectory())
        return false;

    // Everything is collected in a local record and moved out at the end; when the folder does not
    // exist, the caller's rhythm stays unchanged.
    Rhythm r;
    r.name = folder.getFileName();
    r.category = category;
    r.isMidiFolder = true;
    r.folderPath = folder.getFullPathName();

    // MIDI files by extension in any letter case ("GROOVE.MID" too), as on case-blind file systems.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    files.removeIf ([] (const juce::File& f)
                    {
        const auto extension = f.getFileExtension().toLowerCase();
        return extension != ".mid" && extension != ".midi"; });

    // Natural order puts "loop 2" before "loop 10". The order matters twice: the first file
    // supplies the default tempo and meter, and unnamed files receive free grooves in this
    // sequence.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });

    MidiLoopInfo first;

    if (! files.isEmpty())
        readMidiLoopFile (files.getReference (0), first);

    const auto settings = readSettings (folder);

    // Tempo and meter: the settings file, else what the first file (or the folder name) says.
    auto defaultTempo = first.bpm > 0.0 ? first.bpm : bpmFromName (r.name);

    if (defaultTempo <= 0.0)
        defaultTempo = 100.0;

    r.tempo = juce::jlimit (Rhythm::minTempo, Rhythm::maxTempo, hasKey (settings, "bpm") ? (double) settings["bpm"] : defaultTempo);

    const auto defaultMeter = first.beatsPerBar < 1 ? 4 : first.beatsPerBar;
    // The value is limited as a double before the cast, since converting a huge number from the
    // file straight to int would be undefined.
    r.compasso = hasKey (settings, "compasso")
                     ? (int) juce::jlimit ((double) Rhythm::minCompasso, (double) Rhythm::maxCompasso, (double) settings["compasso"])
                     : juce::jlimit (Rhythm::minCompasso, Rhythm::maxCompasso, defaultMeter);
    r.metronomo = hasKey (settings, "metronomo") ? (bool) settings["metronomo"] : false;
    r.metronomoDb = hasKey (settings, "metronomoDb") ? loopLevelDb (settings["metronomoDb"], 0.0f) : -6.0f;
    readPadVolumes (settings, r.volumesPads);
    r.toca = tocaFromText (settings.getProperty ("toca", "tudo").toString());

    // Files to parts: named ones first, then the lowest free grooves for the others.
    struct Assigned
    {
        juce::File file;
        int part;
    };

    // Two lists are needed because a file with a part in its name may come late in the order; all
    // of those must claim their parts before the others fill the gaps.
    std::vector<Assigned> named, placed;
    std::array<bool, LoopParts::count> used {};

    for (const auto& file : files)
    {
        juce::String title;
        const auto part = partForFileName (file.getFileNameWithoutExtension(), title);
        const auto lower = file.getFileNameWithoutExtension().trim().toLowerCase();

        if (part >= 0)
        {
            named.push_back ({ file, part });
            used[(size_t) part] = true;

            // When several files share a part, the first one that yields a non-empty title names
            // it.
            if (r.partTitles[(size_t) part].isEmpty())
                r.partTitles[(size_t) part] = cleanPartTitle (title);
        }
        else if (lower.startsWith ("levada") || lower.startsWith ("virada"))
        {
            continue; // a groove or fill with a bad number is ignored
        }
        else
        {
            placed.push_back ({ file, -1 });
        }
    }

    // With "Levada 1" and "Levada 3" taken, the first unnamed file gets index 1 and the next index
    // 3. Once the grooves are used up, a file keeps part -1 and the loop below skips it.
    for (auto& p : placed)
    {
        for (int groove = 0; groove < LoopParts::numGrooves; ++groove)
        {
            if (! used[(size_t) groove])
            {
                used[(size_t) groove] = true;
                p.part = groove;
                r.partTitles[(size_t) groove] = cleanPartTitle (p.file.getFileNameWithoutExtension());
                break;
            }
        }
    }

    std::array<double, LoopParts::count> longest {};
    std::vector<Assigned> all = named;
    all.insert (all.end(), placed.begin(), placed.end());

    for (const auto& a : all)
    {
        if (a.part < 0)
            continue;

        MidiLoopInfo info;

        if (! readMidiLoopFile (a.file, info))
            continue;

        const auto lowerName = a.file.getFileName().toLowerCase();
        // The kind comes from the whole file name, and effects are tested first, so a name
        // containing both "efeito" and "perc" counts as effects.
        const auto kind = lowerName.contains ("efeito") ? MidiFileKind::effects
                          : lowerName.contains ("perc") ? MidiFileKind::percussion
                                                        : MidiFileKind::kit;
        auto& part = r.padroes[(size_t) a.part];

        for (const auto& n : info.notes)
        {
            const auto pad = gmNoteToPad (n.note, kind, padNotes);

            if (pad < 0)
            {
                // Notes without a pad are counted instead of ending the import, so the remaining
                // notes of the file still load.
                ++r.unmappedNotes;
                continue;
            }

            // Hits are appended because another file may already have filled this part; sorting
            // waits until all files have been read.
            part.notas.push_back ({ n.t, pad, juce::jlimit (1, 127, n.velocity) });
        }

        longest[(size_t) a.part] = std::max (longest[(size_t) a.part], info.length);
    }

    // Lengths in bars from the last hit and the longest file; hits beyond the part dropped.
    for (int i = 0; i < LoopParts::count; ++i)
    {
        auto& part = r.padroes[(size_t) i];

        if (part.notas.empty())
            continue;

        const auto end = std::max (part.notas.back().t + 0.01, longest[(size_t) i]);
        // The 0.05 forgives an overhang of up to a twentieth of a bar. With 4 beats per bar, an
        // end at 8.1 gives 2.025 - 0.05 and so 2 bars, while 8.3 gives 2.075 - 0.05 and so 3.
        const auto bars = (int) std::ceil (end / r.compasso - 0.05);
        part.compassos = bars < 1 ? 1 : std::min (bars, RhythmPart::maxBars);

        // A hit exactly on the end would coincide with the start of the next pass, so the limit
        // lies just below the part's length.
        const auto limit = (double) part.compassos * r.compasso - 0.000001;
        part.notas.erase (std::remove_if (part.notas.begin(), part.notas.end(), [limit] (const RhythmHit& h)
                                          { return h.t < 0.0 || h.t >= limit; }),
                          part.notas.end());
        sortHits (part);
    }

    rhythm = std::move (r);
    return true;
}

juce::File midiLoopSettingsFile (const juce::File& folder)
{
    return folder.getChildFile (settingsFileName);
}

bool writeMidiLoopSettings (const Rhythm& rhythm)
{
    // Guards against file loops, whose settings are stored in their own ".ritmo" file.
    if (! rhythm.isMidiFolder)
        return false;

    const juce::File folder (rhythm.folderPath);
    // The existing settings are read again and updated in place, so keys this function does not
    // know survive the write.
    auto settings = readSettings (folder);
    auto* object = settings.getDynamicObject();
    object->setProperty ("bpm", rhythm.tempo);
    object->setProperty ("compasso", rhythm.compasso);
    object->setProperty ("metronomo", rhythm.metronomo);
    object->setProperty ("metronomoDb", (double) rhythm.metronomoDb);
    object->setProperty ("volumesPads", volumesToVar (rhythm.volumesPads));
    object->setProperty ("toca", tocaToText (rhythm.toca));
    object->removeProperty ("volumes");

    return replaceFileWithText (midiLoopSettingsFile (folder), common::jsonToString (settings, false, 15));
}

} // namespace groovana
