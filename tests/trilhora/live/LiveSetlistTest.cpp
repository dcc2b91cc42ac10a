// The stage screen's set list, loading, previous / next, the automatic step at a song's end, the
// metronome controls and dialog, the header and the status lines, and the marker editor's return.
#include "LiveTestSupport.h"

#include "trilhora/ui/SettingsKeys.h"

namespace tra::test
{

namespace
{
// Turns the set list's rows into text: block headers get "# " in front, song rows show the title
// found through their entry. The lookup is not tested for null, so each song row's id must be in
// the library. The const_cast is there because findSong() needs a non-const library; nothing is
// changed.
juce::StringArray rowTexts (const LiveScreen& screen, const Library& library)
{
    juce::StringArray texts;

    for (const auto& row : screen.rows)
    {
        if (row.isHeader)
            texts.add ("# " + row.text);
        else
            texts.add (const_cast<Library&> (library).findSong (screen.entries[(size_t) row.entryIndex].songId)->title);
    }

    return texts;
}

/** The library file as jq reads it: one filter's output. */
juce::String jq (const juce::File& file, const juce::String& filter)
{
    // Reads what was saved, not what is in memory. With -r, strings come without quotes, and
    // trim() takes off the final newline.
    return runTool ({ "jq", "-r", filter, file.getFullPathName() }).trim();
}
} // namespace

// Opens the same library first as a show, which keeps its blocks and order, and then as a whole,
// which is sorted by title.
TEST (LiveSetlist, ShowBlocksAndLibraryOrder)
{
    StageRig rig;
    rig.addSong ("a", "X 10");
    rig.addSong ("b", "X 2");
    rig.addSong ("c", "abertura");
    rig.addShow ("s1", "Festa", { { "Bloco 1", { "a", "gone", "b" } }, { "Bloco 2", {} } });
    auto& screen = rig.open();

    screen.openShow ("s1", 0);
    // The id "gone" is in no song, so it gets neither a row nor an entry, while "Bloco 2" keeps
    // its header although it is empty. Headers are rows but not entries, hence four rows and two
    // entries.
    EXPECT_EQ (rowTexts (screen, rig.library), juce::StringArray ({ "# Bloco 1", "X 10", "X 2", "# Bloco 2" }));
    ASSERT_EQ (screen.entries.size(), 2u);
    EXPECT_EQ (screen.entries[1].blockName, "Bloco 1");
    EXPECT_EQ (screen.currentIndex, 0);
    EXPECT_EQ (rig.engine.getSongId(), "a");

    screen.openShow ({}, 0);
    // Titles sort without regard to case and with numbers by value: "abertura" comes before "X",
    // and 2 before 10, where a plain text sort would put "X 10" first.
    EXPECT_EQ (rowTexts (screen, rig.library), juce::StringArray (juce::String::fromUTF8 (u8"# Todas as músicas"), "abertura", "X 2", "X 10"));
    EXPECT_EQ (screen.showCombo.getText(), juce::String::fromUTF8 (u8"Biblioteca completa (músicas avulsas)"));
    EXPECT_EQ (screen.showCombo.getNumItems(), 2);
    EXPECT_EQ (screen.showCombo.getItemText (1), "Show: Festa");
}

TEST (LiveSetlist, EmptyShowLoadsNothing)
{
    StageRig rig;
    rig.addSong ("a", "Uma");
    rig.addShow ("s1", "Vazio", { { "Bloco", {} } });
    auto& screen = rig.open();

    // Start entry 3 does not exist in an empty show. The screen has to fall back to "nothing
    // loaded" with index -1 instead of reading past the list.
    screen.openShow ("s1", 3);
    EXPECT_TRUE (screen.entries.empty());
    EXPECT_EQ (screen.currentIndex, -1);
    EXPECT_TRUE (rig.engine.getSongId().isEmpty());
    EXPECT_EQ (screen.titleLabel.getText(), juce::String::fromUTF8 (u8"Nenhuma música carregada"));
    EXPECT_EQ (screen.nextTitleLabel.getText(), "-");
    EXPECT_TRUE (screen.hintLabel.isVisible());
}

TEST (LiveSetlist, PreviousGoesBackEarlyAndRewindsLater)
{
    struct Case
    {
        int entry;
        double position;
        int expectedEntry;
        bool rewound;
    };

    // Early in entry 1 (2 s) the step goes to entry 0; at 4 s the same button rewinds entry 1.
    // Entry 0 has nothing before it, so even at 2 s it rewinds.
    const Case cases[] = { { 1, 2.0, 0, false }, { 1, 4.0, 1, true }, { 0, 2.0, 0, true } };

    for (const auto& c : cases)
    {
        StageRig rig;
        rig.addSong ("a", "A", 6.0);
        rig.addSong ("b", "B", 6.0);
        auto& screen = rig.open();
        screen.openShow ({}, c.entry);
        rig.engine.setCountInBars (0);
        rig.engine.play();
        rig.engine.seek (c.position);
        // A short render lets the engine take up the seek before previousSong() reads the
        // position.
        rig.render (0.02);

        screen.previousSong();
        EXPECT_EQ (screen.currentIndex, c.expectedEntry) << c.entry << " at " << c.position;

        if (c.rewound)
        {
            // Rewinding also stops playback, so the song waits at 0 for the next Play.
            EXPECT_FALSE (rig.engine.isPlaying());
            EXPECT_NEAR (rig.engine.getPosition(), 0.0, 1.0e-6);
        }
    }
}

TEST (LiveSetlist, SongEndPlaysLoadsOrStays)
{
    // "Tocar em seguida" on: the next entry starts from 0, counting in.
    {
        StageRig rig;
        rig.addSong ("a", "A", 0.3);
        rig.addSong ("b", "B", 0.3);
        auto& screen = rig.open();
        screen.openShow ({}, 0);
        ASSERT_TRUE (screen.autoPlayButton.getToggleState());
        EXPECT_EQ (screen.nextHeaderLabel.getText(), juce::String::fromUTF8 (u8"PRÓXIMA  -  começa automaticamente"));
        // No count-in for the first song, so its 0.3 s run straight to the end. It is switched on
        // after the end and before the timer tick, so the count-in seen below can belong to the
        // second song alone.
        rig.engine.setCountInBars (0);
        rig.engine.play();
        ASSERT_TRUE (rig.playToEnd());
        rig.engine.setCountInBars (1);

        // The end of a song is handled in the timer callback; calling it directly saves the test
        // from waiting for a real tick.
        screen.timerCallback();
        EXPECT_EQ (screen.currentIndex, 1);
        EXPECT_EQ (rig.engine.getSongId(), "b");
        EXPECT_TRUE (rig.engine.isCountingIn());
        EXPECT_NEAR (rig.engine.getPosition(), 0.0, 1.0e-6);
        EXPECT_EQ (screen.nextTitleLabel.getText(), juce::String::fromUTF8 (u8"Fim do repertório"));
        // The second song is the last entry, so there is no next one to load and the button is
        // disabled.
        EXPECT_FALSE (screen.loadNowButton.isEnabled());
    }

    // Off, with "autoLoadNext" off: the finished song stays.
    {
        StageRig rig;
        // Stored before open(), so the button text below also shows that the screen reads the
        // setting when it is built.
        rig.settings.user().setValue (settingsKeys::autoPlayNext, false);
        rig.settings.user().setValue (settingsKeys::autoLoadNext, false);
        rig.addSong ("a", "A", 0.3);
        rig.addSong ("b", "B", 0.3);
        auto& screen = rig.open();
        screen.openShow ({}, 0);
        EXPECT_EQ (screen.autoPlayButton.getButtonText(), juce::String::fromUTF8 (u8"Tocar em seguida: NÃO"));
        rig.engine.setCountInBars (0);
        rig.engine.play();
        ASSERT_TRUE (rig.playToEnd());
        screen.timerCallback();
        EXPECT_EQ (screen.currentIndex, 0);
        EXPECT_EQ (rig.engine.getSongId(), "a");

        // With "autoLoadNext" on it loads the next one and waits for Play.
        rig.settings.user().setValue (settingsKeys::autoLoadNext, true);
        // The finished song is still loaded, so it is played to its end again to bring on a second
        // end-of-song step under the new setting.
        rig.engine.play();
        ASSERT_TRUE (rig.playToEnd());
        screen.timerCallback();
        EXPECT_EQ (screen.currentIndex, 1);
        EXPECT_FALSE (rig.engine.isPlaying() || rig.engine.isCountingIn());

        // After the last entry nothing happens.
        rig.engine.play();
        // Entry 1 is the last one; the list does not wrap round to entry 0.
        ASSERT_TRUE (rig.playToEnd());
        screen.timerCallback();
        EXPECT_EQ (screen.currentIndex, 1);
    }
}

TEST (LiveSetlist, ChoosingTheNextSongWhilePlaying)
{
    StageRig rig;
    rig.addSong ("a", "A", 4.0);
    rig.addSong ("b", "B", 4.0);
    rig.addSong ("c", "C", 4.0);
    auto& screen = rig.open();
    screen.openShow ({}, 0);
    rig.engine.setCountInBars (0);
    rig.engine.play();

    // During playback a click on a row only cues it: the loaded entry stays 0 and the "next" panel
    // changes to the chosen song.
    screen.chooseEntry (2);
    EXPECT_EQ (screen.chosenNextIndex, 2);
    EXPECT_EQ (screen.currentIndex, 0);
    EXPECT_TRUE (screen.nextHeaderLabel.getText().startsWith (juce::String::fromUTF8 (u8"PRÓXIMA (escolhida)")));
    EXPECT_EQ (screen.nextTitleLabel.getText(), "C");

    screen.chooseEntry (0); // the current row again clears the choice
    EXPECT_EQ (screen.chosenNextIndex, -1);
    EXPECT_TRUE (screen.nextHeaderLabel.getText().startsWith (juce::String::fromUTF8 (u8"PRÓXIMA  -")));

    screen.chooseEntry (2);
    // Goes to the chosen entry 2, skipping 1, and uses the choice up, so the following step is by
    // list order again.
    screen.nextSong();
    EXPECT_EQ (screen.currentIndex, 2);
    EXPECT_EQ (screen.chosenNextIndex, -1);

    rig.engine.pause();
    screen.chooseEntry (1); // stopped: a click loads
    EXPECT_EQ (rig.engine.getSongId(), "b");
}

TEST (LiveSetlist, MetronomeControlsReachEngineAndSettings)
{
    StageRig rig;
    auto& screen = rig.open();
    EXPECT_EQ (screen.countInCombo.getSelectedId(), 2); // default one bar
    EXPECT_EQ (rig.engine.getCountInBars(), 1);

    // Pairs of combo id and bars. The id is the bar count plus one, because JUCE reserves id 0 for
    // "nothing selected". The combo starts at id 2, and the order 3, 1, 2 makes each step a real
    // change; selecting the current id again would send no notification.
    const std::pair<int, int> cases[] = { { 3, 2 }, { 1, 0 }, { 2, 1 } };

    for (auto [id, bars] : cases)
    {
        screen.countInCombo.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (rig.settings.user().getIntValue (settingsKeys::countInBars, -1), bars);
        EXPECT_EQ (rig.engine.getCountInBars(), bars);
    }

    screen.clickVolumeSlider.setValue (1.2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.engine.getClickGain(), 1.2f);
    EXPECT_DOUBLE_EQ (rig.settings.user().getDoubleValue (settingsKeys::clickVolume, 0.0), 1.2);

    // triggerClick() posts a message instead of clicking at once, so the message loop has to run
    // before the result can be checked.
    screen.clickButton.triggerClick();
    pumpFor (20);
    EXPECT_FALSE (rig.engine.isClickEnabled());
    EXPECT_FALSE (rig.settings.user().getBoolValue (settingsKeys::clickEnabled, true));
}

// First goes through the visible dialog, then calls applyMetronomeDialog() directly with a result
// code, the song's id, the two typed texts and the file's tempo. Code 1 saves, 2 takes the file's
// tempo and 0 cancels.
TEST (LiveSetlist, MetronomeDialogValidatesAndSaves)
{
    StageRig rig;
    auto& song = rig.addSong ("a", "A");
    song.beatsPerBar = 4;
    auto& screen = rig.open();
    screen.openShow ({}, 0);

    // Through the dialog itself: the text fields and "Salvar".
    screen.showMetronomeDialog();
    // The dialog may open on a later message, so the loop is pumped until it is on the desktop.
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::AlertWindow>() != nullptr; }));
    auto* dialog = findOnDesktop<juce::AlertWindow>();
    EXPECT_EQ (dialog->getName(), juce::String::fromUTF8 (u8"Metrônomo"));
    EXPECT_EQ (dialog->getTextEditorContents ("bpm"), "120");
    EXPECT_EQ (findButton (*dialog, "Usar o do arquivo"), nullptr); // no bpm in the file names
    // A decimal comma is accepted: "92,5" is stored as 92.5. The checks below follow the value
    // into the file, the library, the engine and the header chip.
    dialog->getTextEditor ("bpm")->setText ("92,5");
    dialog->getTextEditor ("bpb")->setText ("3");
    ASSERT_TRUE (answerAlert ("Salvar"));
    EXPECT_EQ (jq (rig.library.file, ".songs[0].bpm"), "92.5");
    EXPECT_EQ (rig.library.findSong ("a")->beatsPerBar, 3);
    EXPECT_DOUBLE_EQ (rig.engine.getBpm(), 92.5);
    EXPECT_TRUE (screen.infoChips.contains ("92.5 BPM"));

    // The nearest whole numbers outside 30..300. A rejected tempo also discards the beats field:
    // "4" is passed, but the song keeps its 3.
    for (auto* text : { "29", "301" })
    {
        screen.applyMetronomeDialog (1, "a", text, "4", 0.0);
        const auto alert = waitForAlert();
        EXPECT_EQ (alert.title, juce::String::fromUTF8 (u8"Metrônomo"));
        EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"BPM inválido. Use um valor entre 30 e 300."));
        // Closed in each round, so that the next waitForAlert() finds the new alert and not this
        // one.
        closeAllAlerts();
        EXPECT_DOUBLE_EQ (rig.library.findSong ("a")->bpm, 92.5) << text;
        EXPECT_EQ (rig.library.findSong ("a")->beatsPerBar, 3);
    }

    // 17 beats per bar is refused without an alert check here: the valid tempo of 100 is still
    // saved and the beats stay at 3.
    screen.applyMetronomeDialog (1, "a", "100", "17", 0.0);
    EXPECT_DOUBLE_EQ (rig.library.findSong ("a")->bpm, 100.0);
    EXPECT_EQ (rig.library.findSong ("a")->beatsPerBar, 3);

    // The file's tempo in the last argument wins over the typed "100".
    screen.applyMetronomeDialog (2, "a", "100", "4", 156.0); // "Usar o do arquivo"
    EXPECT_DOUBLE_EQ (rig.library.findSong ("a")->bpm, 156.0);

    // An unknown id and a cancelled dialog both have to leave the library as it was; the tempo is
    // still 156 after the two calls.
    screen.applyMetronomeDialog (1, "gone", "100", "4", 0.0); // the song went away meanwhile
    screen.applyMetronomeDialog (0, "a", "120", "4", 0.0);
    EXPECT_DOUBLE_EQ (rig.library.findSong ("a")->bpm, 156.0);
}

