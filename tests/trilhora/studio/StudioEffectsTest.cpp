// The effects panel and the studio's preview, apply and cancel: the panel's controls and keys,
// a preview that always renders from the sub-track's own file and goes when it ends (on its own
// sub-track, even after another is chosen), applying as a version, failures, and a snapshot.
#include "StudioTestSupport.h"

#include "trilhora/studio/EffectsPanel.h"
#include "trilhora/studio/fx/EffectChain.h"

namespace tra::test
{

namespace
{
// Counts what a panel asks of its owner and keeps the last arguments. The lambdas made by
// callbacks() hold a pointer to this object, so it must be declared before the panel: a panel can
// still cancel while it is being destroyed.
struct Calls
{
    int previews = 0, stops = 0, applies = 0, cancels = 0;
    bool lastSelectionOnly = false;
    juce::String lastSummary;
    fx::Settings lastSettings;

    EffectsPanel::Callbacks callbacks()
    {
        EffectsPanel::Callbacks c;
        c.preview = [this] (const fx::Settings& s, bool selectionOnly)
        {
            ++previews;
            lastSettings = s;
            lastSelectionOnly = selectionOnly;
        };
        c.stopPreview = [this]
        { ++stops; };
        c.apply = [this] (const fx::Settings& s, bool selectionOnly, const juce::String& summary)
        {
            ++applies;
            lastSettings = s;
            lastSelectionOnly = selectionOnly;
            lastSummary = summary;
        };
        c.cancel = [this]
        { ++cancels; };
        return c;
    }
};

// Looks through the desktop's windows for a dialog whose name starts with the effects title; the
// sub-track's name after the dash is not compared. Null means that no such window is up, and the
// tests poll for that after closing one.
juce::DialogWindow* findEffectsWindow()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (w->getName().startsWith ("Efeitos / EQ - "))
                return w;

    return nullptr;
}

/** A writer that notes the source of every render and then renders for real. */
struct RecordingWriter
{
    // The function points back to this object, so sources can be read and fail can be changed
    // after the studio has been given the writer.
    RecordStudio::EffectsWriter writer()
    {
        return [this] (juce::AudioFormatManager& formats, const juce::File& source, const fx::Settings& settings, double bpm, const juce::File& destination, double from, double to)
        {
            sources.add (source.getFullPathName());
            // An empty string stands for a render that was not written; the source has been noted
            // by then, so a failed render shows in the list too.
            return fail ? juce::String() : fx::applyToFile (formats, source, settings, bpm, destination, from, to);
        };
    }

    juce::StringArray sources;
    bool fail = false;
};
} // namespace

