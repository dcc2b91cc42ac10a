/*
 * Checks how the machine settings and the factory presets reach the disk, using actual files in
 * temporary folders. The settings tests create a FreshHome first, because the configuration and
 * Documents folders are looked up through HOME, and then read and write "maquina.json" through the
 * engine's own functions. The factory preset tests hand installFactoryPresets() its source,
 * destination and list file directly. They call it several times in a row, because the list file
 * is what carries the knowledge of earlier copies from one call to the next.
 */
#include "groovana/engine/FactoryPresets.h"
#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/PresetState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace groovana;

namespace
{
/** HOME points into a temporary folder for this test's process: configuration and Documents
        folders are then ~/.config/Groovana and ~/Documents. */
struct FreshHome
{
    // The member home is built before this body runs, so the folder exists when HOME is pointed at
    // it. A test has to create its FreshHome before it asks for any path.
    FreshHome()
    {
        ::setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);
        // The override lives outside this object, so a value left by another test would hide the
        // Documents folder under HOME. It is cleared here and again in the destructor.
        setPresetsFolderOverride ({});
    }
    ~FreshHome() { setPresetsFolderOverride ({}); }
    tra::test::TempFolder home;
};

// Parses the file without readMachineSettings(), so a test sees what was really written and not
// values that were defaulted or clamped on reading. Text that is not JSON gives a void var, whose
// getDynamicObject() is null.
juce::var readJson (const juce::File& f)
{
    return juce::JSON::parse (f.loadFileAsString());
}
} // namespace

// Reading is what creates the file: readMachineSettings() finds none, returns the defaults and
// writes them. The rest of the test compares the written text with the expected keys, their order
// and their values.
TEST (GroovanaMachineSettings, FirstStartWritesTheDefaults)
{
    FreshHome h;
    EXPECT_EQ (configFolder(), h.home.folder.getChildFile (".config/Groovana"));
    EXPECT_EQ (machineSettingsFile(), configFolder().getChildFile ("maquina.json"));
    EXPECT_EQ (lastSessionFile(), configFolder().getChildFile ("configuracao.json"));
    // With a file already there, the checks below would say nothing about a first start, so the
    // test stops here.
    ASSERT_FALSE (machineSettingsFile().exists());

    const auto s = readMachineSettings();
    EXPECT_TRUE (s.audiosFolder.isEmpty() && s.presetsFolder.isEmpty());
    EXPECT_EQ (s.hiHatPedal, HiHatPedalSettings());
    EXPECT_TRUE (s.seguirTempoDoHost);

    ASSERT_TRUE (machineSettingsFile().existsAsFile());
    const auto raw = machineSettingsFile().loadFileAsString();
    // Taking out each CRLF pair leaves a CR or LF only where one stood alone: "a\r\nb\nc" becomes
    // "ab\nc" and fails.
    EXPECT_FALSE (raw.replace ("\r\n", "").containsAnyOf ("\r\n")) << "CRLF only";

    const auto doc = readJson (machineSettingsFile());
    const auto& props = doc.getDynamicObject()->getProperties();
    const juce::StringArray keys { "audiosFolder", "presetsFolder", "hiHatPedal", "seguirTempoDoHost", "botoesLoop" };
    // The loop below indexes by position, so the size has to match first. Position counts because
    // the properties keep the order in which they were written.
    ASSERT_EQ (props.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ (props.getName (i).toString(), keys[i]);

    EXPECT_EQ (doc["hiHatPedal"]["source"].toString(), "cc");
    EXPECT_EQ (doc["hiHatPedal"]["somAoFechar"].toString(), "velocidade");
    EXPECT_TRUE ((bool) doc["seguirTempoDoHost"]);

    // A name's position here is also its index in loopButtonNotes and loopButtonCcs: "A" is 0,
    // "Stop" is 13 and "Tempo+" is 15.
    const juce::StringArray order { "A", "B", "C", "D", "E", "F", "G", "H", "V1", "V2", "V3", "V4", "Final", "Stop", "Tempo-", "Tempo+" };
    const auto& buttons = doc["botoesLoop"].getDynamicObject()->getProperties();
    ASSERT_EQ (buttons.size(), 16);
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (buttons.getName (i).toString(), order[i]);
        EXPECT_EQ (loopButtonKey (i), order[i]);
        const auto& b = buttons.getValueAt (i);
        EXPECT_EQ (b.getDynamicObject()->getProperties().getName (0).toString(), "nota");
        EXPECT_EQ ((int) b["nota"], -1);
        EXPECT_EQ ((int) b["cc"], -1);
    }
}