TEST (LiveSetlist, MissingFileLoadsTheRestAndListsIt)
{
    StageRig rig;
    auto& song = rig.addSong ("a", "A");
    Sub missing;
    missing.id = "gone";
    missing.name = "Guia";
    missing.file = (rig.folder / "nao-existe.wav").getFullPathName();
    song.tracks[0].subs.push_back (missing);
    auto& screen = rig.open();
    screen.openShow ({}, 0);

    // The track has two sub-tracks, but the one whose file does not exist gets no voice. The other
    // still loads and gives the song its length.
    EXPECT_EQ (rig.engine.getNumVoices(), 1);
    EXPECT_GT (rig.engine.getLength(), 0.0);
    // The label holds just the count; the names and reasons are in its tooltip.
    EXPECT_EQ (screen.problemsLabel.getText(), "1 arquivo(s) com problema (passe o mouse aqui para ver a lista)");
    EXPECT_TRUE (screen.problemsLabel.getTooltip().endsWith (juce::String::fromUTF8 (u8": arquivo não encontrado")));
    EXPECT_TRUE (screen.problemsLabel.getTooltip().contains ("Guia"));
}

TEST (LiveSetlist, RemoteStatusAndClickRoutingTexts)
{
    StageRig rig;
    auto& screen = rig.open();

    struct Case
    {
        bool running;
        int admins, band;
        const char* text;
    };

    const Case cases[] = { { false, 0, 0, "Celular: desligado" },
                           { true, 0, 0, "Celular: aguardando" },
                           { true, 2, 3, "Celular: 2  |  Banda: 3" },
                           { true, 1, 0, "Celular: 1" } };

    // With the server running, two zeros read as waiting, and the band part is left out when its
    // count is 0: "Celular: 1", not "Celular: 1  |  Banda: 0".
    for (const auto& c : cases)
    {
        screen.setRemoteStatus (c.running, c.admins, c.band);
        EXPECT_EQ (screen.remoteButton.getButtonText(), c.text);
    }

    // Output numbers count from 0 in the engine and from 1 on screen, so a click pair starting at
    // 2 reads "3/4". The label is not refreshed by setOutputs(), hence the explicit call.
    rig.engine.setOutputs (0, 2);
    screen.updateClickRouting();
    EXPECT_EQ (screen.clickRoutingLabel.getText(), juce::String::fromUTF8 (u8"Click em: Saídas 3/4   |   PA não recebe o click"));

    // -1 means that the click has no output pair of its own, in which case it is silenced rather
    // than mixed into the main outputs.
    rig.engine.setOutputs (0, -1);
    screen.updateClickRouting();
    EXPECT_EQ (screen.clickRoutingLabel.getText(),
               juce::String::fromUTF8 (u8"Click sem saída própria (desligado para não ir ao PA). Ver Configurações."));

    screen.setLyricsWindowOpen (true);
    EXPECT_EQ (screen.lyricsButton.getButtonText(), "Letra: aberta");
    screen.setLyricsWindowOpen (false);
    EXPECT_EQ (screen.lyricsButton.getButtonText(), "Letra no monitor");
}

