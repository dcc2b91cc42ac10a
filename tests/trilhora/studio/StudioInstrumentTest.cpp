// Instrument tracks in the studio with the fixture bundles of tests/fixtures/plugins: finding
// the drum machine, the instrument menu over a folder, a bundle that is no instrument, the
// states kept when switching, MIDI takes (count-in only, a punch in the middle checked with
// mido, the first save's "Original"), and rendering the part to a generated sub-track.
#include "InstrumentTestSupport.h"

#include "common/platform/DesktopOpen.h"
#include "common/platform/ScreenGrab.h"

namespace tra::test
{

TEST (StudioInstrument, FindingTheDrumMachine)
{
    InstrumentRig rig;
    auto& studio = rig.open (rig.drumSong());

    {
        // A path in the variable that does not exist is passed over and the search goes on to the
        // next place. The variable lasts for this block, so the lookups further down run without
        // it.
        ScopedEnv env ("TRILHORA_GROOVANA_VST3", (rig.vs / "nada.vst3").getFullPathName());
        EXPECT_EQ (studio.findGroovanaPlugin(), groovanaBundle);
    }

    {
        // An existing path in the variable wins over the bundle found a moment ago, whatever it
        // holds: the synth is returned although it is no drum machine.
        ScopedEnv env ("TRILHORA_GROOVANA_VST3", synthBundle.getFullPathName());
        EXPECT_EQ (studio.findGroovanaPlugin(), synthBundle);
    }

    rig.settings.user().setValue (settingsKeys::groovanaPath, (rig.vs / "nada.vst3").getFullPathName());
    // With a dead path in the setting the default place is the answer, returned even if nothing is
    // there; the caller has to test it with exists(), as the check below does.
    EXPECT_EQ (studio.findGroovanaPlugin(), GroovanaHost::getDefaultDrumPluginPath());

    // With nothing there, opening the drum machine offers to download or look for it.
    rig.settings.user().setValue (settingsKeys::groovanaPath, (rig.vs / "nada.vst3").getFullPathName());

    // On a machine with a drum machine in the default place, opening would load it instead of
    // asking, so this part runs where there is none.
    if (! GroovanaHost::getDefaultDrumPluginPath().exists())
    {
        // The false comes back before the question is answered: the alert is shown on its own, and
        // its buttons carry on from there.
        EXPECT_FALSE (studio.openInstrument());
        ASSERT_TRUE (pumpUntil ([]
                                { return findOnDesktop<juce::AlertWindow>() != nullptr; }));
        auto* alert = findOnDesktop<juce::AlertWindow>();
        EXPECT_EQ (alert->getName(), "Groovana");
        EXPECT_NE (findButton (*alert, "Baixar o Groovana"), nullptr);
        EXPECT_NE (findButton (*alert, utf8 (u8"Procurar o Groovana...")), nullptr);
        EXPECT_TRUE (answerAlert ("Fechar"));
        EXPECT_FALSE (rig.engine.hasDrumHost());

        // "Baixar o Groovana" opens the page of the setting through the desktop.
        juce::StringArray opened;
        // Replaces the desktop's opener, so the test records the address instead of starting a
        // browser. The lambda refers to the local list, which is why the opener is reset right
        // after the answer.
        common::setDesktopOpener ([&opened] (const juce::String& url)
                                  { opened.add (url); return true; });
        rig.settings.user().setValue (settingsKeys::groovanaDownloadUrl, "http://127.0.0.1:9/groovana");
        EXPECT_FALSE (studio.openInstrument());
        ASSERT_TRUE (pumpUntil ([]
                                { return findOnDesktop<juce::AlertWindow>() != nullptr; }));
        EXPECT_TRUE (answerAlert ("Baixar o Groovana"));
        common::setDesktopOpener ({});
        EXPECT_EQ (opened, juce::StringArray { "http://127.0.0.1:9/groovana" });
    }
}

TEST (StudioInstrument, AnEditorLargerThanTheScreenIsScaledOrScrolled)
{
    const juce::Rectangle<int> area (0, 0, 1016, 740); // 1000 x 700 for the editor

    struct Case
    {
        int width, height;
        bool resizable;
        float scale;
        bool scrolls;
        int viewportWidth, viewportHeight;
    };

    // The scale is the tighter of the two ratios with 2% taken off, but not below 0.5: 1200 x 1000
    // has 1000/1200 = 0.833 and 700/1000 = 0.7, so 0.7 x 0.98 = 0.686, while a width of 4000 would
    // give 0.245 and stops at 0.5. An editor that cannot be resized keeps scale 1 and scrolls:
    // 1200 x 600 gets a viewport 1000 wide and 608 high, the 600 plus the 8 passed in. One that
    // fits needs neither.
    for (auto c : { Case { 800, 600, true, 1.0f, false, 0, 0 }, Case { 1500, 700, true, 1000.0f / 1500.0f * 0.98f, false, 0, 0 }, Case { 1200, 1000, true, 0.7f * 0.98f, false, 0, 0 }, Case { 4000, 700, true, 0.5f, false, 0, 0 }, Case { 1200, 600, false, 1.0f, true, 1000, 608 }, Case { 900, 600, false, 1.0f, false, 0, 0 } })
    {
        const auto fit = fitInstrumentEditor (c.width, c.height, c.resizable, area, 8);
        EXPECT_NEAR (fit.scale, c.scale, 1e-6f) << c.width;
        EXPECT_EQ (fit.scrolls, c.scrolls) << c.width;
        EXPECT_EQ (fit.viewportWidth, c.viewportWidth) << c.width;
        EXPECT_EQ (fit.viewportHeight, c.viewportHeight) << c.width;
    }
}

TEST (StudioInstrument, TheMenuListsTheFoldersBundlesAndRefusesAnEffect)
{
    InstrumentRig rig;
    auto& studio = rig.open (rig.drumSong());
    const auto folder = rig.vs / "vst3";
    // Empty folders with the right ending are enough for the scan, so neither has to hold a
    // plug-in.
    folder.getChildFile ("A.vst3").createDirectory();
    folder.getChildFile ("Groovana.vst3").createDirectory();
    studio.setInstrumentScanFolder (folder);

    const auto candidates = studio.scanInstruments();
    ASSERT_EQ (candidates.size(), 2);
    auto menu = studio.buildInstrumentMenu (candidates);
    std::vector<std::pair<int, juce::String>> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader)
            items.push_back ({ -1, item.text });
        else if (! item.isSeparator)
            items.push_back ({ item.itemID, item.text });
    }

    // Two bundles were found but one is listed: the drum machine has its own fixed entry 1, so the
    // folder's copy is left out. The found instrument gets 100, away from the small fixed ids, of
    // which 3 opens the file chooser.
    const std::vector<std::pair<int, juce::String>> expected { { -1, "INSTRUMENTO DA FAIXA (toca o MIDI)" },
                                                               { 1, "Groovana (bateria virtual)" },
                                                               { 100, "A" },
                                                               { 3, "Procurar outro instrumento (.vst3)..." } };
    EXPECT_EQ (items, expected);

    studio.setInstrumentScanFolder (rig.vs / "vazia");
    (rig.vs / "vazia").createDirectory();
    auto empty = studio.buildInstrumentMenu (studio.scanInstruments());
    bool disabledShown = false;

    for (juce::PopupMenu::MenuItemIterator it (empty); it.next();)
        if (it.getItem().itemID == 2)
            disabledShown = ! it.getItem().isEnabled && it.getItem().text == "(nenhum VST3 em " + (rig.vs / "vazia").getFullPathName() + ")";

    EXPECT_TRUE (disabledShown);

    // An effect is a VST3 bundle like the others, so the file ending cannot tell it apart and it
    // has to be refused for what it is. The engine must then be left without a host.
    studio.setInstrument (effectBundle.getFullPathName());
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Instrumento");
    EXPECT_TRUE (alert.message.endsWith ("(ou volte para o Groovana).")) << alert.message;
    EXPECT_EQ (studio.getCurrentItemId(), groovanaTrackId);
    EXPECT_FALSE (rig.engine.hasDrumHost());
}