TEST (StudioEffectsPanel, ControlsAndKeys)
{
    ScopedLookAndFeel lookAndFeel;
    Calls calls;
    EffectsPanel panel ("Voz principal", false, calls.callbacks());

    EXPECT_EQ (panel.getPresetBox().getText(), "Voz principal");
    EXPECT_DOUBLE_EQ (panel.getSlider (EffectsPanel::lowCutHz).getValue(), 90.0);
    EXPECT_TRUE (panel.getSwitch (EffectsPanel::delaySection).getToggleState());
    EXPECT_EQ (panel.getDelayDivisionBox().getSelectedId(), 2);
    // The false given to the constructor says that there is no selection, so the second choice is
    // greyed out and the first one holds.
    EXPECT_FALSE (panel.getApplyToBox().isItemEnabled (2));
    EXPECT_EQ (panel.getApplyToBox().getSelectedId(), 1);
    // A JUCE slider whose middle is set to a value gets the skew log(0.5) / log(p), p being that
    // value's share of the range. Here p is 2/9, which gives about 0.461; a middle of 3 on a range
    // from 1 to 10 has this share, (3 - 1) / (10 - 1).
    EXPECT_NEAR (panel.getSlider (EffectsPanel::compRatio).getSkewFactor(), std::log (0.5) / std::log (2.0 / 9.0), 1e-9);

    // The synchronous notification makes the panel react inside setValue, so the next line can
    // read the result without running the message loop. One value that differs from the preset is
    // enough to turn its name into the custom text.
    panel.getSlider (EffectsPanel::compMakeup).setValue (6.0, juce::sendNotificationSync);
    EXPECT_EQ (panel.getPresetBox().getText(), "(personalizado)");
    EXPECT_FLOAT_EQ (panel.getSettings().compMakeupDb, 6.0f);

    // Gives one band a gain first, so that at least this zero is known to come from zeroEq and not
    // from the preset.
    panel.getSlider (EffectsPanel::eqHigh).setValue (5.0, juce::sendNotificationSync);
    panel.zeroEq();
    const auto zeroed = panel.getSettings();
    EXPECT_EQ (zeroed.eqLowDb, 0.0f);
    EXPECT_EQ (zeroed.eqLowMidDb, 0.0f);
    EXPECT_EQ (zeroed.eqHighMidDb, 0.0f);
    EXPECT_EQ (zeroed.eqHighDb, 0.0f);
    EXPECT_FLOAT_EQ (zeroed.eqLowMidHz, 300.0f);

    panel.getPresetBox().setSelectedId (9, juce::sendNotificationSync); // Baixo
    EXPECT_DOUBLE_EQ (panel.getSlider (EffectsPanel::lowCutHz).getValue(), 35.0);
    EXPECT_EQ (panel.getPresetBox().getText(), "Baixo");

    // Space is a toggle: the first press previews with the values the controls hold now (35 Hz
    // from the preset just chosen), the second stops. The stop has its own counter, so a second
    // preview would not pass for it.
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    EXPECT_TRUE (panel.keyPressed (space));
    EXPECT_EQ (calls.previews, 1);
    EXPECT_FLOAT_EQ (calls.lastSettings.lowCutHz, 35.0f);
    EXPECT_TRUE (panel.keyPressed (space));
    EXPECT_EQ (calls.stops, 1);
    EXPECT_FALSE (panel.isPreviewing());

    // Escape cancels, and that settles the panel's outcome: the apply and the cancel that follow
    // must not reach the owner, or it would be told twice about the same panel.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    panel.applyClicked();
    panel.cancelClicked();
    EXPECT_EQ (calls.cancels, 1);
    EXPECT_EQ (calls.applies, 0);

    // A panel that goes without "Aplicar" or "Cancelar" (its window closed) cancels once.
    {
        Calls closed;
        {
            // Destroyed at the end of the inner block with a preview still running, while closed
            // lives on to be read. The one cancel therefore has to come from the panel's
            // destruction.
            EffectsPanel gone ("Baixo", false, closed.callbacks());
            gone.previewClicked();
        }
        EXPECT_EQ (closed.cancels, 1);
        EXPECT_EQ (closed.applies, 0);
    }

    // An unknown preset name opens on the first preset.
    EffectsPanel other ("nada disso", true, {});
    EXPECT_EQ (other.getPresetBox().getSelectedId(), 1);
    EXPECT_TRUE (other.getApplyToBox().isItemEnabled (2));
}

TEST (StudioEffects, ApplyingOnASelectionThroughThePanelAddsAVersion)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto original = subFile (studio.getSong(), 0, 0);
    studio.setSelection (1.0, 2.0);

    studio.openEffectsPanel();
    auto* window = findEffectsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Efeitos / EQ - VOZ 1");
    EXPECT_EQ (window->getWidth(), 1000);
    EXPECT_EQ (window->getHeight(), 760);
    auto* panel = dynamic_cast<EffectsPanel*> (window->getContentComponent());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getPresetBox().getText(), utf8 (u8"Sem efeito (só limpar)"));

    panel->getPresetBox().setSelectedId (4, juce::sendNotificationSync); // Voz principal
    panel->getApplyToBox().setSelectedId (2, juce::sendNotificationSync);
    // triggerClick posts the click, so nothing has been applied when it returns. The render and
    // the closing of the window happen while pumpUntil runs the message loop.
    panel->getApplyButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([]
                            { return findEffectsWindow() == nullptr; }));

    ASSERT_NE (studio.currentVersions(), nullptr);
    // The first effect adds two entries at once: the file as it was, so that undo has somewhere to
    // go, and the result.
    ASSERT_EQ (studio.currentVersions()->size(), 2u);
    EXPECT_EQ ((*studio.currentVersions())[0].label, "Original (antes de editar)");
    EXPECT_EQ ((*studio.currentVersions())[1].label, "Efeitos: Voz principal (no trecho selecionado)");
    const juce::File result (subFile (studio.getSong(), 0, 0));
    EXPECT_EQ (soxi ("-b", result), "24");
    // soxi -s prints the length in samples. The result is the whole sub-track with one second of
    // it changed, not a file of the selection alone, and no tail is added.
    EXPECT_EQ (soxi ("-s", result), soxi ("-s", juce::File (original)));
    EXPECT_EQ (studio.getStatusText(), "Efeitos: Voz principal (no trecho selecionado)  (Ctrl+Z desfaz)");
    EXPECT_EQ (subFile (rig.changes.back(), 0, 0), result.getFullPathName());

    studio.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), original);
}

