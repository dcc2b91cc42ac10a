#pragma once

// The drum machine's message-thread model of what is loaded: the drum kit, the percussion
// category and the effects, each pad's sample folder and custom sample, the preset and rhythm
// names, the section shown. It scans the audio folder, loads kits and decodes custom samples on
// its own kit thread ("Groovana: kits"), builds the immutable Kit the engine plays, hands it to
// the engine and keeps the state text the host asks for.
// Includes: juce_core, juce_events, our engine records. Threads: every member function on the
// message thread, except getCachedState (any thread).

#include "groovana/engine/AudioFolder.h"
#include "groovana/engine/DrumEngine.h"
#include "groovana/engine/Kit.h"
#include "groovana/engine/KitThread.h"
#include "groovana/engine/PresetState.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace groovana
{

class Session : public juce::ChangeBroadcaster
{
public:
    static constexpr int groupReloadAll = -1;

    explicit Session (DrumEngine& engine);
    ~Session() override;

    /** Called by applyState with the state's rhythm name. */
    std::function<void (const juce::String&)> onRhythmApplied;
    /** Load errors and "no audio" messages, for the editor's warning box. */
    std::function<void (const juce::String&)> onStatusMessage;
    /** After every rebuild of the cached state text. */
    std::function<void()> onStateChanged;

    //==============================================================================
    void rescanFolders();
    KitSelection resolveSelection (const juce::String& wantedKit, const juce::String& wantedCategory) const;

    /** Starts a background load; group 0 a kit was chosen, 1 a category, -1 reload of everything. */
    void loadSelection (const KitSelection& selection, int group);

    void selectKit (int index);
    void selectPercussionCategory (int index);
    void rescanAndReload();
    void setAudioFolder (const juce::String& folder);

    //==============================================================================
    void setPadSampleFolder (int pad, const juce::String& folder);

    /** Accepts an audio file as the pad's own sound: false (with the message in error) when it is
        not an audio file that can be opened. The decoding happens on the kit thread; the pad plays
        the new sound once it is ready (a file that then fails to decode is reported through
        onStatusMessage and dropped). */
    bool setPadCustomSample (int pad, const juce::String& path, juce::String& error);
    void clearPadCustomSample (int pad);

    /** The custom sample's path, else the path of the kit's single layer for the pad, else empty. */
    juce::String padSampleFile (int pad) const;

    void setSection (int newSection);
    void setPresetName (const juce::String& name);
    void setRhythmName (const juce::String& name);

    /** Applies a whole state. Samples named by the state are decoded on the kit thread. */
    void applyState (const PresetState& state, bool reload);
    PresetState snapshotState() const;
    void refreshStateCache();
    juce::String getCachedState() const; // any thread

    /** Builds currentKit from loadedKit and the custom samples and hands it to the engine. */
    void rebuildKit();

    //==============================================================================
    const std::vector<FolderEntry>& getKits() const noexcept { return kits; }
    const std::vector<FolderEntry>& getCategories() const noexcept { return categories; }
    const KitSelection& getCurrentSelection() const noexcept { return current; }
    const KitSelection& getPendingSelection() const noexcept { return pending; }
    bool isLoading() const noexcept { return loading; }
    int getGeneration() const noexcept { return generation; }
    Kit::Ptr getCurrentKit() const noexcept { return currentKit; }
    Kit::Ptr getLoadedKit() const noexcept { return loadedKit; }
    juce::String getPadSampleFolder (int pad) const;
    juce::String getPadCustomSamplePath (int pad) const;
    bool hasPadCustomLayer (int pad) const;
    const juce::String& getPresetName() const noexcept { return presetName; }
    const juce::String& getRhythmName() const noexcept { return rhythmName; }
    int getSection() const noexcept { return section; }

    /** True while the kit thread has work queued or running (loads and sample decoding). */
    bool isKitThreadBusy() const { return ! kitThread.isIdle(); }

private:
    struct LoadResult;
    struct CustomRequest
    {
        int pad = 0;
        juce::String path;
        int ticket = 0;
        bool folderFromFile = false; // the pad's sample folder was taken from this file
    };

    void applyLoadResult (Kit::Ptr kit, const juce::String& error, const KitSelection& selection, int group);
    void requestCustomSamples (std::vector<CustomRequest> requests, bool reportFailures);
    void applyCustomSamples (const std::vector<CustomRequest>& requests, const std::vector<SampleLayerPtr>& layers, const juce::StringArray& errors, bool reportFailures);
    void dropCustomSample (int pad);
    void postStatus (const juce::String& message);

    DrumEngine& engine;

    std::vector<FolderEntry> kits, categories;
    KitSelection current, pending;
    Kit::Ptr loadedKit, currentKit;
    bool loading = false;
    int generation = 0;

    std::array<SampleLayerPtr, numPieces> customLayers;
    std::array<juce::String, numPieces> customSamplePaths; // also set while the file is being decoded
    std::array<int, numPieces> customTickets {};           // newest custom-sample request per pad
    std::array<bool, numPieces> customPending {};
    std::array<juce::String, numPieces> sampleFolders;
    int nextTicket = 0;

    juce::String presetName, rhythmName;
    int section = PieceGroup::kit;

    juce::CriticalSection stateLock;
    juce::String cachedState; // guarded by stateLock

    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    KitThread kitThread; // last: stopped first when the Session goes away

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Session)
};

} // namespace groovana