TEST (StudioInstrument, LookingForTheDrumMachineByHand)
{
    if (GroovanaHost::getDefaultDrumPluginPath().exists())
        GTEST_SKIP() << "a drum machine is installed at " << GroovanaHost::getDefaultDrumPluginPath().getFullPathName()
                     << ", so opening never asks for one";

    InstrumentRig rig;
    auto& studio = rig.open (rig.drumSong());
    // Stands in for the file dialog: it holds the studio's question until choose() answers it, so
    // the test decides when and with what.
    FakeChooser chooser;
    studio.setFileAsker (chooser.asker());
    const auto missing = (rig.vs / "nada.vst3").getFullPathName();

    struct Case
    {
        const char* what;
        juce::File chosen;
        // The path expected in the setting afterwards. A chosen bundle is stored even if it turns
        // out to be the wrong one, so the synth's path is expected here too.
        juce::String storedPath;
        bool loads;
    };

    // The case that loads stands last: the two before it leave the engine without a host, so each
    // round starts with nothing open.
    for (const auto& c : { Case { "cancel", {}, missing, false },
                           Case { "an instrument that is not the drum machine", synthBundle, synthBundle.getFullPathName(), false },
                           Case { "the drum machine", groovanaBundle, groovanaBundle.getFullPathName(), true } })
    {
        SCOPED_TRACE (c.what);
        // Put back to a path that is not there, because the round before may have stored an
        // existing bundle and opening would then take another way.
        rig.settings.user().setValue (settingsKeys::groovanaPath, missing);
        ASSERT_FALSE (studio.openInstrument());
        ASSERT_EQ (waitForAlert().title, "Groovana");
        ASSERT_TRUE (answerAlert (utf8 (u8"Procurar o Groovana...")));
        ASSERT_TRUE (pumpUntil ([&chooser]
                                { return chooser.asked(); }));
        EXPECT_EQ (chooser.title, utf8 (u8"Onde está o Groovana.vst3?"));
        chooser.choose (c.chosen);

        EXPECT_EQ (rig.settings.user().getValue (settingsKeys::groovanaPath), c.storedPath);
        EXPECT_EQ (rig.engine.hasDrumHost(), c.loads);

        if (c.loads)
        {
            EXPECT_TRUE (rig.engine.getDrumHost()->isDrumMachine());
            EXPECT_NE (studio.getInstrumentWindow(), nullptr);
            EXPECT_EQ (studio.getInstrumentWindowButton().getButtonText(), "Groovana: ligado (abrir)");
        }
        else if (c.chosen != juce::File())
        {
            // The setting now names the wrong bundle, and opening says so again.
            EXPECT_EQ (waitForAlert().title, "Groovana");
            closeAllAlerts();
        }
        else
        {
            EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);
        }
    }
}

