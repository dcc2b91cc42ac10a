/*
 * Keeps the playing state of the drum machine: the chosen kit and percussion category, each pad's
 * own sample and folder, and the names saved with a preset. Loading and decoding run as jobs on
 * kitThread, and their results return through callAsync to the message thread, where the members
 * are changed. A generation number discards outdated kit loads, and a ticket per pad discards
 * outdated sample decodes. rebuildKit then lays the pads' own samples over the loaded kit and
 * passes the result to the engine, while refreshStateCache stores the state as JSON for
 * getCachedState.
 */
#include "groovana/engine/Session.h"
#include "common/input/AudioReaders.h"

#include "groovana/engine/KitLoader.h"
#include "groovana/engine/MachineSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace groovana
{

namespace
{
juce::String noAudioMessage (const juce::String& name)
{
    return juce::String::fromUTF8 (u8"Nenhum áudio encontrado em \"") + name + "\".";
}

/** Cheap test on the message thread: an existing file whose extension a decoder knows. */
bool looksLikeAudioFile (const juce::String& path)
{
    if (! isAbsolutePathText (path))
        return false;

    const juce::File file (path);

    if (! file.existsAsFile())
        return false;

    juce::AudioFormatManager formats;
    common::registerAudioFormats (formats);
    // Only the extension is examined, not the contents. A damaged file with a known extension
    // passes here and is turned down later, when loadSampleLayer fails on the kit thread.
    return formats.findFormatForFileExtension (file.getFileExtension()) != nullptr;
}

/** The folder a pad's samples came from before a selection change. */
juce::String oldFolderOf (const KitSelection& old, int pad)
{
    switch (groupOfPad (pad))
    {
        case PieceGroup::kit:
            return old.kitFolder;
        case PieceGroup::percussion:
            return old.categoryFolder;
        case PieceGroup::effects:
            // A KitSelection carries no effects folder, so this one is asked for at the time of
            // the call.
            return effectsFolder().getFullPathName();
        default:
            return {};
    }
}
} // namespace

//==============================================================================
Session::Session (DrumEngine& e) :
    engine (e)
{
    rebuildKit(); // the engine starts with an empty kit
}

Session::~Session()
{
    // Must come before the members go away: callbacks already posted test this flag before they
    // touch the Session. The jobs hold their own copy of the pointer, so the flag outlives the
    // Session.
    alive->store (false); // results still on their way find the Session gone
    kitThread.removeQueuedJobs();
}

//==============================================================================
void Session::rescanFolders()
{
    kits = listKits();
    categories = listPercussionCategories();
}

KitSelection Session::resolveSelection (const juce::String& wantedKit, const juce::String& wantedCategory) const
{
    // Exact name match, else the first entry: wanting "Rock" from "Jazz" and "Pop" gives "Jazz".
    // An empty list gives an empty name and path. The lists come from the last rescanFolders,
    // which has to run first when folders may have changed.
    const auto pick = [] (const std::vector<FolderEntry>& list, const juce::String& wanted) -> FolderEntry
    {
        for (const auto& e : list)
            if (e.name == wanted)
                return e;

        return list.empty() ? FolderEntry() : list.front();
    };

    const auto kit = pick (kits, wantedKit);
    const auto category = pick (categories, wantedCategory);
    return { kit.name, kit.path, category.name, category.path };
}

void Session::loadSelection (const KitSelection& selection, int group)
{
    // Every request gets a new number. If request 5 is still loading when 6 is made, the result of
    // 5 finds generation at 6 and is dropped, whichever finishes first.
    ++generation;
    // Kept apart from current, which still describes the kit being heard until applyLoadResult
    // accepts the new one.
    pending = selection;
    loading = true;
    sendChangeMessage();

    const auto flag = alive;
    const auto requested = generation;

    kitThread.addJob ([this, flag, selection, requested, group]
                      {
        // Kit thread: touches only its copies and the file system.
        juce::String error;
        auto kit = loadKitForSelection (selection, error);

        juce::MessageManager::callAsync ([this, flag, kit = std::move (kit), error, selection, requested, group]() mutable
        {
            // The flag must be tested first, because generation is a member and may only be read
            // while the Session exists.
            if (! flag->load() || requested != generation)
                return; // the Session is gone, or a newer request was made meanwhile

            applyLoadResult (std::move (kit), error, selection, group);
        }); });
}

void Session::applyLoadResult (Kit::Ptr kit, const juce::String& error, const KitSelection& selection, int group)
{
    loading = false;

    // An error can accompany a usable kit, so it is reported without ending the method.
    if (error.isNotEmpty())
        postStatus (error);

    // Nothing was loaded: current, loadedKit and the pads' samples stay as they were, and
    // listeners only learn that loading has ended.
    if (kit == nullptr)
    {
        sendChangeMessage();
        return;
    }

    // The old folders are needed below to tell which pad settings belonged to the previous
    // selection.
    const auto old = current;
    current = selection;

    for (int p = 0; p < numPieces; ++p)
    {
        const auto oldFolder = oldFolderOf (old, p);

        // A folder inside the old kit moves along to the new one; a folder chosen elsewhere is
        // kept.
        if (sampleFolders[(size_t) p].isEmpty() || isWithinFolder (sampleFolders[(size_t) p], oldFolder))
            sampleFolders[(size_t) p] = pieceFolder (current, p).getFullPathName();

        // A custom sample is given up only if its pad belongs to the group being changed and the
        // file lies in the folder being left. A sample from elsewhere survives the change of kit.
        if (groupOfPad (p) == group && isWithinFolder (customSamplePaths[(size_t) p], oldFolder))
            dropCustomSample (p);
    }

    loadedKit = std::move (kit);
    rebuildKit();
    refreshStateCache();

    // A negative group skips the check for an empty group.
    if (group >= 0)
    {
        bool anyAudio = false;

        // Looks at currentKit, which rebuildKit has just made, so a pad's own sample counts as
        // audio even if the folder is empty.
        for (auto p : piecesInGroup (group))
            anyAudio = anyAudio || currentKit->hasLayers (p);

        if (! anyAudio)
            postStatus (noAudioMessage (group == PieceGroup::kit ? current.kitName : current.categoryName));
    }
}

void Session::selectKit (int index)
{
    if (index < 0 || index >= (int) kits.size())
        return;

    // Starting from pending joins quick choices: picking a category while a new kit is still
    // loading requests both, where current would bring the old kit back.
    auto selection = loading ? pending : current;
    selection.kitName = kits[(size_t) index].name;
    selection.kitFolder = kits[(size_t) index].path;
    loadSelection (selection, PieceGroup::kit);
}

void Session::selectPercussionCategory (int index)
{
    if (index < 0 || index >= (int) categories.size())
        return;

    auto selection = loading ? pending : current;
    selection.categoryName = categories[(size_t) index].name;
    selection.categoryFolder = categories[(size_t) index].path;
    loadSelection (selection, PieceGroup::percussion);
}

void Session::rescanAndReload()
{
    rescanFolders();
    loadSelection (resolveSelection (current.kitName, current.categoryName), groupReloadAll);
}

void Session::setAudioFolder (const juce::String& folder)
{
    setConfiguredAudioFolder (folder);
    prepareAudioFolder();

    // Has to run while current still names the old folders. Samples from the old kit or category
    // are given up; those from other places stay.
    for (int p = 0; p < numPieces; ++p)
        if (isWithinFolder (customSamplePaths[(size_t) p], current.kitFolder) || isWithinFolder (customSamplePaths[(size_t) p], current.categoryFolder))
            dropCustomSample (p);

    rescanFolders();
    // Kit and category are looked up by name in the new folder, so equally named ones stay
    // selected.
    loadSelection (resolveSelection (current.kitName, current.categoryName), groupReloadAll);
    // loadSelection does not refresh the cache itself. Since loading is now set, the snapshot
    // takes the names from pending.
    refreshStateCache();
}

//==============================================================================
void Session::setPadSampleFolder (int pad, const juce::String& folder)
{
    if (! isValidPad (pad))
        return;

    sampleFolders[(size_t) pad] = folder;
    refreshStateCache();
}

bool Session::setPadCustomSample (int pad, const juce::String& path, juce::String& error)
{
    if (! isValidPad (pad))
        return false;

    if (! looksLikeAudioFile (path))
    {
        error = cannotOpenAudioMessage (path);
        return false;
    }

    // The newest ticket owns the pad, so a slower decode of an earlier choice cannot replace this
    // one.
    const auto ticket = ++nextTicket;
    customTickets[(size_t) pad] = ticket;
    customPending[(size_t) pad] = true;
    // Stored before decoding so that the cached state already holds the choice. The engine goes on
    // playing the previous layer until the result arrives.
    customSamplePaths[(size_t) pad] = path;
    refreshStateCache();

    requestCustomSamples ({ CustomRequest { pad, path, ticket, false } }, true);
    return true;
}

void Session::clearPadCustomSample (int pad)
{
    if (! isValidPad (pad))
        return;

    dropCustomSample (pad);
    rebuildKit();
    refreshStateCache();
}

// Changes only the bookkeeping: the engine keeps the old layer until the next rebuildKit, which
// has to follow, directly or through a kit load.
void Session::dropCustomSample (int pad)
{
    customLayers[(size_t) pad] = nullptr;
    customSamplePaths[(size_t) pad].clear();
    customPending[(size_t) pad] = false;
    customTickets[(size_t) pad] = ++nextTicket; // a decode still under way is ignored
}

void Session::requestCustomSamples (std::vector<CustomRequest> requests, bool reportFailures)
{
    if (requests.empty())
        return;

    const auto flag = alive;

    kitThread.addJob ([this, flag, requests, reportFailures]
                      {
        // Kit thread: decode every requested file.
        std::vector<SampleLayerPtr> layers;
        juce::StringArray errors;

        for (const auto& r : requests)
        {
            juce::String error;
            layers.push_back (loadSampleLayer (r.path, error));
            // Added even when empty, so that requests, layers and errors keep the same indices.
            errors.add (error);
        }

        juce::MessageManager::callAsync ([this, flag, requests, layers, errors, reportFailures]
        {
            // No generation test here: each pad's ticket decides in applyCustomSamples, so one
            // outdated request does not discard the others.
            if (flag->load())
                applyCustomSamples (requests, layers, errors, reportFailures);
        }); });
}

void Session::applyCustomSamples (const std::vector<CustomRequest>& requests, const std::vector<SampleLayerPtr>& layers, const juce::StringArray& errors, bool reportFailures)
{
    bool changed = false;

    for (size_t i = 0; i < requests.size(); ++i)
    {
        const auto& r = requests[i];
        const auto p = (size_t) r.pad;

        // If the pad was cleared after ticket 7 was issued, it now holds a higher number and
        // result 7 is ignored.
        if (customTickets[p] != r.ticket)
            continue; // replaced or cleared meanwhile

        customPending[p] = false;
        changed = true;

        if (layers[i] != nullptr)
        {
            customLayers[p] = layers[i];
            customSamplePaths[p] = r.path;
            continue;
        }

        // Could not be decoded: the pad keeps the kit's sound.
        customLayers[p] = nullptr;
        customSamplePaths[p].clear();

        // The folder was derived from a file that turned out unreadable, so it returns to the
        // kit's own folder. A folder given explicitly is left alone.
        if (r.folderFromFile)
            sampleFolders[p] = pieceFolder (current, r.pad).getFullPathName();

        if (reportFailures)
            postStatus (errors[(int) i]);
    }

    // When every result was outdated there is nothing to rebuild or announce.
    if (changed)
    {
        rebuildKit();
        refreshStateCache();
    }
}

juce::String Session::padSampleFile (int pad) const
{
    if (! isValidPad (pad))
        return {};

    if (customSamplePaths[(size_t) pad].isNotEmpty())
        return customSamplePaths[(size_t) pad];

    // With several layers no single file stands for the pad, so the answer is empty.
    if (loadedKit != nullptr && loadedKit->piece (pad).layers.size() == 1)
        return loadedKit->piece (pad).layers.front()->path;

    return {};
}

juce::String Session::getPadSampleFolder (int pad) const
{
    return isValidPad (pad) ? sampleFolders[(size_t) pad] : juce::String();
}

juce::String Session::getPadCustomSamplePath (int pad) const
{
    return isValidPad (pad) ? customSamplePaths[(size_t) pad] : juce::String();
}

bool Session::hasPadCustomLayer (int pad) const
{
    // False while the first sample of a pad is still being decoded, although
    // getPadCustomSamplePath already returns its path.
    return isValidPad (pad) && customLayers[(size_t) pad] != nullptr;
}

//==============================================================================
void Session::setSection (int newSection)
{
    section = newSection;
    engine.section.store (newSection);
    refreshStateCache();
}

void Session::setPresetName (const juce::String& name)
{
    presetName = name;
    refreshStateCache();
}

void Session::setRhythmName (const juce::String& name)
{
    // Without this, setting an unchanged name would still rebuild the cache and fire
    // onStateChanged.
    if (name == rhythmName)
        return;

    rhythmName = name;
    refreshStateCache();
}

void Session::applyState (const PresetState& state, bool reload)
{
    presetName = state.presetName;
    section = state.section;
    engine.section.store (state.section);
    engine.masterDb.store (state.masterDb);
    // Set before the callback, so that a setRhythmName call made from it with the same name
    // returns early, before the rest of the state is applied.
    rhythmName = state.ritmo;

    if (onRhythmApplied != nullptr)
        onRhythmApplied (state.ritmo);

    // Without reload the kit and category names in the state are not used, and the current
    // selection stays.
    KitSelection selection = current;

    if (reload)
    {
        rescanFolders();
        selection = resolveSelection (state.kit, state.categoria);
    }

    std::vector<CustomRequest> requests;

    for (int p = 0; p < numPieces; ++p)
    {
        const auto& s = state.pads[(size_t) p];
        auto& channel = engine.pads[(size_t) p];
        channel.note.store (s.note);
        channel.chokeNote.store (s.chokeNote);
        channel.volumeDb.store (s.volumeDb);
        channel.pan.store (s.pan);
        channel.pitch.store (s.pitch);
        channel.decay.store (s.decay);
        channel.dynamics.store (s.dynamics);
        channel.mute.store (s.mute);
        channel.solo.store (s.solo);

        // Invalidates decodes requested for the previous state, even if this state gives the pad
        // no sample.
        dropCustomSample (p);
        auto& folder = sampleFolders[(size_t) p];
        folder.clear();

        if (isAbsolutePathText (s.sampleFolder) && juce::File (s.sampleFolder).isDirectory())
            folder = juce::File (s.sampleFolder).getFullPathName();

        // The file is only checked here; it is decoded on the kit thread.
        if (isAbsolutePathText (s.customSample) && juce::File (s.customSample).existsAsFile())
        {
            const juce::File file (s.customSample);
            CustomRequest r { p, file.getFullPathName(), ++nextTicket, false };
            customTickets[(size_t) p] = r.ticket;
            customPending[(size_t) p] = true;
            customSamplePaths[(size_t) p] = r.path;

            if (folder.isEmpty())
            {
                // With "/x/snare.wav" and no usable sample folder, the pad's folder becomes "/x".
                // The mark lets applyCustomSamples undo this if the file cannot be decoded.
                folder = file.getParentDirectory().getFullPathName();
                r.folderFromFile = true;
            }

            requests.push_back (r);
        }

        // Last choice, after the saved folder and the sample's own folder.
        if (folder.isEmpty())
            folder = pieceFolder (selection, p).getFullPathName();
    }

    // Queued before the kit load, so the pads' own sounds are ready first.
    requestCustomSamples (std::move (requests), false);

    if (reload)
        loadSelection (selection, groupReloadAll);

    // Removes the previous state's custom sounds from the engine at once; the loaded kit plays
    // until the new results arrive.
    rebuildKit();
    refreshStateCache();
}

PresetState Session::snapshotState() const
{
    PresetState s;
    s.presetName = presetName;
    s.ritmo = rhythmName;
    s.section = section;
    s.masterDb = engine.masterDb.load();

    // While a load is under way the requested names are saved, so a state stored at that moment
    // does not fall back to the old kit.
    const auto& names = loading ? pending : current;
    s.kit = names.kitName;
    s.categoria = names.categoryName;

    for (int p = 0; p < numPieces; ++p)
    {
        auto& pad = s.pads[(size_t) p];
        const auto& channel = engine.pads[(size_t) p];
        pad.note = channel.note.load();
        pad.chokeNote = channel.chokeNote.load();
        pad.volumeDb = channel.volumeDb.load();
        pad.pan = channel.pan.load();
        pad.pitch = channel.pitch.load();
        pad.decay = channel.decay.load();
        pad.dynamics = channel.dynamics.load();
        pad.mute = channel.mute.load();
        pad.solo = channel.solo.load();

        // A sample still being decoded is part of the state already.
        if (customLayers[(size_t) p] != nullptr || customPending[(size_t) p])
            pad.customSample = customSamplePaths[(size_t) p];

        pad.sampleFolder = sampleFolders[(size_t) p];
    }

    return s;
}

void Session::refreshStateCache()
{
    // Built before taking the lock, so a thread in getCachedState waits only for the assignment.
    // The lock guards cachedState alone, not the members that snapshotState reads.
    const auto text = presetToJson (snapshotState());

    {
        const juce::ScopedLock sl (stateLock);
        cachedState = text;
    }

    if (onStateChanged != nullptr)
        onStateChanged();

    sendChangeMessage();
}

juce::String Session::getCachedState() const
{
    const juce::ScopedLock sl (stateLock);
    return cachedState;
}

void Session::rebuildKit()
{
    if (loadedKit == nullptr)
        loadedKit = Kit::makeEmpty();

    // Works on a copy: loadedKit keeps the kit's own layers, so clearing a custom sample brings
    // them back without reading files again.
    Kit::Ptr kit (new Kit (*loadedKit));

    for (int p = 0; p < numPieces; ++p)
    {
        const auto& layer = customLayers[(size_t) p];

        if (layer == nullptr)
            continue;

        auto& piece = kit->piece (p);
        // Replaces all velocity layers of the piece with one, which loadSampleLayer has set to
        // answer velocities 1..127.
        piece.layers = { layer };
        // Kit pieces keep their piece name, while percussion and effects pads are labelled after
        // the sample file.
        piece.label = groupOfPad (p) == PieceGroup::kit ? pieceDisplayName (p) : sampleDisplayName (customSamplePaths[(size_t) p]);
    }

    currentKit = kit;
    engine.setKit (kit);
    sendChangeMessage();
}

void Session::postStatus (const juce::String& message)
{
    if (onStatusMessage != nullptr && message.isNotEmpty())
        onStatusMessage (message);
}

} // namespace groovana
