// The loop panel's dialogs, answered directly: new, rename and delete loops, and the export of a
// loop's parts with its folder named after the loop and the tempo.
#include "EditorTestSupport.h"

#include "common/platform/DesktopOpen.h"
#include "groovana/editor/LoopPanel.h"

using namespace groovana;
using namespace groovana::test;

namespace
{
// Accented text has to go through fromUTF8, since juce::String's plain const char* constructor
// expects ASCII.
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

const int caixa = pieceIndexForId ("caixa");

// Calls the panel's answer methods directly, as if the user had just confirmed a dialog, then
// checks the session, the files on disk and any alert that was shown.
struct GroovanaLoopDialogs : public EditorFixture
{
    GroovanaLoopDialogs() { panel = std::make_unique<LoopPanel> (*processor); }
    // The destructor body runs before the members are destroyed, so open alerts are closed while
    // the panel still exists.
    ~GroovanaLoopDialogs() override { closeAlerts(); }

    LoopSession& loops() { return processor->getLoopSession(); }
    juce::File loopsFolder() { return home.audioFolder().getChildFile ("Loops"); }

    /** The message of the alert that the last answer showed, then closes it; empty when none. */
    juce::String shownMessage()
    {
        // Lets the message loop run first, as an alert may appear only after the answer method has
        // returned.
        tra::test::pumpFor (20);
        auto* alert = findAlert();
        if (alert == nullptr)
            return {};
        // The text is copied before closing, because the alert must not be used afterwards.
        // Closing it also keeps this message from being found by the next check.
        auto text = alertMessage (*alert);
        closeAlerts();
        return text;
    }

    std::unique_ptr<LoopPanel> panel;
};
} // namespace

TEST_F (GroovanaLoopDialogs, NewLoopsRefuseANameTakenInTheirCategory)
{
    const auto forro = u (u8"Forró");
    // The file is put on disk without going through the session, so the refusal has to come from
    // what the folder holds.
    loopsFolder().getChildFile (forro).getChildFile ("Xote.ritmo").replaceWithText ("{}");

    // The spaces around the name are dropped before the comparison: "  Xote " still collides with
    // Xote.ritmo.
    panel->answerNewLoop (forro, "  Xote ", false);
    EXPECT_EQ (shownMessage(), u (u8"Já existe um loop com esse nome em Forró (ou o nome não é válido)."));

    loopsFolder().getChildFile (forro).getChildFile ("Xote.ritmo").deleteFile();
    loopsFolder().getChildFile (forro).getChildFile ("Xote").createDirectory(); // a MIDI-loop folder
    panel->answerNewLoop (forro, "Xote", false);
    EXPECT_TRUE (shownMessage().startsWith (u (u8"Já existe um loop com esse nome em Forró")));

    // A name of spaces alone is empty once trimmed and gets its own message instead of the one
    // about taken names.
    panel->answerNewLoop (forro, "   ", false);
    EXPECT_EQ (shownMessage(), "Digite o nome do loop.");

    // Names need to be unique only within a category, so Xote is accepted in Samba although Forró
    // has one.
    panel->answerNewLoop ("Samba", "Xote", false);
    EXPECT_EQ (shownMessage(), juce::String());
    EXPECT_EQ (loops().loopFilePath(), "Samba/Xote.ritmo");
}

TEST_F (GroovanaLoopDialogs, ANewLoopTakesTempoMeterAndMetronomeOfTheLoopInUse)
{
    ASSERT_TRUE (loops().createLoop ("Rock", "Valsa"));
    // Three values set on the loop in use, which the new loop is expected to copy.
    loops().setTempo (90.0);
    loops().setBeatsPerBar (3);
    loops().setMetronome (true);

    panel->answerNewLoop ("Rock", "Nova", true);
    EXPECT_EQ (shownMessage(), juce::String());
    const auto& r = loops().getRhythm();
    EXPECT_EQ (r.name, "Nova");
    EXPECT_DOUBLE_EQ (r.tempo, 90.0);
    EXPECT_EQ (r.compasso, 3);
    EXPECT_TRUE (r.metronomo);
    // This field is not set on Valsa above. The answer passed true as its last argument.
    EXPECT_TRUE (r.externo);
}