// With no "maquina.json" yet, the first read takes the audio folder and the pedal from the last
// session and saves them. The presets folder in the same file is deliberately part of the input,
// to show that it is left behind.
TEST (GroovanaMachineSettings, MigrationTakesFolderAndPedalFromTheLastSession)
{
    FreshHome h;
    configFolder().createDirectory();
    // The threshold of 200 is above the range, so migrated values must be clamped too: it arrives
    // as 127, while number 44 and 90 ms pass unchanged.
    lastSessionFile().replaceWithText (R"({"kit":"Rock","audiosFolder":"/musica/Audios","presetsFolder":"/x",
        "hiHatPedal":{"source":"note","number":44,"threshold":200,"pisadaRapidaMs":90}})");

    const auto s = readMachineSettings();
    EXPECT_EQ (s.audiosFolder, "/musica/Audios");
    EXPECT_TRUE (s.presetsFolder.isEmpty()) << "nothing else is taken over";
    EXPECT_EQ (s.hiHatPedal.source, 1);
    EXPECT_EQ (s.hiHatPedal.number, 44);
    EXPECT_EQ (s.hiHatPedal.threshold, 127);
    EXPECT_EQ (s.hiHatPedal.pisadaRapidaMs, 90);
    EXPECT_EQ (s.loopButtonNotes[0], -1);
    EXPECT_TRUE (s.seguirTempoDoHost);
    // The migrated folder has to be in the file as well as in the returned value, or the next
    // start would migrate again.
    EXPECT_EQ (readJson (machineSettingsFile())["audiosFolder"].toString(), "/musica/Audios");
    EXPECT_TRUE (lastSessionFile().existsAsFile()) << "the last-session file stays";

    // A second read uses "maquina.json" as it is.
    lastSessionFile().replaceWithText (R"({"audiosFolder":"/outro"})");
    // The last session now says "/outro", so getting the old folder back shows that it was not
    // consulted a second time.
    EXPECT_EQ (readMachineSettings().audiosFolder, "/musica/Audios");

    // Without a pedal in the last session, the pedal stays at its defaults; an invalid
    // "maquina.json" is replaced by defaults plus what was migrated.
    for (auto* bad : { "[1,2]", "{ quebrado", "" })
    {
        SCOPED_TRACE (bad);
        // The three texts are valid JSON that is not an object, broken JSON, and nothing at all.
        // Each round writes its text afresh, because the read in the round before has replaced the
        // file with a valid one.
        machineSettingsFile().replaceWithText (bad);
        const auto t = readMachineSettings();
        EXPECT_EQ (t.audiosFolder, "/outro");
        EXPECT_EQ (t.hiHatPedal, HiHatPedalSettings());
        EXPECT_TRUE (readJson (machineSettingsFile()).getDynamicObject() != nullptr);
    }
}

