/*
 * Turns the loop folders on disk into a list of entries, loads one of them into the session's
 * rhythm, and exchanges data with the drum engine on a timer. scanCategory builds the ids that
 * loadLoop later looks up, and loopIdOf must spell them the same way. Edits and recorded hits
 * change the rhythm first, then publishRhythm hands the result to the engine, and a countdown in
 * ticks delays the write to disk. That countdown is shared state: whatever replaces the rhythm
 * must first flush a pending save or deliberately drop it.
 */
#include "groovana/rhythm/LoopSession.h"
#include "common/input/Json.h"

#include "groovana/engine/AudioFolder.h"
#include "groovana/rhythm/MidiLoopFolder.h"
#include "groovana/rhythm/RhythmData.h"
#include "groovana/rhythm/RhythmFile.h"

#include <algorithm>
#include <cmath>

namespace groovana
{

namespace
{
const juce::String ritmoExtension (".ritmo");

// Reads just the one flag the library list needs. A file that does not parse to a JSON object, or
// that lacks the key, counts as a normal drum loop and still gets listed.
bool readExternoFlag (const juce::File& file)
{
    const auto document = common::parseJsonFile (file);

    if (auto* object = document.getDynamicObject())
        if (object->hasProperty ("externo"))
            return (bool) object->getProperty ("externo");

    return false;
}

std::vector<LoopEntry> scanCategory (const juce::String& category)
{
    std::vector<LoopEntry> entries;
    const auto folder = loopCategoryFolder (category);

    if (! folder.isDirectory())
        return entries;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        const auto fileName = file.getFileName();

        // The comparison is case-sensitive, so "Samba.RITMO" is not listed.
        if (! fileName.endsWith (ritmoExtension))
            continue;

        LoopEntry entry;
        entry.id = category + "/" + fileName;
        entry.category = category;
        entry.name = fileName.dropLastCharacters (ritmoExtension.length());
        entry.externo = readExternoFlag (file);
        entries.push_back (entry);
    }

    for (const auto& sub : folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false, "*"))
    {
        LoopEntry entry;
        entry.id = category + "/" + sub.getFileName();
        entry.category = category;
        entry.name = sub.getFileName();
        entry.isMidiFolder = true;
        entries.push_back (entry);
    }

    // Files were added before folders and the sort is stable, so when "Samba.ritmo" and a folder
    // "Samba" compare equal, the file stays first.
    std::stable_sort (entries.begin(), entries.end(), [] (const LoopEntry& a, const LoopEntry& b)
                      { return compareNatural (a.name, b.name) < 0; });
    return entries;
}

// getChildFile takes a leading "~" as the home folder: "./" keeps the name one element below.
juce::File childNamed (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile ("./" + name);
}

// Content is either hits or an assigned note, so a part with a note but no hits also qualifies.
// When nothing qualifies the result is 0, which is still a valid part index.
int firstPartWithContent (const Rhythm& r)
{
    for (int p = 0; p < LoopParts::count; ++p)
    {
        const auto& part = r.padroes[(size_t) p];
        if (! part.notas.empty() || part.nota >= 0)
            return p;
    }

    return 0;
}
} // namespace

//==============================================================================
juce::StringArray fixedLoopCategories()
{
    return { juce::String::fromUTF8 (u8"Forró"), "Sertanejo", juce::String::fromUTF8 (u8"Axé"), "Rock", "Samba e Pagode", "Frevo", "Reggae" };
}

void ensureCategoryFolders()
{
    for (const auto& category : fixedLoopCategories())
        loopCategoryFolder (category).createDirectory(); // creates missing parents; errors ignored
}

juce::StringArray listLoopCategories()
{
    auto categories = fixedLoopCategories();
    juce::StringArray extra;

    for (const auto& folder : loopsFolder().findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false, "*"))
    {
        const auto name = folder.getFileName();
        // A folder named "rock" is therefore listed as an extra category beside the fixed "Rock".
        if (! categories.contains (name, false)) // exact, case-sensitive comparison
            extra.add (name);
    }

    std::stable_sort (extra.begin(), extra.end(), [] (const juce::String& a, const juce::String& b)
                      { return compareNatural (a, b) < 0; });
    categories.addArray (extra);
    return categories;
}