TEST (LiveSetlist, HeaderChipsAndNextPanel)
{
    StageRig rig;
    auto& a = rig.addSong ("a", "Primeira");
    a.style = "Pop";
    a.producer = "Fulano";
    a.key = "G";
    a.bpm = 92.5;
    auto& b = rig.addSong ("b", "Segunda");
    b.key = "D";
    b.beatsPerBar = 6;
    b.beatUnit = 8;
    // The two songs are in different blocks, so the panel for the next song has to announce the
    // new block's name.
    rig.addShow ("s", "Festa", { { "Abertura", { "a" } }, { "Meio", { "b" } } });
    auto& screen = rig.open();
    screen.openShow ("s", 0);

    EXPECT_EQ (screen.titleLabel.getText(), "Primeira");
    EXPECT_EQ (screen.subtitleLabel.getText(), "Artista Primeira   -   Pop");
    EXPECT_EQ (screen.producerLabel.getText(), "Produzido por Fulano");
    EXPECT_TRUE (screen.producerLabel.isVisible());
    // The chips come in a fixed order: tempo, time signature, key, block and place in the list,
    // with the loaded entry 0 shown as number 1 of 2.
    EXPECT_EQ (screen.infoChips, juce::StringArray ("92.5 BPM", "4/4", "Tom G", "Abertura", juce::String::fromUTF8 (u8"Música 1 de 2")));
    EXPECT_EQ (screen.nextInfoLabel.getText(), "Artista Segunda   |   novo bloco: Meio   |   120 BPM   6/8   Tom D");
}