TEST (StudioInstrument, ChoosingAnotherInstrumentByHand)
{
    InstrumentRig rig;
    auto& studio = rig.open (rig.drumSong());
    const auto folder = rig.vs / "vst3";
    folder.createDirectory();
    studio.setInstrumentScanFolder (folder);
    FakeChooser chooser;
    studio.setFileAsker (chooser.asker());
    // An existing folder without the .vst3 ending: choosing it must leave the instrument of the
    // case before in place, with no alert.
    const auto notABundle = rig.vs / "Sons";
    notABundle.createDirectory();

    enum class Host
    {
        none,
        drumMachine,
        other
    };

    struct Case
    {
        const char* what;
        juce::File chosen;
        // What the track stores afterwards. Empty means the drum machine, which is why choosing
        // that bundle by hand stores nothing; a refused effect's path is kept.
        juce::String plugin;
        Host host;
        juce::String alertTitle;
    };

    // In this order: each case starts where the one before it left the track.
    for (const auto& c : { Case { "cancel", {}, {}, Host::none, {} },
                           Case { "an instrument", synthBundle, synthBundle.getFullPathName(), Host::other, {} },
                           Case { "a folder that is no bundle", notABundle, synthBundle.getFullPathName(), Host::other, {} },
                           Case { "the drum machine's bundle", groovanaBundle, {}, Host::drumMachine, {} },
                           Case { "an effect", effectBundle, effectBundle.getFullPathName(), Host::none, "Instrumento" } })
    {
        SCOPED_TRACE (c.what);
        studio.instrumentMenuChosen (3, {});
        ASSERT_TRUE (chooser.asked());
        EXPECT_EQ (chooser.title, "Escolha o instrumento VST3 (ex.: Kontakt 7.vst3)");
        EXPECT_EQ (chooser.start, folder);
        EXPECT_EQ (chooser.pattern, "*.vst3");
        chooser.choose (c.chosen);

        EXPECT_EQ (studio.getSong().tracks[0].plugin, c.plugin);
        auto* host = rig.engine.getDrumHost();
        // A host may exist without a plug-in loaded in it, so both count as none; the same test
        // guards the isDrumMachine call below.
        EXPECT_EQ (host != nullptr && host->isLoaded(), c.host != Host::none);

        if (host != nullptr && host->isLoaded())
        {
            EXPECT_EQ (host->isDrumMachine(), c.host == Host::drumMachine);
        }

        if (c.alertTitle.isNotEmpty())
        {
            EXPECT_EQ (waitForAlert().title, c.alertTitle);
            closeAllAlerts();
        }
    }

    // An answer that comes after the studio closed changes nothing.
    studio.instrumentMenuChosen (3, {});
    ASSERT_TRUE (chooser.asked());
    // Destroys the studio while the question is still open. The reference studio is dead from here
    // on, so the test goes on through rig and chooser.
    rig.studio.reset();
    chooser.choose (synthBundle);
    EXPECT_FALSE (rig.engine.hasDrumHost());
}