TEST (GroovanaMachineSettings, ReadingClampsAndDefaultsAndWritingRoundTrips)
{
    FreshHome h;
    configFolder().createDirectory();
    // Stop (13) has a note above the range and a cc below it, which become 127 and -1. A (0) has
    // no cc and gets -1. Tempo+ (15) has a cc of 1e30, which must be limited before it becomes an
    // int, since that conversion is undefined for a value so large.
    machineSettingsFile().replaceWithText (R"({"botoesLoop":{"Stop":{"nota":200,"cc":-9},"A":{"nota":36},"Tempo+":{"cc":1e30}}})");

    auto s = readMachineSettings();
    EXPECT_EQ (s.loopButtonNotes[13], 127);
    EXPECT_EQ (s.loopButtonCcs[13], -1);
    EXPECT_EQ (s.loopButtonNotes[0], 36);
    EXPECT_EQ (s.loopButtonCcs[0], -1);
    EXPECT_EQ (s.loopButtonCcs[15], 127);
    EXPECT_TRUE (s.seguirTempoDoHost);
    EXPECT_EQ (s.hiHatPedal, HiHatPedalSettings());

    // The accented letter checks that the text survives writing and reading as UTF-8.
    s.audiosFolder = juce::String::fromUTF8 (u8"/home/u/Áudios");
    s.presetsFolder = "/home/u/Presets";
    s.seguirTempoDoHost = false;
    s.hiHatPedal.invert = true;
    // Notes run from 60 to 75 and ccs from 0 to 15, so two swapped slots, or notes swapped with
    // ccs, would show up.
    for (int i = 0; i < 16; ++i)
    {
        s.loopButtonNotes[(size_t) i] = 60 + i;
        s.loopButtonCcs[(size_t) i] = i;
    }
    ASSERT_TRUE (writeMachineSettings (s));

    const auto back = readMachineSettings();
    EXPECT_EQ (back.audiosFolder, s.audiosFolder);
    EXPECT_EQ (back.presetsFolder, s.presetsFolder);
    EXPECT_FALSE (back.seguirTempoDoHost);
    EXPECT_EQ (back.hiHatPedal, s.hiHatPedal);
    EXPECT_EQ (back.loopButtonNotes, s.loopButtonNotes);
    EXPECT_EQ (back.loopButtonCcs, s.loopButtonCcs);
}

TEST (GroovanaMachineSettings, PresetsFolderOverride)
{
    FreshHome h;
    EXPECT_EQ (presetsFolder(), h.home.folder.getChildFile ("Documents/Groovana/Presets"));
    EXPECT_FALSE (presetsFolder().exists()) << "not created by the lookup";

    // The override is used as the presets folder itself, with nothing appended, and an empty
    // string brings the default back.
    setPresetsFolderOverride ("/srv/presets da banda");
    EXPECT_EQ (presetsFolderOverride(), "/srv/presets da banda");
    EXPECT_EQ (presetsFolder(), juce::File ("/srv/presets da banda"));
    setPresetsFolderOverride ({});
    EXPECT_EQ (presetsFolder(), h.home.folder.getChildFile ("Documents/Groovana/Presets"));
}