TEST (LiveSetlist, MarkerEditorResultsReachTheLibrary)
{
    StageRig rig;
    rig.addSong ("a", "A");
    auto& screen = rig.open();

    std::function<void (std::vector<Marker>, juce::String)> onSave;
    std::function<void (const Song&)> onSongChanged;
    int opened = 0;
    // Takes the place of the marker editor: it opens no window, but keeps the two callbacks so
    // that the test can answer whenever it wants, even after the screen is gone.
    rig.context.openMarkerEditor = [&] (const Song& song, WaveformOverview, auto save, auto changed)
    {
        EXPECT_EQ (song.id, "a");
        ++opened;
        onSave = std::move (save);
        onSongChanged = std::move (changed);
    };

    // openShow() has not been called yet, so a song in the library is not enough; one has to be
    // loaded.
    screen.editMarkers(); // no song loaded: nothing
    EXPECT_EQ (opened, 0);

    rig.addSong ("mute", "Sem audio", 0.0); // its only file is missing
    // By title the list is "A", "Sem audio", so index 1 is the song without sound. It does become
    // the loaded song, but with no audio the editor is refused with an alert.
    screen.openShow ({}, 1);
    ASSERT_EQ (rig.engine.getSongId(), "mute");
    screen.editMarkers();
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, juce::String::fromUTF8 (u8"Marcações"));
    EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Esta música não tem áudio carregado."));
    closeAllAlerts();
    EXPECT_EQ (opened, 0);

    screen.openShow ({}, 0);
    screen.editMarkers();
    ASSERT_EQ (opened, 1);

    Marker late { "m2", "Ponte", 8.0, {}, {}, {} }, early { "m1", "Intro", 1.0, {}, {}, {} };
    // The markers are passed with the later one first. The file has to hold them sorted by time,
    // so "m1" at 1.0 comes first.
    onSave ({ late, early }, "[Intro]");
    EXPECT_EQ (jq (rig.library.file, ".songs[0].markers[0].id"), "m1");
    EXPECT_EQ (rig.library.findSong ("a")->lyrics, "[Intro]");

    // A spoken cue was recorded: the new track list is taken too, or the library would point at
    // the deleted old cue file.
    Song changed = *rig.library.findSong ("a");
    Track cue;
    cue.id = "cue";
    cue.name = juce::String::fromUTF8 (u8"Regência");
    Sub take;
    take.id = "take";
    take.name = juce::String::fromUTF8 (u8"REGÊNCIA (GRAVADA)");
    take.file = (rig.folder / "cue-v2.wav").getFullPathName();
    take.monitor = true;
    cue.subs.push_back (take);
    changed.tracks.push_back (cue);
    onSongChanged (changed);

    EXPECT_EQ (jq (rig.library.file, ".songs[0].tracks | length"), "2");
    EXPECT_EQ (jq (rig.library.file, ".songs[0].tracks[1].subs[0].file"), take.file);
    // The strips are rebuilt for the new track list, one for the original track and one for the
    // cue.
    EXPECT_EQ (screen.strips.size(), 2);

    // After the screen has gone a late answer does nothing.
    rig.screen.reset();
    // The callbacks outlive the screen, so they must notice that it is gone. An empty answer would
    // otherwise erase both markers, which is why the count of 2 proves that it was ignored.
    onSave ({}, {});
    EXPECT_EQ (rig.library.findSong ("a")->markers.size(), 2u);
}