TEST (StudioEffects, PreviewsRenderFromTheOwnFileAndCancelLeavesNothing)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto original = subFile (studio.getSong(), 0, 0);
    RecordingWriter writer;
    studio.setEffectsWriter (writer.writer());

    studio.previewEffects (fx::presetSettings ("Baixo"), false);
    // While a preview stands, the song itself names the preview's file, which is why cancelling
    // has to put the old path back and not merely stop the sound.
    const juce::File first (subFile (studio.getSong(), 0, 0));
    EXPECT_EQ (first.getFileName(), "previa-efeitos.wav");
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), first.getFullPathName());
    EXPECT_TRUE (rig.engine.isPlaying());
    EXPECT_EQ (studio.getStatusText(), utf8 (u8"PRÉVIA com efeitos tocando (ainda não aplicado)."));

    studio.previewEffects (fx::presetSettings ("Voz principal"), false);
    const juce::File second (subFile (studio.getSong(), 0, 0));
    EXPECT_NE (second, first);
    EXPECT_FALSE (first.exists());
    // Both renders read the sub-track's own file. Reading what the song names at that moment would
    // put the second preset on top of the first.
    EXPECT_EQ (writer.sources, (juce::StringArray { original, original }));

    studio.cancelEffects();
    EXPECT_EQ (studio.getStatusText(), "Efeitos cancelados (nada mudou).");
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), original);
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), original);
    EXPECT_FALSE (second.exists());
    // A preview is no edit: had it entered the version list, undo could lead to a file that is
    // gone.
    EXPECT_EQ (studio.currentVersions(), nullptr);
    EXPECT_FALSE (rig.engine.isPlaying());

    // Failures: a preview and an apply that cannot be written change nothing.
    writer.fail = true;
    // The flag is read at render time, so the writer that the studio already holds fails from here
    // on.
    studio.previewEffects (fx::presetSettings ("Baixo"), false);
    auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Efeitos");
    EXPECT_EQ (alert.message, utf8 (u8"Não foi possível gerar a prévia."));
    closeAllAlerts();
    EXPECT_FALSE (studio.isPreviewingEffects());
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), original);

    EXPECT_FALSE (studio.applyEffects (fx::presetSettings ("Baixo"), false, "Efeitos: Baixo"));
    alert = waitForAlert();
    EXPECT_EQ (alert.message, utf8 (u8"Não foi possível aplicar os efeitos (espaço em disco?)."));
    closeAllAlerts();
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), original);
    EXPECT_EQ (studio.currentVersions(), nullptr);
}

// Effects over a selection that starts past the end of the sub-track's file are refused with
// that reason, in the preview and when applied, and nothing changes.
TEST (StudioEffects, ASelectionPastTheFilesEndIsRefusedWithItsReason)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0); // sub-tracks of 8 s
    const auto original = subFile (studio.getSong(), 0, 0);
    studio.setSelection (9.0, 9.5);
    const auto said = utf8 (u8"A seleção começa depois do fim da gravação desta sub-faixa: nada para editar.");

    // The window stays open through the refused preview and is then closed, which cancels. The
    // apply afterwards is called on the studio itself.
    studio.openEffectsPanel();
    auto* window = findEffectsWindow();
    ASSERT_NE (window, nullptr);
    studio.previewEffects (fx::presetSettings ("Baixo"), true);
    auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Efeitos");
    EXPECT_EQ (alert.message, said);
    closeAllAlerts();
    EXPECT_FALSE (studio.isPreviewingEffects());
    window->closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([]
                            { return findEffectsWindow() == nullptr; }));

    EXPECT_FALSE (studio.applyEffects (fx::presetSettings ("Baixo"), true, "Efeitos: Baixo"));
    alert = waitForAlert();
    EXPECT_EQ (alert.title, "Efeitos");
    EXPECT_EQ (alert.message, said);
    closeAllAlerts();
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), original);
    EXPECT_EQ (studio.currentVersions(), nullptr);
    EXPECT_TRUE (rig.changes.empty());
}

// The panel's window closed by its title bar while a preview plays: the preview ends and is
// undone, so a marker added afterwards hands the song editor the sub-track's own file, which
// is still there after the studio closes.
TEST (StudioEffects, APreviewEndsHoweverItsWindowCloses)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto original = subFile (studio.getSong(), 0, 0);

    studio.openEffectsPanel();
    auto* window = findEffectsWindow();
    ASSERT_NE (window, nullptr);
    auto* panel = dynamic_cast<EffectsPanel*> (window->getContentComponent());
    ASSERT_NE (panel, nullptr);
    panel->getPreviewButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&studio]
                            { return studio.isPreviewingEffects(); }));
    // The path is copied now because the studio gives the preview up when the window closes, and
    // the copy is needed to see that the file is gone.
    const juce::File preview (studio.getPreviewFile());
    ASSERT_TRUE (preview.existsAsFile());
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), preview.getFullPathName());

    // Does what the title bar's close button does. Neither of the panel's own buttons is used, so
    // the undoing rests on the window going away.
    window->closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([]
                            { return findEffectsWindow() == nullptr; }));
    EXPECT_FALSE (studio.isPreviewingEffects());
    EXPECT_FALSE (preview.exists());
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), original);
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), original);
    EXPECT_EQ (studio.getStatusText(), "Efeitos cancelados (nada mudou).");

    studio.addMarker (1.0, "Ponte");
    ASSERT_FALSE (rig.changes.empty());
    EXPECT_EQ (subFile (rig.changes.back(), 0, 0), original);
    studio.finish();
    EXPECT_EQ (subFile (rig.changes.back(), 0, 0), original);
    EXPECT_TRUE (juce::File (original).existsAsFile());
}