std::vector<LoopEntry> scanLoopLibrary()
{
    std::vector<LoopEntry> library;

    for (const auto& category : listLoopCategories())
    {
        auto entries = scanCategory (category);
        library.insert (library.end(), entries.begin(), entries.end());
    }

    return library;
}

juce::File loopCategoryFolder (const juce::String& category)
{
    return childNamed (loopsFolder(), category);
}

// The name is made legal here before the extension is added, whereas loopFolderIn takes its name
// unchanged and needs it exactly as the folder is called on disk.
juce::File loopFileIn (const juce::String& category, const juce::String& name)
{
    return childNamed (loopCategoryFolder (category), juce::File::createLegalFileName (name) + ritmoExtension);
}

juce::File loopFolderIn (const juce::String& category, const juce::String& name)
{
    return childNamed (loopCategoryFolder (category), name);
}

bool isSafeLoopPathName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\:");
}

juce::String legalLoopName (const juce::String& typed)
{
    return juce::File::createLegalFileName (typed.trim());
}

// Must produce the same text as scanCategory, because loadLoop compares ids exactly. For example,
// category "Rock" and name "Base" give "Rock/Base.ritmo" for a file and "Rock/Base" for a MIDI
// folder.
juce::String loopIdOf (const Rhythm& rhythm)
{
    if (rhythm.name.isEmpty())
        return {};

    return rhythm.category + "/" + rhythm.name + (rhythm.isMidiFolder ? juce::String() : ritmoExtension);
}

//==============================================================================
LoopSession::LoopSession (DrumEngine* engineToUse) :
    engine (engineToUse)
{
    jassert (engine != nullptr);
    startTimer (timerIntervalMs);
}

LoopSession::~LoopSession()
{
    // The timer stops first so that no tick runs during teardown; edits still waiting for their
    // delayed save are then written at once.
    stopTimer();

    if (saveCountdown > 0)
        saveLoop();
}

juce::File LoopSession::currentLoopPath() const
{
    if (rhythm.isMidiFolder)
        return loopFolderIn (rhythm.category, rhythm.name);

    return loopFileIn (rhythm.category, rhythm.name);
}

bool LoopSession::isFollowingHostTempo() const
{
    return engine->followHostTempo.load() && engine->hostBpm.load() > 0.0;
}

void LoopSession::loadLoop (const juce::String& idOrName)
{
    // A pending save belongs to the loop still in memory, so it has to be written before that loop
    // is replaced below. Callers that want to drop edits reset the rhythm or the countdown
    // beforehand.
    if (saveCountdown > 0)
        saveLoop();

    ensureCategoryFolders();
    const auto library = scanLoopLibrary();

    // Points into the local library vector, which must not be changed while this pointer is in
    // use.
    const LoopEntry* found = nullptr;

    for (const auto& entry : library)
        if (entry.id == idOrName)
        {
            found = &entry;
            break;
        }

    // A bare name contains no slash, so an id whose loop has disappeared skips this search and
    // goes straight to the first loop of the library. With equal names in several categories, the
    // earliest category wins.
    if (found == nullptr && ! idOrName.containsChar ('/'))
        for (const auto& entry : library)
            if (! entry.isMidiFolder && entry.name == idOrName)
            {
                found = &entry;
                break;
            }

    if (found == nullptr && ! library.empty())
        found = &library.front();

    Rhythm loaded;

    if (found != nullptr && found->isMidiFolder)
    {
        // The pads' current notes are read at load time, since they decide which pad each MIDI
        // note lands on. Changing a pad's note later does not remap a loop already loaded.
        std::array<int, numPieces> padNotes {};
        for (size_t p = 0; p < padNotes.size(); ++p)
            padNotes[p] = engine->pads[p].note.load();

        importMidiLoopFolder (loopFolderIn (found->category, found->name), found->category, padNotes, loaded);
        loaded.name = found->name;
        loaded.category = found->category;
        loaded.isMidiFolder = true;
        selectedPart = firstPartWithContent (loaded);
    }
    else if (found != nullptr)
    {
        loadRhythmFile (loopFileIn (found->category, found->name), loaded); // a bad file leaves the defaults
        // Name and category come from the location on disk, not from the file's content, because
        // the save path and the id are derived from them.
        loaded.name = found->name;
        loaded.category = found->category;

        if (! loaded.externo && ! isDrumLoopPart (selectedPart))
            selectedPart = 0;
    }

    // With an empty library this stores a default rhythm without a name, which saveLoop does not
    // write. The undo copy belongs to the previous loop, so it is invalidated here.
    rhythm = loaded;
    undoPart = -1;
    publishRhythm();

    if (onLoopChanged != nullptr)
        onLoopChanged (loopFilePath());

    sendChangeMessage();
}

