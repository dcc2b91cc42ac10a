// The marker editor: markers, attaching lyrics, closing, the transport nudges, and recording a
// spoken cue with the engine driven by hand on a fake device.
#include "EditorTestSupport.h"

#include "trilhora/audio/CueGenerator.h"
#include "trilhora/editor/MarkerEditor.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/SettingsKeys.h"

using namespace tra;
using namespace tra::test;

namespace
{
// Exercises MarkerEditor on a 20 s silent song, calling its methods and reading its child
// components directly. The fixture loads the song into the engine, make() builds the editor with
// callbacks that count and keep what it reports, and render() plays the part of the sound card.
// Engine time moves on only through render(), so a take is as long as the seconds rendered between
// two calls of toggleCueRecording(). Alerts, timers and posted messages need the message loop
// instead, which the pump and alert helpers run. The usual order is: change the song, load it
// again if the engine must see the change, make the editor, then seek and act.
struct MarkerFixture : EditorFixture
{
    /** A song of 20 s (one silent sub-track) loaded in the engine, optionally with a recorded cue. */
    explicit MarkerFixture (bool withCue = false, std::vector<Marker> markers = {})
    {
        // The second argument gives the monitor output: the last test passes -1 there and
        // hasMonitorOutput() turns false.
        engine.setOutputs (0, 2);
        // A click would add to the level that render() measures.
        engine.setClickEnabled (false);
        // Amplitude 0: the sub-track gives the song its length but adds nothing to what render()
        // returns.
        song = songWith ("HINO", { writeTestWav (temp / "banda.wav", 20.0, 1, 16, 48000.0, 0.0f).getFullPathName() });
        song.markers = std::move (markers);

        if (withCue)
        {
            // Folder and name are those of a cue the program wrote itself, which a new take may
            // replace and delete. A file elsewhere, as in the ten-to-fifteen-second take, has to
            // survive.
            oldCue = writeTestWav (vsFolder.getChildFile ("Regencias").getChildFile ("regencia-" + song.id + "-1.wav"), 20.0, 1, 24);
            setRecordedCue (song, oldCue.getFullPathName());
        }

        // Loaded last, once markers and cue are in the song. A test that changes the song's cue or
        // id later loads it again.
        engine.loadSong (song);
    }

    // Builds an editor from the song as it stands now. A second call replaces the first editor, so
    // references from the earlier call dangle, while the counters carry on.
    MarkerEditor& make()
    {
        // The callbacks capture the fixture and write to its members, so the editor must not
        // outlive it.
        editor = std::make_unique<MarkerEditor> (
            context, song, nullptr, [this] (std::vector<Marker> m, juce::String lyrics)
            {
                                                     ++saves;
                                                     saved = std::move (m);
                                                     savedLyrics = lyrics; },
            [this] (const Song& changed)
            {
                ++songChanges;
                changedSong = changed;
            });
        return *editor;
    }

    /** Renders through the callback, feeding both inputs with a tone; returns the loudest output. */
    float render (double seconds)
    {
        // The device's own block size is used, so the callback gets blocks of the size the engine
        // was told about.
        const int block = device.blockSize;
        juce::AudioBuffer<float> in (2, block), out (device.numOutputs, block);

        // About 764 Hz at 48 kHz (0.1 rad per sample). The same block is fed again each time, so
        // the phase jumps at block edges; a take only needs a signal that is not silence.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                in.setSample (c, i, 0.3f * std::sin ((float) i * 0.1f));

        float loudest = 0.0f;

        // Rounds up to whole blocks: with blocks of 512, 0.05 s is 2400 samples and takes 5
        // blocks, 2560 samples.
        for (int done = 0; done < (int) (seconds * 48000.0); done += block)
        {
            // The loop runs faster than real time, so it waits for the reader here; otherwise a
            // block could be rendered before its audio had been read.
            engine.waitForReadAhead (block, 2000);
            // Without this, a channel the callback leaves alone would still hold the last block,
            // or uninitialised memory, and be measured.
            out.clear();
            const float* inputs[] = { in.getReadPointer (0), in.getReadPointer (1) };
            engine.audioDeviceIOCallbackWithContext (inputs, 2, out.getArrayOfWritePointers(), out.getNumChannels(), block, {});
            // Measured over all output channels together, so the result does not tell the main
            // pair from the monitor pair.
            loudest = juce::jmax (loudest, out.getMagnitude (0, block));
        }

        return loudest;
    }

