#pragma once

// The message-thread owner of the loop the drum machine plays: the loop library on disk (one folder
// per style below "Loops" of the audio folder), loading a loop by id or name, publishing immutable
// RhythmData snapshots to the drum engine, collecting the hits the engine records from the pads,
// the engine's tempo-button steps, and the automatic save about one second after the last edit.
// Includes: juce_core, juce_events (timer, change broadcasts), our engine and rhythm records.
// Threads: message thread only; the audio thread sees only the engine's rhythm slot and atomics.

#include "groovana/engine/DrumEngine.h"
#include "groovana/rhythm/Rhythm.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace groovana
{

/** One loop of the library: a ".ritmo" file or a MIDI-loop folder directly in a category folder. */
struct LoopEntry
{
    juce::String id; // "<category>/<file name with .ritmo>" or "<category>/<folder name>"
    juce::String category;
    juce::String name; // file name without extension, or the folder's name
    bool isMidiFolder = false;
    bool externo = false; // external-instrument loop (".ritmo" files only)
};

/** The seven fixed categories, in the order offered to the user. */
juce::StringArray fixedLoopCategories();

/** Creates the fixed category folders inside "Loops" of the audio folder; errors are ignored. */
void ensureCategoryFolders();

/** The fixed categories, then the other visible folders of "Loops" in natural order. */
juce::StringArray listLoopCategories();

/** The whole library, category by category, loops in natural name order. Reads the disk each time. */
std::vector<LoopEntry> scanLoopLibrary();

juce::File loopCategoryFolder (const juce::String& category);
juce::File loopFileIn (const juce::String& category, const juce::String& name);

/** The loop identifier of a record: empty without a name, else "<category>/<name>" followed by
    ".ritmo" unless the loop is a MIDI-loop folder. */
juce::String loopIdOf (const Rhythm& rhythm);

class LoopSession : public juce::ChangeBroadcaster, public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 33;
    static constexpr int saveDelayTicks = 30;
    static constexpr int hitsPerDrain = 64;

    /** Called with the loop id after every load. */
    std::function<void (const juce::String&)> onLoopChanged;

    explicit LoopSession (DrumEngine* engine);
    ~LoopSession() override;

    /** Loads a loop by id, else by bare name (".ritmo" loops only), else the library's first loop. */
    void loadLoop (const juce::String& idOrName);

    /** Hands the loop to the engine: tempo and metronome atomics, then a new snapshot. */
    void publishRhythm();

    bool isFollowingHostTempo() const;

    juce::String loopFilePath() const { return loopIdOf (rhythm); }
    juce::File currentLoopPath() const;

    //==============================================================================
    // Edits that the timer itself needs; every edit publishes, arms the save and broadcasts.
    void setTempo (double bpm);
    void markChanged();
    void saveLoop();

    //==============================================================================
    const Rhythm& getRhythm() const noexcept { return rhythm; }
    int getSelectedPart() const noexcept { return selectedPart; }
    void setSelectedPartIndex (int part) noexcept { selectedPart = juce::jlimit (0, LoopParts::count - 1, part); }
    int getRecordQuantize() const noexcept { return recordQuantize; }
    void setRecordQuantize (int choice) noexcept { recordQuantize = choice; }
    int getSaveCountdown() const noexcept { return saveCountdown; }
    bool isRecordRequested() const noexcept { return recordRequested; }

    /** Every 33 ms: recording state, recorded hits, tempo steps, the automatic save. */
    void timerCallback() override;

private:
    void addRecordedHit (const DrumEngine::RecordedHit& hit);

    DrumEngine* engine;
    Rhythm rhythm;
    int selectedPart = 0;
    int recordQuantize = 2;
    int undoBars = 1;
    std::vector<RhythmHit> undoHits;
    int undoNote = -1;
    int undoPart = -1;
    bool recordRequested = false;
    int saveCountdown = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopSession)
};

} // namespace groovana