TEST (LiveSetlist, MixerStripsEditTheSongAndExpandingKeepsTheScroll)
{
    StageRig rig;
    auto& song = rig.addSong ("a", "A");

    // Adds 19 tracks to the first, 20 in all. Each added one has two sub-tracks, which gives the
    // expand step below a known number of new strips.
    for (int t = 1; t < 20; ++t)
    {
        auto track = song.tracks[0];
        track.name = "Faixa " + juce::String (t);
        track.subs.push_back (track.subs[0]);
        song.tracks.push_back (track);
    }

    // At this small size 20 strips do not fit, so there is something to scroll; the width check
    // below makes sure of it.
    auto& screen = rig.open (1180, 656);
    screen.openShow ({}, 0);
    ASSERT_EQ (screen.strips.size(), 20);
    EXPECT_GT (screen.stripHolder.getWidth(), screen.stripViewport.getWidth());

    // A strip's fader and buttons write into the library song and mark the mix.
    screen.strips[3]->fader.setValue (0.5, juce::sendNotificationSync);
    screen.strips[3]->muteButton.triggerClick();
    pumpFor (20);
    EXPECT_FLOAT_EQ (rig.library.findSong ("a")->tracks[3].volume, 0.5f);
    EXPECT_TRUE (rig.library.findSong ("a")->tracks[3].mute);
    EXPECT_TRUE (screen.mixChanged);

    screen.stripViewport.setViewPosition (500, 0);
    screen.strips[10]->subsButton.triggerClick();
    // Expanding track 10 adds a strip for each of its two sub-tracks, 20 + 2 = 22. The strips are
    // rebuilt on a later message, and that rebuild must not throw the scroll position back to 0.
    ASSERT_TRUE (pumpUntil ([&]
                            { return screen.strips.size() == 22; }));
    EXPECT_EQ (screen.stripViewport.getViewPositionX(), 500);
    EXPECT_TRUE (rig.library.findSong ("a")->tracks[10].expanded);
    EXPECT_EQ (screen.stripHolder.groups.size(), 1u);

    // "Zerar mix" puts every level back to 0 dB, mute and solo off.
    screen.resetMixButton.triggerClick();
    pumpFor (20);
    EXPECT_FLOAT_EQ (rig.library.findSong ("a")->tracks[3].volume, 1.0f);
    EXPECT_FALSE (rig.library.findSong ("a")->tracks[3].mute);
    EXPECT_NEAR (screen.strips[3]->fader.getValue(), 1.0, 1.0e-6);
}