    Song song;
    juce::File oldCue;
    // A member of the derived struct, so it is destroyed before the engine and context in
    // EditorFixture that it works with.
    std::unique_ptr<MarkerEditor> editor;
    int saves = 0, songChanges = 0;
    std::vector<Marker> saved;
    juce::String savedLyrics;
    Song changedSong;
};

// Lyrics and chords are among the fields left empty; a test that needs them sets them afterwards.
Marker marker (const juce::String& id, const juce::String& text, double time)
{
    return { id, text, time, {}, {}, {} };
}
} // namespace

// With no markers nothing is selected, so the controls that act on a selection must be off and the
// attach button's own text has to say what is missing.
TEST (MarkerEditor, WithoutMarkersTheSelectionControlsAreOff)
{
    MarkerFixture f;
    auto& e = f.make();
    EXPECT_EQ (e.nameBox.getText(), "SOLO");

    for (auto* c : std::initializer_list<juce::Component*> { &e.updateButton, &e.deleteButton, &e.gotoButton, &e.attachButton, &e.markerLyrics })
        EXPECT_FALSE (c->isEnabled());

    EXPECT_EQ (e.attachButton.getButtonText(), juce::String::fromUTF8 (u8"Atrelar seleção  ↓  (escolha uma marcação)"));

    // Spaces rather than an empty string: a name of white space alone must be refused too, and no
    // marker added.
    e.nameBox.setText ("  ", juce::dontSendNotification);
    e.addMarker();
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, juce::String::fromUTF8 (u8"Marcações"));
    EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Escolha ou digite o texto da marcação."));
    EXPECT_TRUE (e.markers.empty());
}

TEST (MarkerEditor, AddingAndUpdatingKeepTheListSortedAndTheSelectionFollows)
{
    MarkerFixture f;
    f.engine.seek (7.5);
    auto& e = f.make();

    e.nameBox.setText (juce::String::fromUTF8 (u8"refrão"), juce::dontSendNotification);
    e.positionField.setText ({}, false); // empty: the play position
    e.addMarker();
    ASSERT_EQ (e.markers.size(), 1u);
    // The time comes from the engine's play position, not from typed text, hence the tolerance.
    EXPECT_NEAR (e.markers[0].time, 7.5, 0.02);
    EXPECT_EQ (e.markers[0].text, juce::String::fromUTF8 (u8"REFRÃO"));

    e.nameBox.setText ("INTRO", juce::dontSendNotification);
    e.positionField.setText ("-3", false); // a typed negative time: 0
    e.addMarker();
    // The chorus is at 7.5 s, so a marker at 0 goes in front of it, and the new marker becomes the
    // selected one.
    EXPECT_EQ (e.markers[0].text, "INTRO");
    EXPECT_EQ (e.markers[0].time, 0.0);
    EXPECT_EQ (e.list.getSelectedRow(), 0);
    EXPECT_TRUE (e.updateButton.isEnabled());

    // The intro moved after the chorus: re-sorted, still selected.
    const auto id = e.selectedId;
    // A comma works as the decimal sign. At 12.5 s the intro lands behind the chorus at 7.5 s and
    // goes from row 0 to row 1. The id is compared because the index no longer identifies it.
    e.positionField.setText ("0:12,5", false);
    e.updateMarker();
    EXPECT_EQ (e.markers[1].id, id);
    EXPECT_EQ (e.markers[1].time, 12.5);
    EXPECT_EQ (e.list.getSelectedRow(), 1);
    EXPECT_TRUE (e.lyricsHeader.getText().startsWith ("LETRA DE: INTRO"));
    // The last marker has no following one to end its stretch, so the header says "até o fim";
    // 12.5 s is shown without its fraction.
    EXPECT_TRUE (e.lyricsHeader.getText().endsWith (juce::String::fromUTF8 (u8"(00:12 até o fim)")));

    e.deleteSelectedMarker();
    EXPECT_TRUE (e.selectedId.isEmpty());
    EXPECT_TRUE (e.markerLyrics.isEmpty());
}