// Two levels serve as marks: 0.5 set in the drum machine and 0.25 in the synth. After a switch,
// the level read back shows whose state was restored and whether the two were mixed up.
TEST (StudioInstrument, SwitchingKeepsEachInstrumentsState)
{
    InstrumentRig rig;
    auto& studio = rig.open (rig.drumSong());
    studio.selectMidiPart();

    ASSERT_TRUE (studio.openInstrument());
    ASSERT_TRUE (rig.engine.hasDrumHost());
    EXPECT_TRUE (rig.engine.getDrumHost()->isDrumMachine());
    ASSERT_NE (studio.getInstrumentWindow(), nullptr);
    EXPECT_EQ (studio.getInstrumentWindow()->getName(), "Groovana");
    EXPECT_TRUE ((bool) studio.getInstrumentWindow()->getProperties()[groovanaWindowProperty]);
    EXPECT_EQ (studio.getInstrumentWindowButton().getButtonText(), "Groovana: ligado (abrir)");
    savePng (studio.getInstrumentWindow()->createComponentSnapshot (studio.getInstrumentWindow()->getLocalBounds()),
             "studio-groovana-window");
    studio.setSize (RecordStudio::nominalWidth, RecordStudio::nominalHeight);
    savePng (snapshot (studio), "studio-drum-track");
    EXPECT_TRUE (studio.getDrumEditorButton().isVisible());
    EXPECT_FALSE (studio.getEditButton (0).isVisible());
    // The fixture keeps only its level from a state; the host wraps the plug-in's own bytes
    // in the VST3 state document, so the level is read and written inside it.
    auto innerText = [] (const juce::MemoryBlock& state)
    {
        // A state without the expected document or element gives an empty text, so the level reads
        // as 0 and the comparison fails instead of the test crashing.
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        juce::MemoryBlock inner;

        if (xml != nullptr)
            if (auto* component = xml->getChildByName ("IComponent"))
                inner.fromBase64Encoding (component->getAllSubText());

        return inner.toString();
    };
    auto levelIn = [&innerText] (const juce::String& stateText)
    {
        juce::MemoryBlock block;
        // MemoryBlock has its own text form with the size in front, so states are read and written
        // with its pair of functions and not with standard Base64.
        block.fromBase64Encoding (stateText);
        return innerText (block).fromFirstOccurrenceOf ("level=", false, false).upToFirstOccurrenceOf ("\n", false, false).getDoubleValue();
    };
    // Reads the state, changes the one value inside the inner text and sends the whole document
    // back, so everything else in it stays as the plug-in gave it.
    auto setLevel = [&rig] (double level)
    {
        auto* plugin = rig.engine.getDrumHost()->getPlugin();
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        // A fatal assertion inside a lambda leaves just the lambda. The test itself would go on,
        // and the level is therefore read back after the first call.
        ASSERT_NE (xml, nullptr);
        auto* component = xml->getChildByName ("IComponent");
        ASSERT_NE (component, nullptr);
        juce::MemoryBlock inner;
        inner.fromBase64Encoding (component->getAllSubText());
        auto text = inner.toString();
        const auto old = "level=" + text.fromFirstOccurrenceOf ("level=", false, false).upToFirstOccurrenceOf ("\n", false, false);
        text = text.replace (old, "level=" + juce::String (level));
        juce::MemoryBlock changed (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // The old text has to go first: addTextElement appends, and innerText joins all the text
        // under the element.
        component->deleteAllTextElements();
        component->addTextElement (changed.toBase64Encoding());
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*xml, out);
        plugin->setStateInformation (out.getData(), (int) out.getSize());
    };
    auto hostState = [&rig]
    { return rig.engine.getDrumHost()->getPluginStateText(); };

    setLevel (0.5);
    ASSERT_DOUBLE_EQ (levelIn (hostState()), 0.5);
    studio.setInstrument (synthBundle.getFullPathName());
    // The drum machine's state is kept in the user's settings, not with the song, and is stored on
    // leaving it.
    EXPECT_DOUBLE_EQ (levelIn (rig.settings.user().getValue (settingsKeys::groovanaState)), 0.5);
    ASSERT_TRUE (rig.engine.hasDrumHost());
    EXPECT_FALSE (rig.engine.getDrumHost()->isDrumMachine());
    EXPECT_EQ (studio.getSong().tracks[0].plugin, synthBundle.getFullPathName());
    EXPECT_EQ (rig.changes.back().tracks[0].plugin, synthBundle.getFullPathName());
    EXPECT_TRUE (studio.getStatusText().endsWith (" aberto. Escolha o som na janela dele e grave tocando o teclado MIDI (R)."));
    EXPECT_EQ (studio.getSubChooser().getText(), "MIDI - tocado pelo " + studio.instrumentDisplayName());
    setLevel (0.25);

    studio.setInstrument ({});
    // Another instrument's state goes to a file in the song's recordings folder, with the bundle's
    // name in it. The file holds the raw block, so it goes to innerText directly, without the text
    // decoding that levelIn does first.
    const auto stateFile = rig.recordings().getChildFile ("instrumento-bateria-" + synthBundle.getFileNameWithoutExtension() + ".state");
    ASSERT_TRUE (stateFile.existsAsFile()) << stateFile.getFullPathName();
    juce::MemoryBlock saved;
    ASSERT_TRUE (stateFile.loadFileAsData (saved));
    EXPECT_TRUE (innerText (saved).contains ("level=0.25"));
    ASSERT_TRUE (rig.engine.hasDrumHost());
    EXPECT_TRUE (rig.engine.getDrumHost()->isDrumMachine());
    EXPECT_DOUBLE_EQ (levelIn (hostState()), 0.5);

    studio.setInstrument (synthBundle.getFullPathName());
    EXPECT_DOUBLE_EQ (levelIn (hostState()), 0.25);

    // Closing the studio hands the engine back without an instrument.
    rig.studio.reset();
    EXPECT_FALSE (rig.engine.hasDrumHost());
}