void LoopSession::publishRhythm()
{
    engine->loopTempo.store (rhythm.tempo);
    engine->metronomeOn.store (rhythm.metronomo);
    engine->metronomeDb.store (rhythm.metronomoDb);

    // The engine keeps only the newest pending snapshot; one it displaces is released here.
    engine->setRhythm (RhythmData::Ptr (new RhythmData (rhythm)));
}

//==============================================================================
void LoopSession::timerCallback()
{
    // The request flag covers the gap between asking the engine to record and the engine reporting
    // that it does; toggleRecording treats both states as recording.
    if (recordRequested && engine->recording.load())
        recordRequested = false;

    bool drained = false;
    DrumEngine::RecordedHit hits[hitsPerDrain];

    // Empties the queue in batches: 150 waiting hits arrive as 64, 64 and 22, and the short batch
    // ends the loop. The snapshot is published once afterwards rather than for each hit.
    for (;;)
    {
        const int n = engine->popRecordedHits (hits, hitsPerDrain);
        for (int i = 0; i < n; ++i)
            addRecordedHit (hits[i]);

        drained = drained || n > 0;

        if (n < hitsPerDrain)
            break;
    }

    if (drained)
    {
        publishRhythm();
        saveCountdown = saveDelayTicks;
        sendChangeMessage();
    }

    // Takes all steps gathered since the last tick and resets them in one atomic operation. Steps
    // that arrive while the host sets the tempo are discarded, not saved up. Rounding comes first,
    // so 99.6 with one step up becomes 101.
    const int steps = engine->tempoNudge.exchange (0);
    if (steps != 0 && rhythm.name.isNotEmpty() && ! isFollowingHostTempo())
        setTempo (std::round (rhythm.tempo) + steps);

    // Each change sets the countdown back to 30 ticks of 33 ms, so a run of quick edits leads to
    // one write about a second after the last.
    if (saveCountdown > 0 && --saveCountdown == 0)
        saveLoop();
}

void LoopSession::addRecordedHit (const DrumEngine::RecordedHit& hit)
{
    if (hit.part < 0 || hit.part >= LoopParts::count || ! isValidPad (hit.pad))
        return;

    auto& part = rhythm.padroes[(size_t) hit.part];
    constexpr double epsilon = 0.000001;

    const double grid = gridStepBeats (recordQuantize);
    const double length = (double) rhythm.compasso * part.compassos;
    double t = hit.beat;

    if (grid > 0.0)
        t = std::round (t / grid) * grid; // halves away from zero

    // A hit rounded up to the end of the part belongs to its start: in a part of 4 beats with a
    // grid of 0.25, a hit at 3.9 rounds to 4.0 and is stored at 0.
    if (t >= length - epsilon)
        t -= length;

    t = t < 0.0 ? 0.0 : std::min (std::max (length - epsilon, 0.0), t);

    // On a grid, only hits on the same step count as equal; without one, anything closer than 0.02
    // beat does. A hit at 2.015 with velocity 100 then merges into one at 2.0 with velocity 80,
    // which keeps its position and takes velocity 100.
    const double tolerance = grid > 0.0 ? epsilon : 0.02;
    auto existing = std::find_if (part.notas.begin(), part.notas.end(), [&] (const RhythmHit& h)
                                  { return h.pad == hit.pad && std::abs (h.t - t) < tolerance; });

    if (existing != part.notas.end())
        existing->v = std::max (existing->v, hit.velocity);
    else
        part.notas.push_back ({ t, hit.pad, hit.velocity });

    // A hit outside the pad group being played would be left out by the play filter, so recording
    // one widens the filter to all groups.
    const int group = groupOfPad (hit.pad);
    if ((rhythm.toca == Rhythm::tocaKit && group != PieceGroup::kit) || (rhythm.toca == Rhythm::tocaPercussion && group != PieceGroup::percussion))
        rhythm.toca = Rhythm::tocaAll;

    sortHits (part);
}

} // namespace groovana