TEST_F (GroovanaLoopDialogs, RenameDeleteAndAnswersAboutAnotherLoop)
{
    ASSERT_TRUE (loops().createLoop ("Rock", "Um"));
    const auto um = loops().loopFilePath();
    // Creating a loop also puts it in use, so from here on "um" is the path of a loop that is no
    // longer current.
    ASSERT_TRUE (loops().createLoop ("Rock", "Dois"));
    const auto dois = loops().loopFilePath();

    // Same name and category: nothing happens and nothing is shown.
    panel->answerEditLoop (dois, "Rock", "Dois");
    EXPECT_EQ (shownMessage(), juce::String());

    // Answers about a loop that is no longer in use change nothing.
    panel->answerEditLoop (um, "Samba", "Renomeado");
    panel->answerDeleteLoop (um);
    EXPECT_EQ (loops().loopFilePath(), dois);
    EXPECT_TRUE (loopsFolder().getChildFile ("Rock/Um.ritmo").existsAsFile());
    EXPECT_TRUE (loopsFolder().getChildFile ("Rock/Dois.ritmo").existsAsFile());

    // Changing the category and name together moves the file, and the session's path follows it.
    panel->answerEditLoop (dois, "Samba", "Tres");
    EXPECT_EQ (shownMessage(), juce::String());
    EXPECT_EQ (loops().loopFilePath(), "Samba/Tres.ritmo");
    EXPECT_TRUE (loopsFolder().getChildFile ("Samba/Tres.ritmo").existsAsFile());

    // Rock/Um.ritmo still exists, so this rename is refused and Samba/Tres stays in use for the
    // deletion below.
    panel->answerEditLoop (loops().loopFilePath(), "Rock", "Um");
    EXPECT_EQ (shownMessage(), u (u8"Já existe um loop com esse nome em Rock."));

    // A deleted loop lands in the trash with its description.
    panel->answerDeleteLoop (loops().loopFilePath());
    EXPECT_EQ (shownMessage(), juce::String());
    EXPECT_FALSE (loopsFolder().getChildFile ("Samba/Tres.ritmo").exists());
    // The desktop trash lives under XDG_DATA_HOME: the deleted file goes to "files", and its
    // description to "info" under the same name plus ".trashinfo".
    const auto trash = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Trash");
    EXPECT_TRUE (trash.getChildFile ("files/Tres.ritmo").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Tres.ritmo.trashinfo").existsAsFile());
    EXPECT_NE (loops().loopFilePath(), "Samba/Tres.ritmo");
}

//==============================================================================
TEST_F (GroovanaLoopDialogs, ExportPartsFormatsAndTheFolderNamedAfterTheTempo)
{
    ASSERT_TRUE (loops().createLoop ("Rock", "Xote"));
    loops().setTempo (100.0);
    // Just parts 0 and 1 get hits, which is where the count of 2 in the export choices comes from.
    loops().setPartHits (0, { { 0.0, caixa, 100 } });
    loops().setPartHits (1, { { 1.0, caixa, 100 } });
    const auto id = loops().loopFilePath();

    // With an empty part selected, the only choice is to export everything. Selecting a part with
    // hits adds a second choice that names it.
    loops().selectPart (9); // V2, no hits
    EXPECT_EQ (panel->exportPartChoices(), juce::StringArray { "Todas as partes (2)" });
    loops().selectPart (1);
    EXPECT_EQ (panel->exportPartChoices().size(), 2);
    EXPECT_EQ (panel->exportPartChoices()[1], u (u8"Só a parte escolhida: Levada 2"));

    tra::test::TempFolder out;
    auto& engine = processor->getEngine();
    // The loop's own tempo is 100 but the host runs at 128. While the engine follows the host, the
    // folder must be named after 128.
    engine.followHostTempo.store (true);
    engine.hostBpm.store (128.0);
    engine.tempoInUse.store (128.0f);

    // Only MIDI, only the part the dialog named (the selection moved on meanwhile).
    loops().selectPart (0);
    // The second argument is the part index, with -1 for all parts, and the third the format: 2
    // writes MIDI only, 1 WAV only. Part 0 is selected by now, so file names with "Levada 2" prove
    // that the argument decides.
    panel->exportIntoFolder (id, 1, 2, 0, out.folder);
    const auto message = shownMessage();
    const auto destination = out.folder.getChildFile ("Xote (128 BPM)");
    // On failure the alert's text is printed, as it may say why no folder was made.
    ASSERT_TRUE (destination.isDirectory()) << message;
    EXPECT_TRUE (message.contains (u (u8"A pasta MIDI também abre no Groovana como loop")));
    EXPECT_TRUE (message.contains (destination.getFullPathName()));
    EXPECT_TRUE (destination.findChildFiles (juce::File::findFiles, true, "*.wav").isEmpty());
    const auto midi = destination.findChildFiles (juce::File::findFiles, true, "*.mid");
    ASSERT_FALSE (midi.isEmpty());
    for (const auto& f : midi)
        EXPECT_TRUE (f.getFileName().contains ("Levada 2")) << f.getFileName();

    // The count says what was written: the MIDI files and the folder's "ritmo.json".
    const auto written = destination.findChildFiles (juce::File::findFiles, true);
    EXPECT_TRUE (destination.getChildFile ("MIDI/ritmo.json").existsAsFile());
    EXPECT_EQ (written.size(), midi.size() + 1);
    EXPECT_TRUE (message.startsWith (juce::String (written.size()) + " arquivos salvos em:\n")) << message;

    // Only WAV: no MIDI note in the result.
    engine.followHostTempo.store (false);
    panel->exportIntoFolder (id, -1, 1, 2, out.folder);
    const auto wavMessage = shownMessage();
    EXPECT_FALSE (wavMessage.contains ("A pasta MIDI")) << wavMessage;
    EXPECT_EQ (out.folder.getChildFile ("Xote (100 BPM)").findChildFiles (juce::File::findFiles, true).size(), 2);
    EXPECT_TRUE (wavMessage.startsWith ("2 arquivos salvos em:")) << wavMessage;

    // A cancelled chooser, or another loop in use, exports nothing.
    panel->exportIntoFolder (id, -1, 0, 0, {});
    panel->exportIntoFolder ("Rock/Outro.ritmo", -1, 0, 0, out.folder);
    EXPECT_EQ (shownMessage(), juce::String());
}

TEST_F (GroovanaLoopDialogs, AFailedExportShowsItsError)
{
    ASSERT_TRUE (loops().createLoop ("Rock", "Xote"));
    loops().setPartHits (0, { { 0.0, caixa, 100 } });
    tra::test::TempFolder out;
    // A plain file already has the name the export wants for its folder, so the folder cannot be
    // created. The name must match exactly, including the new loop's 100 BPM.
    out.folder.getChildFile ("Xote (100 BPM)").replaceWithText ("a file where the folder should be");

    panel->exportIntoFolder (loops().loopFilePath(), -1, 0, 0, out.folder);
    tra::test::pumpFor (20);
    // The alert itself is needed for its title, so shownMessage, which closes it and returns just
    // the text, is not used here.
    auto* alert = findAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Exportar loop");
    EXPECT_TRUE (alertMessage (*alert).startsWith (u (u8"Não foi possível"))) << alertMessage (*alert);
    EXPECT_FALSE (alertMessage (*alert).contains ("arquivos salvos"));
}

TEST_F (GroovanaLoopDialogs, OpeningTheExportFolderHandsItOverAsOneValue)
{
    // The name holds shell syntax. If the path were ever pasted into a command line, the shell
    // would run the command and leave a file called "pwned".
    ASSERT_TRUE (loops().createLoop ("Rock", "x$(touch pwned)"));
    loops().setPartHits (0, { { 0.0, caixa, 100 } });
    tra::test::TempFolder out;

    juce::StringArray opened;
    // Replaces the desktop opener with one that records each path and reports success, so no file
    // manager starts. It captures a local by reference and must be removed before the test ends.
    common::setDesktopOpener ([&] (const juce::String& path)
                              { opened.add (path); return true; });
    panel->exportIntoFolder (loops().loopFilePath(), -1, 2, 0, out.folder);
    tra::test::pumpFor (20);
    auto* alert = findAlert();
    ASSERT_NE (alert, nullptr);

    juce::TextButton* open = nullptr;
    // The button is looked up by its caption among the alert's children.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Abrir a pasta")
            open = button;
    ASSERT_NE (open, nullptr);
    // triggerClick only posts the click, so the messages have to be pumped until the alert has
    // closed.
    open->triggerClick();
    tra::test::pumpUntil ([]
                          { return findAlert() == nullptr; });
    common::setDesktopOpener ({});

    const auto destination = out.folder.getChildFile ("x$(touch pwned) (100 BPM)");
    ASSERT_TRUE (destination.isDirectory());
    // Exactly one call with the whole path, neither split at the spaces nor altered.
    EXPECT_EQ (opened, juce::StringArray { destination.getFullPathName() });
    // A shell would have created the file in its working directory, so both likely places are
    // checked.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_FALSE (out.folder.getChildFile ("pwned").exists());
}