TEST (StudioInstrument, MidiTakes)
{
    InstrumentRig rig;

    // A part with notes at beats 0, 4 and 12 and the hi-hat pedal down from beat 2 to beat 6;
    // the take runs from 2 s (beat 4) to 4 s (beat 8).
    const auto existing = rig.files.getChildFile ("parte.mid");
    const auto pedal = [] (double beat, int value)
    { return drums::makeEvent (juce::MidiMessage::controllerEvent (10, 64, value), beat); };
    // At 120 bpm a beat lasts half a second. The note at beat 4 starts exactly where the take does
    // and must be replaced, while the pedal is pressed before the take and released inside it:
    // cutting the range out alone would lose the release.
    ASSERT_TRUE (writeMidiFile ({ note (0.0, 36, true), note (0.5, 36, false), pedal (2.0, 127), note (4.0, 38, true), note (4.5, 38, false), pedal (6.0, 0), note (12.0, 42, true), note (12.5, 42, false) },
                                120.0,
                                4,
                                4,
                                existing));
    auto& studio = rig.open (rig.drumSong (existing.getFullPathName()));
    studio.selectMidiPart();
    ASSERT_TRUE (studio.openInstrument());

    // Only count-in notes: nothing is kept.
    studio.getCountInBox().setSelectedId (2, juce::sendNotificationSync);
    rig.engine.seek (2.0);
    studio.toggleRecording();
    ASSERT_TRUE (studio.isMidiRecording());
    rig.playNote (40);
    rig.render (0.5);
    studio.toggleRecording();
    EXPECT_EQ (studio.getStatusText(), utf8 (u8"Nenhuma nota gravada (a gravação começa depois da contagem)."));
    EXPECT_EQ (studio.getSong().tracks[0].midi, existing.getFullPathName());

    // Without a count-in the take starts at the play head. Rendering 0.5 s and then 1.5 s carries
    // it from 2 s to 4 s, with the note at about 2.5 s, which is beat 5.
    studio.getCountInBox().setSelectedId (1, juce::sendNotificationSync);
    rig.engine.seek (2.0);
    studio.toggleRecording();
    rig.render (0.5);
    rig.playNote (45);
    rig.playController (64, 127); // and left down when the take stops
    rig.render (1.5);
    studio.toggleRecording();

    const juce::File saved (studio.getSong().tracks[0].midi);
    EXPECT_EQ (saved.getFileName(), "BATERIA-midi-v1.mid");
    EXPECT_EQ (saved.getParentDirectory(), rig.recordings());
    ASSERT_NE (studio.currentVersions(), nullptr);
    // The first take saves two entries, the old file and the new one, so undo can return to a part
    // that was not recorded in the studio.
    ASSERT_EQ (studio.currentVersions()->size(), 2u);
    EXPECT_EQ ((*studio.currentVersions())[0].label, "Original (antes de mudar)");
    EXPECT_TRUE ((*studio.currentVersions())[1].label.startsWith ("Bateria ")) << (*studio.currentVersions())[1].label;
    // A note and a pedal press were played, but the pedal is no note, so the count is 1.
    EXPECT_TRUE (studio.getStatusText().startsWith ("Gravado: 1 notas.")) << studio.getStatusText();

    // mido: the note before the take and the one after it stay, the one inside is replaced.
    const auto notes = midoNoteOns (saved);
    ASSERT_EQ (notes.size(), 3) << notes.joinIntoString (" ");
    EXPECT_EQ (notes[0], "36@0.00");
    // The beat is left open, since the time of a played note follows the audio blocks and need not
    // fall exactly on beat 5.
    EXPECT_TRUE (notes[1].startsWith ("45@")) << notes[1];
    EXPECT_EQ (notes[2], "42@12.00");
    EXPECT_FALSE (notes.joinIntoString (" ").contains ("38@"));

    // Every note closed, and the pedal as the part holds it on each side of the take's edges.
    EXPECT_EQ (midoPunchProblems (saved, existing, 4.0, 8.0), juce::StringArray()) << midoPunchedPart (saved, existing, 4.0, 8.0).joinIntoString ("\n");
}