// Runs the installer three times over the same list file: on an empty destination, after the user
// changed things, and with one more preset in the source.
TEST (GroovanaFactoryPresets, CopiedOnceEachAndListed)
{
    tra::test::TempFolder tmp;
    const auto source = tmp / "bundle/Presets";
    const auto dest = tmp / "user/Presets";
    const auto list = tmp / "config/presets-de-fabrica.txt";
    source.createDirectory();
    for (auto* name : { "Forro.groovana", "Rock.groovana", "Samba.groovana" })
        source.getChildFile (name).replaceWithText (juce::String ("fabrica ") + name);
    // These must not be copied: a file with another extension, and a preset inside a subfolder.
    // The count of 3 below would reveal either.
    source.getChildFile ("leia.txt").replaceWithText ("x");
    source.getChildFile ("Sub").createDirectory();
    source.getChildFile ("Sub/Escondido.groovana").replaceWithText ("x");

    installFactoryPresets (source, dest, list);

    EXPECT_EQ (dest.getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_EQ (dest.getChildFile ("Rock.groovana").loadFileAsString(), "fabrica Rock.groovana");
    auto names = juce::StringArray::fromLines (list.loadFileAsString());
    // Sorted so that the comparison does not depend on the order in which the folder was listed.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Forro.groovana", "Rock.groovana", "Samba.groovana" }));
    const auto raw = list.loadFileAsString();
    EXPECT_EQ (raw.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "CRLF between names";
    // The last name has no line ending, so a name added later needs a CRLF before it; the third
    // run checks exactly that.
    EXPECT_FALSE (raw.endsWithChar ('\n'));

    // The user deletes one and edits another: neither is restored or overwritten.
    dest.getChildFile ("Rock.groovana").deleteFile();
    dest.getChildFile ("Forro.groovana").replaceWithText ("meu");
    installFactoryPresets (source, dest, list);
    EXPECT_FALSE (dest.getChildFile ("Rock.groovana").exists());
    EXPECT_EQ (dest.getChildFile ("Forro.groovana").loadFileAsString(), "meu");
    EXPECT_EQ (list.loadFileAsString(), raw) << "the list did not grow, so it is not rewritten";

    // A later release adds a fourth: only it is copied, and its name appended.
    source.getChildFile ("Xote.groovana").replaceWithText ("fabrica Xote");
    installFactoryPresets (source, dest, list);
    EXPECT_TRUE (dest.getChildFile ("Xote.groovana").existsAsFile());
    EXPECT_FALSE (dest.getChildFile ("Rock.groovana").exists());
    EXPECT_TRUE (list.loadFileAsString().startsWith (raw + "\r\n"));
    EXPECT_TRUE (list.loadFileAsString().endsWith ("Xote.groovana"));
}

TEST (GroovanaFactoryPresets, ExistingFilesListCaseAndSameFolder)
{
    tra::test::TempFolder tmp;
    const auto source = tmp / "Presets";
    const auto dest = tmp / "user";
    const auto list = tmp / "config/presets-de-fabrica.txt";
    source.createDirectory();
    dest.createDirectory();
    source.getChildFile ("Rock.groovana").replaceWithText ("fabrica");
    source.getChildFile ("Baiao.groovana").replaceWithText ("fabrica");
    source.getChildFile ("Axe.groovana").replaceWithText ("fabrica");
    dest.getChildFile ("Rock.groovana").replaceWithText ("meu proprio");
    list.getParentDirectory().createDirectory();
    // Mixed line endings, an empty line and one with only spaces: the reader must still find two
    // names here, "baiao.groovana" and "Axe.groovana".
    list.replaceWithText ("baiao.groovana\r\n\r\n   \rAxe.groovana\n");

    installFactoryPresets (source, dest, list);

    EXPECT_EQ (dest.getChildFile ("Rock.groovana").loadFileAsString(), "meu proprio") << "own file kept";
    // Names are compared with case, so the listed "baiao.groovana" does not hold back
    // "Baiao.groovana".
    EXPECT_EQ (dest.getChildFile ("Baiao.groovana").loadFileAsString(), "fabrica") << "listed in another case";
    EXPECT_FALSE (dest.getChildFile ("Axe.groovana").exists()) << "listed";
    auto names = juce::StringArray::fromTokens (list.loadFileAsString(), "\r\n", "");
    names.removeEmptyStrings();
    // The two names already listed plus Rock and Baiao. Rock is added although the user's own file
    // kept it from being copied.
    EXPECT_EQ (names.size(), 4);
    EXPECT_TRUE (names.contains ("Rock.groovana") && names.contains ("Baiao.groovana"));
    EXPECT_FALSE (list.loadFileAsString().contains ("\r\n\r\n")) << "blank lines left out";

    // Source and destination are the same folder: nothing happens.
    const auto before = list.loadFileAsString();
    // A new name that an ordinary run would add to the list, so the unchanged list shows that the
    // call did nothing.
    source.getChildFile ("Novo.groovana").replaceWithText ("x");
    installFactoryPresets (source, source, list);
    EXPECT_EQ (list.loadFileAsString(), before);

    // A build without factory presets does nothing.
    installFactoryPresets (tmp / "nada", dest, list);
    EXPECT_EQ (list.loadFileAsString(), before);
}
