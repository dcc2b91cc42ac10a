#pragma once

// The message-thread owner of the loop the drum machine plays: the loop library on disk (one folder
// per style below "Loops" of the audio folder), loading a loop by id or name, publishing immutable
// RhythmData snapshots to the drum engine, collecting the hits the engine records from the pads,
// the engine's tempo-button steps, the edits of the loop in use with a one-part undo, creating,
// renaming and deleting loops (deleted loops go to the desktop's trash), and the automatic save
// about one second after the last edit.
// Includes: juce_core, juce_events (timer, change broadcasts), our engine and rhythm records, the
// trash layer of common/platform.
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

/** The category's folder inside "Loops" (and a loop file in it). The names are taken as one
    path element each: a leading "~" names a file, never the home folder. */
juce::File loopCategoryFolder (const juce::String& category);
juce::File loopFileIn (const juce::String& category, const juce::String& name);
juce::File loopFolderIn (const juce::String& category, const juce::String& name); // a MIDI-loop folder

/** True when the text can name a category or loop folder below "Loops": not empty, not "." or
    "..", and without a path separator or a drive colon. Names coming from callers are checked. */
bool isSafeLoopPathName (const juce::String& name);

/** The name a loop gets from the user's text: trimmed, illegal file-name characters removed. */
juce::String legalLoopName (const juce::String& typed);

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
    // Editing the loop in use (editor, beat grid, phone remote). Each edit "marks changed":
    // publishes a new snapshot, arms the save about a second later and broadcasts. Indexes of
    // pads and parts outside their ranges, and edits the kind of loop does not allow, do nothing.
    void setTempo (double bpm);
    void setBeatsPerBar (int beats);
    void setMetronome (bool on);
    void setMetronomeLevel (float dB);
    void setPlayFilter (int toca);
    void setPadVolume (int pad, float dB);
    void setChannel (int channel);
    void setFillWaitsForBar (bool waits);
    void setPartNote (int part, int note);
    void selectPart (int part);
    void setPartBars (int part, int bars);
    void setPartHits (int part, std::vector<RhythmHit> hits);
    void clearPart (int part);
    void undoLastChange();
    bool canUndo() const noexcept { return undoPart >= 0; }

    /** Starts recording into the selected part (one bar of count-in), or stops it. */
    void toggleRecording();

    void markChanged();
    void saveLoop();

    /** Reads the loop in use again from disk; unsaved edits are dropped. */
    void reloadCurrentLoop();

    //==============================================================================
    // The library. Texts returned are shown to the user; empty means success.
    bool createLoop (const juce::String& category, const juce::String& name, bool externo = false);
    juce::String renameCurrentLoop (const juce::String& category, const juce::String& name);

    /** Moves the loop in use to the desktop's trash and loads the next one of its category. */
    bool deleteCurrentLoop();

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
    void keepUndoCopy (int part);
    bool isDrumLoop() const noexcept { return ! rhythm.isMidiFolder && ! rhythm.externo; }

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