TEST (StudioInstrument, RenderingThePartToAudio)
{
    InstrumentRig rig;
    const auto part = rig.files.getChildFile ("parte.mid");
    ASSERT_TRUE (writeMidiFile ({ note (0.0, 36, true), note (1.0, 36, false), note (6.0, 38, true), note (7.0, 38, false) }, 120.0, 4, 4, part));
    auto& studio = rig.open (rig.drumSong (part.getFullPathName()));
    studio.selectMidiPart();

    // Without the instrument loaded, the first click only opens it.
    studio.renderMidiToAudio();
    auto alert = waitForAlert();
    EXPECT_EQ (alert.title, utf8 (u8"Gerar áudio"));
    EXPECT_TRUE (alert.message.startsWith ("O Groovana foi aberto. Confira o kit")) << alert.message;
    closeAllAlerts();
    EXPECT_EQ (studio.getSong().tracks[0].subs.size(), 0u);

    // A silent or cancelled render leaves nothing.
    for (float peak : { 0.0f, -1.0f })
    {
        // A renderer of the test's own returns the peak the studio goes by: 0 for silence, -1 for
        // a cancel. It writes a file in both cases, so the search for leftover WAV files shows
        // that the studio removed it.
        studio.setRenderer ([peak] (const std::vector<drums::Event>&, double, const juce::File& file)
                            {
                                writeWav24 (file, 2, 4800, [] (int, int) { return 0.0f; });
                                return peak; });
        studio.renderMidiToAudio();
        closeAllAlerts();
        EXPECT_EQ (studio.getSong().tracks[0].subs.size(), 0u) << peak;
        EXPECT_EQ (rig.recordings().findChildFiles (juce::File::findFiles, false, "*.wav").size(), 0) << peak;
    }

    // Left by the last round of the loop, the cancelled one, so the order of the two peaks
    // matters.
    EXPECT_EQ (studio.getStatusText(), utf8 (u8"Geração do áudio cancelada."));

    // A render that could not be written says so (it is no cancel).
    studio.setRenderer ([] (const std::vector<drums::Event>&, double, const juce::File&)
                        { return RecordStudio::renderFailed; });
    studio.renderMidiToAudio();
    alert = waitForAlert();
    EXPECT_EQ (alert.title, utf8 (u8"Gerar áudio"));
    EXPECT_TRUE (alert.message.startsWith (utf8 (u8"Não foi possível gravar o áudio gerado"))) << alert.message;
    closeAllAlerts();
    EXPECT_NE (studio.getStatusText(), utf8 (u8"Geração do áudio cancelada."));
    EXPECT_EQ (studio.getSong().tracks[0].subs.size(), 0u);

    // The real render through the host's offline path, in its progress window.
    studio.setRenderer ({});

    for (int round = 1; round <= 2; ++round)
    {
        // The render goes on behind its progress window after the call returns, so a further song
        // handed to the owner is the sign that it is done. Comparing with the count from before
        // keeps round 2 from being satisfied by round 1.
        const auto before = rig.changes.size();
        studio.renderMidiToAudio();
        ASSERT_TRUE (pumpUntil ([&]
                                { return rig.changes.size() > before; },
                                20000))
            << "round " << round;

        const auto& subs = studio.getSong().tracks[0].subs;
        // Still one in round 2: rendering again gives the generated sub-track a new file, v2,
        // instead of adding another sub-track.
        ASSERT_EQ (subs.size(), 1u);
        EXPECT_EQ (subs[0].name, "GROOVANA (GERADA)");
        const juce::File file (subs[0].file);
        EXPECT_EQ (file.getFileName(), "GROOVANA-GERADA-v" + juce::String (round) + ".wav");
        EXPECT_EQ (soxi ("-b", file), "24");
        EXPECT_EQ (soxi ("-c", file), "2");
        // The longer of the last event (3.5 s) and the loaded song (the first render's 6.5 s), then 3 s.
        EXPECT_NEAR (soxi ("-D", file).getDoubleValue(), round == 1 ? 6.5 : 9.5, 0.01);
    }

    studio.selectSub (0);
    ASSERT_NE (studio.currentVersions(), nullptr);
    ASSERT_EQ (studio.currentVersions()->size(), 2u);
    EXPECT_EQ ((*studio.currentVersions())[0].label, "Anterior");
    EXPECT_EQ ((*studio.currentVersions())[1].label, "Gerada do MIDI (2 notas)");

    studio.selectMidiPart();
    EXPECT_FALSE (studio.isListeningLive());
    EXPECT_EQ (studio.getListenButton().getButtonText(), utf8 (u8"Ouvindo: áudio gerado"));
    EXPECT_FALSE (studio.getLastMix().tracks[0].subs[0].mute);
    // The generated sub-track and the live instrument would sound the same part twice, so
    // listening live mutes the sub-track in the mix.
    studio.toggleListenSource();
    EXPECT_TRUE (studio.getLastMix().tracks[0].subs[0].mute);
    EXPECT_EQ (studio.getListenButton().getButtonText(), "Ouvindo: MIDI ao vivo (Groovana)");
}