TEST (MarkerEditor, AttachingTheSelectedLyrics)
{
    MarkerFixture f (false, { marker ("a", "VERSO 1", 5.0), marker ("b", juce::String::fromUTF8 (u8"REFRÃO"), 20.0) });
    auto& e = f.make();
    e.fullLyrics.setText (juce::String::fromUTF8 (u8"luz da manhã\nvem me buscar\n\nrefrão aqui"), false);
    e.selectMarker ("a");

    // Offsets count characters, not bytes: 12 for the first line, a line break, then 13 make 26.
    // Ending at 27 takes in one more line break, which must be trimmed from the attached text.
    e.fullLyrics.setHighlightedRegion ({ 0, 27 });
    e.attachSelectedLyrics();
    EXPECT_EQ (e.markers[0].lyrics, juce::String::fromUTF8 (u8"LUZ DA MANHÃ\nVEM ME BUSCAR"));
    EXPECT_EQ (e.selectedId, "b");                                                                               // on to the next
    EXPECT_EQ (e.fullLyrics.getText(), juce::String::fromUTF8 (u8"luz da manhã\nvem me buscar\n\nrefrão aqui")); // the full text is not changed

    e.fullLyrics.setHighlightedRegion ({ 28, 39 });
    e.attachSelectedLyrics();
    EXPECT_EQ (e.markers[1].lyrics, juce::String::fromUTF8 (u8"REFRÃO AQUI"));
    EXPECT_EQ (e.selectedId, "b"); // the last one stays

    // Characters 26 and 27 are the two line breaks between the verses, so nothing is left after
    // trimming and the alert comes up.
    e.fullLyrics.setHighlightedRegion ({ 26, 28 }); // white space only
    e.attachSelectedLyrics();
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Atrelar letra");
    EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Na LETRA COMPLETA, selecione com o mouse o trecho desta parte e clique de novo em \"Atrelar seleção\"."));
}

// closeEditor (true) saves and closes; closeEditor (false) cancels, and asks first if there are
// unsaved changes.
TEST (MarkerEditor, SavingCancellingAndNudging)
{
    MarkerFixture f (false, { marker ("a", "INTRO", 0.0) });

    {
        auto& e = f.make();
        e.closeEditor (false); // nothing changed: closes, no onSave
        EXPECT_TRUE (e.finished);
        EXPECT_EQ (f.saves, 0);
    }

    {
        auto& e = f.make();
        e.closeEditor (true); // "Salvar" always saves
        EXPECT_EQ (f.saves, 1);
    }

    auto& e = f.make();
    e.fullLyrics.setText ("NOVA LETRA\n\n", true);
    // TextEditor posts its change message, so the asterisk appears only after the message loop has
    // run.
    pumpFor (30);
    EXPECT_EQ (e.saveButton.getButtonText(), "Salvar *");
    e.closeEditor (false);
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Descartar as alterações nas marcações?"));
    ASSERT_TRUE (answerAlert (juce::String::fromUTF8 (u8"Não")));
    // "Não" leaves the same editor open with its edits, so it can still be saved below.
    EXPECT_FALSE (e.finished);
    e.closeEditor (true);
    // One save from the block above plus this one: the counter belongs to the fixture, not to the
    // editor.
    EXPECT_EQ (f.saves, 2);
    EXPECT_EQ (f.savedLyrics, "NOVA LETRA");

    f.engine.seek (18.0);
    e.nudge (5.0);
    // 18 + 5 would be 23 s in a 20 s song; the nudge stops 0.1 s before the end, at 19.9 s.
    // Backwards, 2 - 5 stops at 0.
    EXPECT_NEAR (f.engine.getPosition(), 20.0 - 0.1, 0.01);
    f.engine.seek (2.0);
    e.nudge (-5.0);
    EXPECT_EQ (f.engine.getPosition(), 0.0);
}

TEST (MarkerEditor, TheTitleBarCloseIsACancel)
{
    MarkerFixture f;
    int saves = 0;
    // This opens a real window with its own editor, so the fixture's make() and counters are not
    // involved.
    openMarkerEditor (f.context, f.song, nullptr, [&saves] (std::vector<Marker>, juce::String)
                      { ++saves; },
                      {});
    auto* window = findOnDesktop<juce::DialogWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), juce::String::fromUTF8 (u8"Marcações e letra - HINO"));
    auto* editor = dynamic_cast<MarkerEditor*> (window->getContentComponent());
    ASSERT_NE (editor, nullptr);
    // Gives the editor an unsaved change; without one, closing would not ask.
    editor->addMarker();

    window->closeButtonPressed(); // edits: asks first
    EXPECT_EQ (waitForAlert().message, juce::String::fromUTF8 (u8"Descartar as alterações nas marcações?"));
    ASSERT_TRUE (answerAlert ("Sim"));
    // The window goes away through the message loop. After that, the window and editor pointers
    // must not be used.
    EXPECT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::DialogWindow>() == nullptr; }));
    EXPECT_EQ (saves, 0);
}

