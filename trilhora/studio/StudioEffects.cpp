// The studio's side of the effects panel: opening it over the chosen sub-track, the preview
// (rendered from the sub-track's own file into a preview file it plays meanwhile), ending a
// preview, applying the chain as a new version, and cancelling.
#include "trilhora/studio/RecordStudio.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/studio/EffectsPanel.h"
#include "trilhora/studio/fx/EffectChain.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/Palette.h"

namespace tra
{

namespace
{
/** The panel's window: its title-bar close deletes the panel, which then cancels. */
class EffectsWindow : public juce::DialogWindow
{
public:
    explicit EffectsWindow (const juce::String& title) :
        juce::DialogWindow (title, Palette::background, false, false) {}

    void closeButtonPressed() override { exitModalState (0); }
};

// An empty id matches nothing, even a sub-track whose own id is empty. The pointer leads into
// track.subs, so use it before that list changes.
Sub* findSubById (Track& track, const juce::String& id)
{
    for (auto& sub : track.subs)
        if (id.isNotEmpty() && sub.id == id)
            return &sub;

    return nullptr;
}
} // namespace

void RecordStudio::openEffectsPanel()
{
    if (recording || ! checkEditable (true))
        return;

    auto* sub = currentSub();
    // Previews use the selection as it was when the panel opened; applyEffects reads the timeline
    // again.
    panelSelectionStart = timeline.getSelectionStart();
    panelSelectionEnd = juce::jmax (timeline.getSelectionEnd(), timeline.getSelectionStart());
    // A selection must be longer than 5 ms to count: 2.000 to 2.004 s is treated as none.
    // applyEffects uses the same limit.
    const bool selected = panelSelectionEnd > panelSelectionStart + 0.005;

    juce::Component::SafePointer<RecordStudio> safe (this);
    EffectsPanel::Callbacks callbacks;
    callbacks.preview = [safe] (const fx::Settings& settings, bool selectionOnly)
    {
        if (safe != nullptr)
            safe->previewEffects (settings, selectionOnly);
    };
    // Only pauses playback. The preview file stays in place, and the sub-track gets its own file
    // back in stopEffectsPreview.
    callbacks.stopPreview = [safe]
    {
        if (safe != nullptr)
            safe->getEngine().pause();
    };
    callbacks.apply = [safe] (const fx::Settings& settings, bool selectionOnly, const juce::String& summary)
    {
        if (safe != nullptr)
            safe->applyEffects (settings, selectionOnly, summary);
    };
    callbacks.cancel = [safe]
    {
        if (safe != nullptr)
            safe->cancelEffects();
    };

    auto* window = new EffectsWindow ("Efeitos / EQ - " + toUpperPortuguese (sub->name));
    window->setContentOwned (new EffectsPanel (fx::presetFor (track().instrument, sub->name), selected, std::move (callbacks)), true);
    window->setUsingNativeTitleBar (true);
    window->setResizable (true, false);
    window->setResizeLimits (900, 720, 2000, 1400);
    window->centreWithSize (EffectsPanel::nominalWidth, EffectsPanel::nominalHeight);
    showModalWindow (window);

    if (auto* panel = window->getContentComponent())
        panel->grabKeyboardFocus();
}

// While previewSourceFile is set, a preview is active: that field holds the sub-track's real path,
// previewSubId says whose it is, and sub->file names the temporary render in previewFile. Each new
// preview renders from the real file, so changed settings replace the earlier effects rather than
// pile up on them.
void RecordStudio::previewEffects (const fx::Settings& settings, bool selectionOnly)
{
    auto* sub = currentSub();

    if (sub == nullptr)
        return;

    auto& engine = getEngine();
    engine.pause();

    // A preview already running on another sub-track ends first: each gets its own file back.
    if (previewSourceFile.isNotEmpty() && previewSubId != sub->id)
        stopEffectsPreview();

    // Stored only for the first preview. On later ones sub->file already names a render, and
    // saving it here would lose the real path.
    if (previewSourceFile.isEmpty())
    {
        previewSourceFile = sub->file;
        previewSubId = sub->id;
    }

    const juce::File source (previewSourceFile);
    const auto destination = takeFolder().getNonexistentChildFile ("previa-efeitos", ".wav", true);
    // Both limits are -1.0 when the whole file is to be processed.
    const double from = selectionOnly ? panelSelectionStart : -1.0;
    const double to = selectionOnly ? panelSelectionEnd : -1.0;

    juce::MouseCursor::showWaitCursor();
    const auto result = effectsWriter ? effectsWriter (engine.getFormatManager(), source, settings, song.bpm, destination, from, to)
                                      : fx::applyToFile (engine.getFormatManager(), source, settings, song.bpm, destination, from, to);
    juce::MouseCursor::hideWaitCursor();

    if (result.isEmpty())
    {
        // If no earlier preview exists, the saved path is dropped because sub->file was never
        // changed. If one does, it remains active and its saved path is still needed to restore
        // the sub-track.
        if (previewFile.isEmpty())
        {
            previewSourceFile.clear();
            previewSubId.clear();
        }

        if (! (selectionOnly && refusedPastFileEnd ("Efeitos", source, from)))
            showMessageBox ("Efeitos", juce::String::fromUTF8 (u8"Não foi possível gerar a prévia."));

        return;
    }

    const auto previous = previewFile;
    previewFile = result;
    sub->file = result;
    // A selection preview starts one second early, but not below zero: a selection at 12.0 s plays
    // from 11.0, one at 0.4 s from 0.0.
    const double position = selectionOnly ? juce::jmax (0.0, panelSelectionStart - 1.0) : engine.getPosition();
    reloadMixAndSeek (position);

    // The replaced render is deleted only after the mix has been reloaded with the new one, and
    // not if both have the same path.
    if (previous.isNotEmpty() && previous != result)
        juce::File (previous).deleteFile();

    statusText = juce::String::fromUTF8 (u8"PRÉVIA com efeitos tocando (ainda não aplicado).");
    engine.play();
}

// Does nothing without an active preview, so other methods can call it freely. The order matters:
// the real path is restored, the mix reloaded, and only then is the temporary file deleted.
void RecordStudio::stopEffectsPreview()
{
    if (previewSourceFile.isEmpty())
        return;

    auto& engine = getEngine();
    engine.pause();

    // Found by id rather than through currentSub, since another sub-track may be chosen by now. If
    // it no longer exists, the rest of the clean-up still runs.
    if (auto* sub = findSubById (track(), previewSubId))
        sub->file = previewSourceFile;

    previewSourceFile.clear();
    previewSubId.clear();
    reloadMixAndSeek (engine.getPosition());

    if (previewFile.isNotEmpty())
    {
        juce::File (previewFile).deleteFile();
        previewFile.clear();
    }
}

// Ends the preview first, so the song given to the listener does not carry the path of a temporary
// file that will be deleted.
void RecordStudio::handSongOn()
{
    stopEffectsPreview();

    if (onSongChanged)
        onSongChanged (song);
}

bool RecordStudio::applyEffects (const fx::Settings& settings, bool selectionOnly, const juce::String& summary)
{
    // Runs before the checks, so even a refused apply ends the preview. From here on sub->file is
    // the real recording, which the render and the version entry both rely on.
    stopEffectsPreview();

    if (recording || ! checkEditable (true))
        return false;

    auto* sub = currentSub();
    auto& engine = getEngine();
    const double rate = engine.getSampleRate();
    // Worked out from the sample position, or zero when the engine has no sample rate yet.
    const double position = rate > 0.0 ? (double) engine.getPositionSamples() / rate : 0.0;
    engine.pause();

    const double selStart = timeline.getSelectionStart();
    const double selEnd = juce::jmax (timeline.getSelectionEnd(), selStart);
    // When the selection is 5 ms or shorter, the effects go over the whole sub-track even if
    // selectionOnly was asked for.
    const bool range = selectionOnly && selEnd > selStart + 0.005;

    juce::MouseCursor::showWaitCursor();
    const auto destination = nextTakeFileName (takeFolder(), toUpperPortuguese (sub->name));
    const double from = range ? selStart : -1.0;
    const double to = range ? selEnd : -1.0;
    const auto result = effectsWriter ? effectsWriter (engine.getFormatManager(), juce::File (sub->file), settings, song.bpm, destination, from, to)
                                      : fx::applyToFile (engine.getFormatManager(), juce::File (sub->file), settings, song.bpm, destination, from, to);
    juce::MouseCursor::hideWaitCursor();

    if (result.isEmpty())
    {
        // The past-the-end message replaces the general one, and is tried only when a range was
        // rendered.
        if (! (range && refusedPastFileEnd ("Efeitos", juce::File (sub->file), from)))
            showMessageBox ("Efeitos", juce::String::fromUTF8 (u8"Não foi possível aplicar os efeitos (espaço em disco?)."));

        return false;
    }

    // Takes the old path before the next line replaces it, as in applyEdit.
    addVersionEntry (currentItemId, sub->file, result, summary);
    sub->file = result;
    updateVersionsList();

    if (auto* list = currentVersions())
        selectVersionRow ((int) list->size() - 1);

    reloadMixAndSeek (position);
    statusText = summary + "  (Ctrl+Z desfaz)";
    refreshControls();

    handSongOn();

    return true;
}

// Restoring the sub-track's file is all there is to undo, because previews add no version entry.
void RecordStudio::cancelEffects()
{
    stopEffectsPreview();
    statusText = "Efeitos cancelados (nada mudou).";
}

} // namespace tra