TEST (StudioInstrument, RenderingThroughTheBuiltDrumMachine)
{
    const juce::File bundle { TRA_GROOVANA_BUNDLE };

    if (! bundle.isDirectory())
        GTEST_SKIP() << "Groovana.vst3 is not built at " << bundle.getFullPathName();

    // The drum machine reads its kits from the user's Documents: a private home with one kit
    // whose kick and snare are short sine bursts.
    TempFolder home;
    // Set before the rig exists, so the plug-in finds the private folders when it loads. Being
    // declared earlier, the variables and the folder also outlast the rig.
    ScopedEnv homeEnv ("HOME", home.folder.getFullPathName());
    ScopedEnv configEnv ("XDG_CONFIG_HOME", home.folder.getChildFile (".config").getFullPathName());
    ScopedEnv documentsEnv ("XDG_DOCUMENTS_DIR", {});
    const auto kit = home.folder.getChildFile ("Documents/Groovana/Audios/Acustico");

    for (const char* piece : { "Bumbo", "Caixa" })
    {
        const auto sample = kit.getChildFile (piece).getChildFile ("som.wav");
        sample.getParentDirectory().createDirectory();
        writeWav24 (
            sample, 1, 4410, [] (int, int i)
            { return 0.6f * std::sin ((float) i * 0.05f); },
            44100.0);
    }

    InstrumentRig rig;
    rig.settings.user().setValue (settingsKeys::groovanaPath, bundle.getFullPathName());

    // Hits up to beat 12 (6 s at 120 bpm), past the 4 s of audio the song has.
    const auto part = rig.files.getChildFile ("parte.mid");
    std::vector<drums::Event> events;

    // Seven hits, note 36 on beats 0, 4, 8 and 12 and note 38 on 2, 6 and 10, each closed a
    // quarter of a beat later. The last event is thus at beat 12.25.
    for (int beat = 0; beat <= 12; beat += 2)
    {
        events.push_back (note (beat, beat % 4 == 0 ? 36 : 38, true));
        events.push_back (note (beat + 0.25, beat % 4 == 0 ? 36 : 38, false));
    }

    ASSERT_TRUE (writeMidiFile (events, 120.0, 4, 4, part));
    // Turns a plain audio track into the drum track while it keeps its 4 s recording, which stays
    // the first sub-track when the generated one is added.
    auto song = rig.song ({ { "Guia", 4.0 } });
    song.tracks[0].id = "bateria";
    song.tracks[0].name = "Bateria";
    song.tracks[0].midi = part.getFullPathName();
    auto& studio = rig.open (song);
    studio.selectMidiPart();

    studio.renderMidiToAudio();
    EXPECT_TRUE (waitForAlert().message.startsWith ("O Groovana foi aberto. Confira o kit"));
    closeAllAlerts();
    ASSERT_TRUE (rig.engine.hasDrumHost());
    EXPECT_TRUE (rig.engine.getDrumHost()->isDrumMachine());
    EXPECT_EQ (rig.engine.getDrumHost()->getPluginName(), "Groovana");

    // The kit loads in the background: until it has, a render is silent and says so.
    for (int attempt = 0; attempt < 20 && rig.changes.empty(); ++attempt)
    {
        // A silent render hands over no song but shows an alert; either event ends the wait. After
        // the alert is closed a quarter of a second passes to let the kit load, for at most 20
        // tries.
        studio.renderMidiToAudio();
        pumpUntil ([&rig]
                   { return ! rig.changes.empty() || findOnDesktop<juce::AlertWindow>() != nullptr; },
                   20000);
        closeAllAlerts();
        pumpFor (250);
    }

    ASSERT_FALSE (rig.changes.empty()) << "the drum machine never sounded";
    const auto& subs = studio.getSong().tracks[0].subs;
    ASSERT_EQ (subs.size(), 2u);
    EXPECT_EQ (subs[1].name, "GROOVANA (GERADA)");
    const juce::File file (subs[1].file);
    EXPECT_EQ (file.getFileName(), "GROOVANA-GERADA-v1.wav");
    EXPECT_EQ (soxi ("-b", file), "24");
    EXPECT_EQ (soxi ("-c", file), "2");
    EXPECT_EQ (soxi ("-r", file), "48000");
    // The last event (beat 12.25, 6.125 s) is later than the song's 4 s; then 3 s more.
    EXPECT_NEAR (soxi ("-D", file).getDoubleValue(), 9.125, 0.01);

    const auto stat = runTool ({ "sox", file.getFullPathName(), "-n", "stat" });
    const auto peak = stat.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getDoubleValue();
    // The bursts peak at 0.6, so 0.05 leaves wide room for the kit's levels and still rules out a
    // nearly silent file.
    EXPECT_GT (peak, 0.05) << stat;
}