// A marker or a tempo changed while a preview plays: the preview ends first, so the song handed
// to the song editor (and on to the library) names the sub-track's own file, never the preview's.
TEST (StudioEffects, ASongChangeWhileAPreviewPlaysEndsThePreviewFirst)
{
    // Each entry is a name for the failure trace and a change made straight on the studio. Both
    // hand a song to the owner, the moment at which a preview's path could slip out.
    const std::pair<const char*, std::function<void (RecordStudio&)>> changes[] {
        { "a marker", [] (RecordStudio& studio)
          { studio.addMarker (1.0, "Ponte"); } },
        { "the tempo", [] (RecordStudio& studio)
          { studio.applyTempo (100.0, 4, 4); } },
    };

    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE (what);
        StudioRig rig;
        auto& studio = rig.open (rig.song(), 0, 0);
        const auto original = subFile (studio.getSong(), 0, 0);

        studio.previewEffects (fx::presetSettings ("Baixo"), false);
        ASSERT_TRUE (studio.isPreviewingEffects());
        const juce::File preview (studio.getPreviewFile());

        change (studio);
        // Exactly one: ending the preview puts the song back without handing it over, and the
        // single hand-over is the one for the change itself.
        ASSERT_EQ (rig.changes.size(), 1u);
        EXPECT_EQ (subFile (rig.changes.back(), 0, 0), original);
        EXPECT_FALSE (studio.isPreviewingEffects());
        EXPECT_FALSE (preview.exists());
        EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), original);
    }
}

// A preview on one sub-track ends on that sub-track before another is edited, and never
// outlives the studio.
TEST (StudioEffects, APreviewEndsOnItsOwnSubTrackBeforeAnythingElse)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto first = subFile (studio.getSong(), 0, 0);
    const auto second = subFile (studio.getSong(), 0, 1);

    studio.previewEffects (fx::presetSettings ("Baixo"), false);
    ASSERT_TRUE (studio.isPreviewingEffects());
    const juce::File preview (studio.getPreviewFile());
    EXPECT_TRUE (preview.existsAsFile());

    // Another sub-track is chosen and edited: the preview ends on its own sub-track first.
    studio.selectSub (1);
    studio.setSelection (1.0, 2.0);
    // The edit works on sub-track 1 while the preview belongs to sub-track 0. Undoing the preview
    // on the chosen sub-track would put the first file's path on the second one.
    studio.runSelectionEdit (AudioEdit::silence);

    EXPECT_FALSE (studio.isPreviewingEffects());
    EXPECT_FALSE (preview.exists());
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), first);
    EXPECT_NE (subFile (studio.getSong(), 0, 1), second);
    EXPECT_EQ ((*studio.currentVersions())[0].file, second);

    studio.selectSub (0);
    // The second half leaves a new preview playing when the studio finishes, so finish() has to
    // end it before the last song goes out.
    studio.previewEffects (fx::presetSettings ("Baixo"), false);
    const juce::File last (studio.getPreviewFile());
    ASSERT_TRUE (last.existsAsFile());
    studio.finish();
    EXPECT_FALSE (last.exists());
    EXPECT_EQ (subFile (rig.changes.back(), 0, 0), first);
}

TEST (StudioEffectsPanel, Snapshot)
{
    ScopedLookAndFeel lookAndFeel;
    EffectsPanel panel ("Voz principal", true, {});

    // The first size is the one the studio gives its window; the smaller one checks that the
    // layout gives way without pushing a visible control outside.
    for (auto size : { juce::Point<int> { 1000, 760 }, juce::Point<int> { 900, 720 } })
    {
        panel.setSize (size.x, size.y);
        savePng (snapshot (panel), "studio-effects-panel-" + juce::String (size.x));

        for (auto* child : panel.getChildren())
        {
            if (child->isVisible())
            {
                EXPECT_TRUE (panel.getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();
            }
        }

        // The bottom edges of these two sliders must stay clear above the buttons. The containment
        // check alone would not notice controls lying on top of each other.
        EXPECT_LT (panel.getSlider (EffectsPanel::eqHigh).getBottom(), panel.getPreviewButton().getY());
        EXPECT_LT (panel.getSlider (EffectsPanel::limiterCeiling).getBottom(), panel.getApplyButton().getY());
    }
}

} // namespace tra::test