TEST (LiveSetlist, ClicksLeaveTheKeyboardToTheStageKeys)
{
    StageRig rig;
    rig.addSong ("a", "A");
    rig.addSong ("b", "B");
    auto& screen = rig.open();
    screen.openShow ({}, 0);

    // Walks the component tree and reports the first child that accepts keyboard focus. Text
    // editors are exempt because they need it for typing, though their own children are still
    // searched. It is a std::function because a lambda held in auto could not call itself by name.
    std::function<bool (juce::Component&)> anyWantsFocus = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
            if ((dynamic_cast<juce::TextEditor*> (child) == nullptr && child->getWantsKeyboardFocus()) || anyWantsFocus (*child))
                return true;

        return false;
    };

    // A button or slider that took focus on a click would get the key presses first, and the
    // stage's shortcuts could stop working after a mouse click.
    EXPECT_FALSE (anyWantsFocus (screen));
}

TEST (LiveSetlist, StageScreenSnapshots)
{
    StageRig rig;
    auto& a = rig.addSong ("a", "Primeira", 2.0);
    a.key = "G";
    a.producer = "Fulano";
    a.style = "Pop";
    a.markers = { { "m1", "Intro", 0.0, {}, {}, {} }, { "m2", juce::String::fromUTF8 (u8"Refrão"), 1.0, {}, {}, {} } };
    Track extra;
    extra.name = "Metais";
    extra.instrument = "Metais";
    // Expanded from the start, so the pictures show sub-track strips without a click.
    extra.expanded = true;

    for (auto* name : { "Trompete", "Sax", "Trombone" })
    {
        Sub sub;
        sub.name = name;
        sub.file = (rig.folder / (juce::String (name) + ".wav")).getFullPathName();
        // Each sub-track gets a real two-second tone, so that it loads instead of being listed as
        // a missing file.
        writeToneWav (juce::File (sub.file), 2.0, 0.1f);
        extra.subs.push_back (sub);
    }

    a.tracks.push_back (extra);
    rig.addSong ("b", "Segunda");
    rig.addShow ("s", "Festa de fim de ano", { { "Abertura", { "a", "b" } } });

    // The main window's default and smallest content sizes (below its 64-pixel top bar).
    for (auto size : { juce::Point<int> (1440, 816), juce::Point<int> (1180, 656) })
    {
        auto& screen = rig.open (size.x, size.y);
        screen.openShow ("s", 0);
        screen.setRemoteStatus (true, 1, 2);
        rig.engine.play();
        rig.render (0.5);
        // One tick by hand brings the strips and labels up to the rendered state before the
        // picture is taken.
        screen.timerCallback();
        savePng (snapshot (screen), "live-stage-" + juce::String (size.x) + "x" + juce::String (size.y));
        // Paused after the picture, so the next size does not begin with the engine still running.
        rig.engine.pause();
        // The pictures are saved to be looked at; the strip count is what the test itself checks.
        EXPECT_EQ (screen.strips.size(), 5); // two tracks, the three sub-tracks of the shown one
    }
}

} // namespace tra::test