TEST (StudioInstrument, TheBuiltDrumMachineDrawsItsWindowWithoutAnyInput)
{
    const juce::File bundle { TRA_GROOVANA_BUNDLE };

    if (! bundle.isDirectory())
        GTEST_SKIP() << "Groovana.vst3 is not built at " << bundle.getFullPathName();

    // The drum machine's first start lands in a home of its own.
    TempFolder home;
    ScopedEnv drumHome ("GROOVANA_HOME", home.folder.getFullPathName());
    // Made after the variable is set, so the plug-in starts with its own home already in place.
    InstrumentRig rig;
    rig.settings.user().setValue (settingsKeys::groovanaPath, bundle.getFullPathName());
    auto& studio = rig.open (rig.drumSong());
    ASSERT_TRUE (studio.openInstrument());
    auto* window = studio.getInstrumentWindow();
    ASSERT_NE (window, nullptr);

    // Nobody moves the mouse or types: the program's own loop alone brings the whole editor to
    // the screen. Among the window's pixels as the screen shows them: the orange of its section
    // button, and none of the light grey the host paints where the plug-in's window is missing
    // (a pixel of that colour here and there is the editor's own).
    int orange = 0, grey = 0, area = 0;
    // The counters live outside and are cleared on each try, so a failure reports the last picture
    // and not a sum over all tries.
    const auto drawn = [&]
    {
        // Taken from the screen itself: a component snapshot would not contain the native window
        // the plug-in draws into.
        const auto picture = common::grabScreenArea (window->getScreenBounds());
        orange = grey = 0;
        area = picture.getWidth() * picture.getHeight();

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                orange += c.getRed() > 230 && c.getGreen() > 100 && c.getGreen() < 150 && c.getBlue() < 60 ? 1 : 0;
                grey += c == juce::Colours::lightgrey ? 1 : 0;
            }

        // Grey must stay under a thousandth of the picture: 700000 pixels allow 699. An empty
        // picture fails too, because it has no orange.
        return orange > 2000 && grey < area / 1000;
    };
    EXPECT_TRUE (pumpUntil (drawn, 10000)) << "the window shows " << orange << " orange and " << grey << " placeholder pixels";
    savePng (common::grabScreenArea (window->getScreenBounds()), "studio-groovana-window-on-screen");
}

} // namespace tra::test