TEST (MarkerEditor, CueRecordingRefusesWithoutSongOrInput)
{
    {
        MarkerFixture f;
        // The fixture's constructor has loaded the song, so it has to be taken out again to reach
        // this refusal.
        f.engine.unloadSong();
        auto& e = f.make();
        e.toggleCueRecording();
        const auto alert = waitForAlert();
        EXPECT_EQ (alert.title, juce::String::fromUTF8 (u8"Gravar regência"));
        EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"A música não está carregada para tocar."));
        EXPECT_FALSE (e.recording);
    }

    MarkerFixture f;
    f.device.activeInputs.clear();
    auto& e = f.make();
    e.toggleCueRecording();
    EXPECT_TRUE (waitForAlert().message.startsWith (juce::String::fromUTF8 (u8"Nenhuma entrada de microfone ativa.")));
    EXPECT_FALSE (e.recording);
}

TEST (MarkerEditor, APauseInTheStartTickRecordsNothingAndTheOldCueComesBack)
{
    MarkerFixture f (true);
    auto& e = f.make();
    f.engine.seek (2.0);
    e.toggleCueRecording();
    ASSERT_TRUE (e.recording);
    EXPECT_TRUE (f.engine.isPlaying());
    f.engine.pause(); // before any block was recorded
    // The path is taken down while the take is still open, to check later that the scratch file
    // was removed.
    const auto scratch = MarkerEditor::takeFile();
    EXPECT_TRUE (pumpUntil ([&e]
                            { return ! e.recording; })); // the editor's timer ends the take

    EXPECT_EQ (e.cueStatus.getText(), juce::String::fromUTF8 (u8"Nada gravado (a música precisa tocar durante a gravação)."));
    EXPECT_FALSE (scratch.exists());
    EXPECT_EQ (f.songChanges, 0);

    // The sub-track is silent, so a level above 0.05 is read as the old cue sounding again after
    // the abandoned take.
    f.engine.play();
    EXPECT_GT (f.render (0.05), 0.05f);
}

TEST (MarkerEditor, ATakeOverTenToFifteenSecondsBecomesTheInEarCue)
{
    MarkerFixture f;
    const auto userCue = writeTestWav (f.temp / "minha regencia.wav", 20.0); // a cue the user chose, not one written here
    setRecordedCue (f.song, userCue.getFullPathName());
    f.engine.loadSong (f.song);
    // The offset moves the take 20 ms earlier: started at 10.02 s, it belongs at 10.0 s.
    // Uncorrected, it would miss the 0.01 s tolerance of the position check below.
    f.settings.user().setValue (settingsKeys::recOffsetMs, -20.0);
    auto& e = f.make();
    f.engine.seek (10.02);
    e.toggleCueRecording();
    ASSERT_TRUE (e.recording);
    EXPECT_EQ (e.recordButton.getButtonText(), juce::String::fromUTF8 (u8"■  Parar gravação"));
    f.render (5.0);
    e.toggleCueRecording();

    EXPECT_FALSE (e.recording);
    EXPECT_EQ (e.cueStatus.getText(),
               juce::String::fromUTF8 (u8"Gravado: 00:10 a 00:15 ✓  (sai só no fone). Para regravar um trecho, volte e grave de novo."));
    EXPECT_FALSE (MarkerEditor::takeFile().exists());
    ASSERT_EQ (f.songChanges, 1);

    const auto cue = findRecordedCueFile (f.changedSong);
    ASSERT_TRUE (juce::File (cue).existsAsFile());
    EXPECT_EQ (findRecordedCueFile (e.song), cue); // the editor keeps it too
    bool monitorOnly = false;

    // Stays false if no sub-track has the cue's name, so a missing cue fails the check as well.
    for (auto& t : f.changedSong.tracks)
        for (auto& s : t.subs)
            if (s.name == recordedCueSubName())
                monitorOnly = s.monitor;

    EXPECT_TRUE (monitorOnly);
    EXPECT_EQ (f.engine.getSongId(), f.song.id);
    EXPECT_NEAR (f.engine.getPosition(), 10.0, 0.01); // back at the take's start, latency corrected
    // Both inputs were fed, yet the cue is written with one channel.
    EXPECT_EQ (runTool ({ "soxi", "-c", cue }).trim(), "1");
    EXPECT_TRUE (userCue.existsAsFile());

    // Recording again replaces the cue written before, which then goes.
    f.engine.seek (3.0);
    e.toggleCueRecording();
    f.render (1.0);
    e.toggleCueRecording();
    ASSERT_EQ (f.songChanges, 2);
    const auto second = findRecordedCueFile (f.changedSong);
    // The new cue gets a path of its own rather than overwriting the old file, which is deleted as
    // a separate matter.
    EXPECT_NE (second, cue);
    EXPECT_TRUE (juce::File (second).existsAsFile());
    EXPECT_FALSE (juce::File (cue).exists());
}

TEST (MarkerEditor, AFailedMergeKeepsTheTake)
{
    MarkerFixture f;
    // The id matters only when the cue is written, so the take itself starts and runs normally and
    // the failure comes at the merge.
    f.song.id = "nao-e-um-id"; // writeRecordedCue refuses it
    f.engine.loadSong (f.song);
    auto& e = f.make();
    e.toggleCueRecording();
    ASSERT_TRUE (e.recording);
    f.render (1.0);
    e.toggleCueRecording();

    EXPECT_EQ (waitForAlert().message, juce::String::fromUTF8 (u8"Não foi possível salvar a gravação."));
    // The take is kept beside the scratch file under another name, so the recording is not lost
    // when the merge fails.
    const auto kept = MarkerEditor::takeFile().getParentDirectory().getChildFile ("tomada-nao-salva.wav");
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_EQ (f.songChanges, 0);
}

TEST (MarkerEditor, Snapshot)
{
    auto verse = marker ("b", "VERSO 1", 12.0);
    verse.lyrics = juce::String::fromUTF8 (u8"LUZ DA MANHÃ\nVEM ME BUSCAR");
    verse.chords = "G       D";
    MarkerFixture f (false, { marker ("a", "INTRO", 0.0), verse, marker ("c", juce::String::fromUTF8 (u8"REFRÃO"), 16.5) });
    f.song.lyrics = juce::String::fromUTF8 (u8"Luz da manhã\nvem me buscar\n\nRefrão: canta comigo\naté o sol raiar");
    auto peaks = std::make_shared<std::vector<float>>();

    for (int i = 0; i < 1600; ++i)
        peaks->push_back (0.2f + 0.6f * std::abs (std::sin ((float) i * 0.013f)));

    // Built without make(), which passes no peaks. Both callbacks are null, as this test neither
    // saves nor records.
    f.editor = std::make_unique<MarkerEditor> (f.context, f.song, peaks, nullptr, nullptr);
    auto& e = *f.editor;
    f.engine.seek (13.0);
    e.selectMarker ("b");
    // Lets the editor's timer refresh the label; 13.0 s lies between VERSO 1 at 12.0 and REFRÃO at
    // 16.5.
    pumpFor (80);
    EXPECT_EQ (e.nowLabel.getText(), "TOCANDO AGORA: VERSO 1");

    for (auto [w, h, name] : { std::tuple<int, int, const char*> { 1180, 680, "editor-markers-nominal" }, { 1000, 640, "editor-markers-small" } })
    {
        e.setSize (w, h);
        EXPECT_TRUE (savePng (snapshot (e), name).existsAsFile());

        // The full lyrics' caption is never cut: it has the lines its text needs at this width.
        const auto& caption = e.fullLyricsCaption;
        // Whole lines that fit the height, at least one: a 40 px caption with a 15 px font has 2.
        // At 300 px wide, the text may then measure up to 2 * 292 = 584 px.
        const auto lines = juce::jmax (1, (int) ((float) caption.getHeight() / caption.getFont().getHeight()));
        EXPECT_LE (stringWidth (caption.getFont(), caption.getText()), (float) (lines * (caption.getWidth() - 8))) << name;
    }
}

TEST (MarkerEditor, WithoutAMonitorPairTheTakeStartsOnceTheWarningIsClosed)
{
    MarkerFixture f;
    f.engine.setOutputs (0, -1);
    ASSERT_FALSE (f.engine.hasMonitorOutput());
    auto& e = f.make();
    e.toggleCueRecording();
    const auto alert = waitForAlert();
    EXPECT_TRUE (alert.message.startsWith (juce::String::fromUTF8 (u8"Atenção: sem saída de retorno configurada")));
    EXPECT_FALSE (e.recording);
    EXPECT_FALSE (f.engine.isRecording());

    // Closing the warning is enough to go ahead; the take then starts from the message loop, so it
    // has to be pumped.
    closeAllAlerts();
    EXPECT_TRUE (pumpUntil ([&e]
                            { return e.recording; }));
    EXPECT_TRUE (f.engine.isRecording());
    EXPECT_TRUE (f.engine.isPlaying());
    // Gives the take some audio; a take with no recorded blocks would leave the song unchanged.
    f.render (0.5);
    e.closeEditor (false); // a take still running is stored before the window closes
    EXPECT_EQ (f.songChanges, 1);
    EXPECT_TRUE (e.finished);
}
