// The self-test's groups of the studio click, the MIDI parts and editors, and the hosted plug-ins:
// every line in order without any plug-in, with the fresh drum machine, with another maker's
// instrument and with a bundle that is missing; where the drum plug-in is looked for; and that
// hosting the drum machine opens no network connection.
#include "trilhora/audio/PluginCheck.h"
#include "trilhora/selftest/SelfTestFolder.h"
#include "trilhora/selftest/SelfTestRun.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

using namespace tra;

namespace
{
// The comma expression calls setCheckerPath for its effect and yields true, so the path is set
// during static initialisation, before a test body in this file can load a bundle.
const bool checkerSet = (plugincheck::setCheckerPath (juce::File (TRA_PLUGIN_CHECKER)), true);

/** Sets (or with nullptr removes) an environment variable for the scope, then restores it. */
struct ScopedEnv
{
    // The name is kept as a pointer, not copied, so it must outlive the scope; the callers here
    // pass string literals.
    ScopedEnv (const char* nameToSet, const char* value) :
        name (nameToSet)
    {
        // The old value is copied into a std::string before the variable changes, because the
        // pointer from getenv may no longer be valid after setenv or unsetenv. The comma makes
        // both assignments the body of the one if.
        if (const auto* old = std::getenv (name))
            previous = old, hadValue = true;

        // Null and "" differ here: null removes the variable, while "" leaves it set but empty.
        // The lookup test below uses both.
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnv()
    {
        if (hadValue)
            setenv (name, previous.c_str(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::string previous;
    // Tells a variable that was unset from one that was set to an empty string; previous is empty
    // in both cases.
    bool hadValue = false;
};

/** One self-test run context over a private folder, as the runner makes it. */
struct GroupRun
{
    // The members are already built when the body runs, so prepare() works on a finished engine,
    // report and folder. A constructor cannot use ASSERT_TRUE, so the result is kept for the test
    // to check.
    GroupRun() { prepared = run.prepare(); }

    ~GroupRun()
    {
        // The drum host, the song and the run's identity host are let go while the engine and the
        // folder still exist; the folder is deleted last, once these no longer need it.
        engine.unloadDrumHost();
        engine.unloadSong();
        run.identityHost.reset();
        removeSelfTestFolder (folder);
    }

    juce::StringArray lines() const
    {
        // Splits the report into lines and drops the empty ones. Passing false keeps lines made of
        // spaces alone, and nothing is trimmed, so trailing spaces stay and the patterns must
        // include them.
        juce::StringArray result;
        result.addLines (report.getText());
        result.removeEmptyStrings (false);
        return result;
    }

    // Declaration order matters: members are built from top to bottom, and run is given engine,
    // report and folder while report is given passed. Moving run or report up would hand over
    // members not yet built; on destruction run goes first.
    AudioEngine engine;
    bool passed = true;
    SelfTestReport report { passed };
    juce::File folder = createSelfTestFolder();
    SelfTestRun run { engine, report, folder };
    bool prepared = false;
};

void expectLines (const juce::StringArray& lines, const std::vector<std::string>& patterns)
{
    // A mismatch in the count ends this helper, not the calling test, so the loop never indexes
    // past either list. The message prints the whole report.
    ASSERT_EQ (lines.size(), (int) patterns.size()) << lines.joinIntoString ("\n");

    // regex_match must cover the whole line, so extra text at either end fails, and literal
    // brackets and full stops in a pattern need a backslash.
    for (size_t i = 0; i < patterns.size(); ++i)
        EXPECT_TRUE (std::regex_match (lines[(int) i].toStdString(), std::regex (patterns[i]))) << lines[(int) i];
}

bool anyCandidateExists()
{
    // With the variable removed, the lookup is left with its fixed places. The result is worked
    // out before this scope ends and puts the variable back.
    ScopedEnv noVariable ("TRILHORA_GROOVANA_VST3", nullptr);
    return findSelfTestDrumPlugin() != juce::File();
}

/** This process's own TCP and UDP sockets (inodes), from its descriptors and its net tables. */
std::set<juce::String> ownInternetSockets()
{
    // Each socket descriptor is a link whose target reads like "socket:[12345]"; the number is the
    // inode that ties it to a row of the net tables.
    std::set<juce::String> open;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*", juce::File::findFilesAndDirectories))
    {
        // The target is no real path, so it may come back joined to the folder's path;
        // getFileName() keeps just the "socket:[12345]" part.
        const auto target = entry.getFile().getLinkedTarget().getFileName();

        if (target.startsWith ("socket:["))
            open.insert (target.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));
    }

    std::set<juce::String> internet;

    // These tables list the sockets of the whole network namespace, other processes included, so
    // rows are matched against the inodes gathered above. Unix sockets are not in these tables and
    // so drop out.
    for (const auto* table : { "tcp", "tcp6", "udp", "udp6" })
    {
        juce::StringArray rows;
        rows.addLines (juce::File (juce::String ("/proc/self/net/") + table).loadFileAsString());

        // Row 0 holds the column titles, so reading starts at 1.
        for (int i = 1; i < rows.size(); ++i)
        {
            juce::StringArray fields;
            fields.addTokens (rows[i], " ", {});
            fields.removeEmptyStrings();

            // Split on spaces, field 1 is the local address, field 2 the remote one and field 9
            // the inode. The size test passes over short rows, such as a blank last one, before
            // field 9 is read.
            if (fields.size() > 9 && open.count (fields[9]) > 0)
                internet.insert (juce::String (table) + ":" + fields[1] + "->" + fields[2]);
        }
    }

    return internet;
}
} // namespace

TEST (SelfTestInstrumentGroups, WithoutPlugInsTheClickMidiAndEditorChecksRunAndThePlugInGroupsAreSkipped)
{
    // An installed plug-in would make the drum machine group run instead of printing its skip
    // line, so the expected list could not match.
    if (anyCandidateExists())
        GTEST_SKIP() << "a Groovana.vst3 is installed on this computer";

    // Both variables are cleared before the run is made, and since g is declared after them it is
    // torn down while they are still cleared.
    ScopedEnv noDrums ("TRILHORA_GROOVANA_VST3", nullptr);
    ScopedEnv noInstrument ("TRILHORA_TEST_INSTRUMENT", nullptr);
    GroupRun g;
    ASSERT_TRUE (g.prepared);

    // The groups append to one report, so the order of these calls is the order of the lines
    // expected below.
    runStudioClickChecks (g.run);
    runDrumMidiChecks (g.run);
    runPianoRollChecks (g.run);
    runDrumMachineChecks (g.run);
    runInstrumentChecks (g.run);

    expectLines (g.lines(), {
                                R"(OK   estudio: ouve so o click com a musica parada \(pico 0\.[2-9][0-9]\) e para ao dar play)",
                                R"(OK   groovana: so aceita o plugin da ZELM)",
                                R"(OK   groovana: arquivo que nao e o Groovana e recusado)",
                                R"(OK   groovana: recebe BPM, compasso e posicao da musica \(2,5 s a 120 BPM com 0,5 s de inicio = tempo 4, compasso 2\))",
                                R"(OK   bateria MIDI: salva e le o \.mid \(notas e pedal do chimbal nos tempos certos\))",
                                R"(OK   bateria MIDI: tomada por cima troca so o trecho gravado)",
                                R"(OK   bateria MIDI: segundos <-> tempos da musica)",
                                R"(OK   bateria MIDI: separa notas e pedal do chimbal e junta de novo)",
                                R"(OK   bateria MIDI: quantizar 100% e 50%)",
                                R"(OK   editor da bateria: poe nota e quantiza na grade)",
                                R"(OK   editor da bateria: desfazer)",
                                R"(OK   editor da bateria: salvar entrega a bateria nova)",
                                R"(OK   piano roll: 88 teclas \(A0 a C8\) com o nome das notas)",
                                R"(OK   piano roll: le a duracao das notas gravadas)",
                                R"(OK   piano roll: duracao editada, nota nova com a grade e notas encostadas sem cortar \(pedal mantido\))",
                                R"(OK   bateria MIDI: fica salva na faixa da musica)",
                                R"(OK   instrumento VST3: fica salvo na faixa da musica)",
                                R"(OK   instrumento VST3: grava pitch bend e pedal de sustain)",
                                R"(OK   instrumento VST3: reconhece o audio gerado)",
                                R"(     \(Groovana nao encontrado neste computador: teste do plugin pulado\))",
                            });
    // The last expected line is information about a skipped group, not a check, so it leaves the
    // result true.
    EXPECT_TRUE (g.passed);

    // The click and studio mode are put back, and the refusing host lives on for the run.
    EXPECT_FALSE (g.engine.isClickAlone());
    EXPECT_FALSE (g.engine.isStudioMode());
    EXPECT_NE (g.run.identityHost, nullptr);
    EXPECT_TRUE (g.folder.getChildFile ("bateria.mid").existsAsFile());
}

// Checks the list of candidates first, then which of them is picked as the variable and the local
// build vary.
TEST (SelfTestInstrumentGroups, TheDrumPlugInIsLookedForInTheVariableTheInstallPlaceThenTheLocalBuild)
{
    if (anyCandidateExists())
        GTEST_SKIP() << "a Groovana.vst3 is installed on this computer";

    tra::test::TempFolder temp;
    const auto bundle = temp / "Groovana.vst3";
    // An empty folder is enough: a VST3 bundle is a folder on Linux, and this test looks places up
    // without loading anything.
    bundle.createDirectory();
    const auto localBuild = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                .getChildFile ("trilhora/build-run/groovana/plugin/Groovana_artefacts/RelWithDebInfo/VST3/Groovana.vst3");

    {
        ScopedEnv variable ("TRILHORA_GROOVANA_VST3", bundle.getFullPathName().toRawUTF8());
        const auto candidates = drumPluginCandidates();
        ASSERT_EQ (candidates.size(), 3);
        EXPECT_EQ (candidates[0], bundle.getFullPathName());
        EXPECT_EQ (candidates[1], GroovanaHost::getDefaultDrumPluginPath().getFullPathName());
        EXPECT_EQ (candidates[2], localBuild.getFullPathName());
    }

    // Value of the variable, whether the local build exists -> what is found.
    struct Case
    {
        const char* variable;
        bool localBuildExists;
        juce::File expected;
    };
    // The rows cover an unset, empty, relative and missing variable, then the fallback. In the
    // last row both places exist and the variable wins, while "/nao/existe/Groovana.vst3" falls
    // through to the local build.
    const Case cases[] = {
        { nullptr, false, {} },
        { "", false, {} },
        { "relativo/Groovana.vst3", false, {} },
        { "Groovana.vst3", false, bundle }, // relative to the working directory
        { "/nao/existe/Groovana.vst3", true, localBuild },
        { nullptr, true, localBuild },
        { "bundle", true, bundle },
    };

    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    // The working directory now holds Groovana.vst3, so that relative value resolves to the
    // bundle, while "relativo/Groovana.vst3" still names nothing.
    temp.folder.setAsCurrentWorkingDirectory();

    for (const auto& c : cases)
    {
        // The bundle's path is known at run time, so the word "bundle" in the table is swapped for
        // its absolute path. A null variable becomes an empty string here, which is why the next
        // line tests for null again.
        const auto value = c.variable != nullptr && juce::String (c.variable) == "bundle" ? bundle.getFullPathName() : juce::String (c.variable);
        ScopedEnv variable ("TRILHORA_GROOVANA_VST3", c.variable != nullptr ? value.toRawUTF8() : nullptr);

        if (c.localBuildExists)
            localBuild.createDirectory();

        EXPECT_EQ (findSelfTestDrumPlugin(), c.expected) << (c.variable != nullptr ? c.variable : "(unset)");
        // Takes the local build away again, so a row with localBuildExists false does not find the
        // one made for an earlier row.
        localBuild.getParentDirectory().deleteRecursively();
    }

    // Done before temp goes out of scope, so that the process does not stay in a deleted
    // directory.
    previousDirectory.setAsCurrentWorkingDirectory();

    juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("trilhora").deleteRecursively();
}

// Runs the whole drum machine group against the bundle and then reads the WAV it rendered, which
// stays in the run's folder until g is destroyed.
TEST (SelfTestInstrumentGroups, FreshDrumMachineTakesLiveRecordedAndPatternMidiRendersAndUnloads)
{
    ScopedEnv drums ("TRILHORA_GROOVANA_VST3", TRA_GROOVANA_BUNDLE);
    GroupRun g;
    ASSERT_TRUE (g.prepared);

    runDrumMachineChecks (g.run);

    const auto lines = g.lines();
    // The path goes into a regex, so its special characters are escaped: "/a/b.vst3" becomes
    // "/a/b\.vst3". In the replacement, $& stands for the matched character.
    const auto bundle = std::regex_replace (std::string (TRA_GROOVANA_BUNDLE), std::regex (R"([.()+\[\]])"), R"(\$&)");
    expectLines (lines, {
                            "OK   groovana: abre o plugin dentro do TRILHORA \\(" + bundle + "\\) ",
                            R"(OK   groovana: saida estereo)",
                            R"(OK   groovana: reconhecido como o Groovana \(nao como outro instrumento\))",
                            R"(OK   groovana: recebe as notas do controlador MIDI \([1-9][0-9]*\))",
                            R"(OK   groovana: guarda o estado \(kit e ajustes\))",
                            R"(     \(musica: 2\.000 s, chegou ao fim: 0, eventos: 1, notas recebidas: [2-9]\))",
                            R"(OK   groovana: grava a nota tocada com a musica andando \(caixa em 0\.5[0-9]{2} s\))",
                            R"(OK   groovana: toca a bateria gravada no tempo certo)",
                            R"(OK   groovana: gera o audio da bateria num WAV \(pico (0\.[0-9]*[1-9][0-9]*|1\.[0-9]{3})\))",
                            R"(OK   groovana: depois de gerar o audio volta a tocar ao vivo)",
                            R"(OK   groovana: fecha sem travar)",
                        });
    EXPECT_TRUE (g.passed);
    // The group has unloaded the host itself; the destructor of GroupRun has not run yet.
    EXPECT_FALSE (g.engine.hasDrumHost());

    // The rendered kick is the run's own kit's tone, in both channels.
    juce::AudioFormatManager formats;
    // Without a registered format the manager could not create a reader for the WAV.
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (g.folder.getChildFile ("bateria-gerada.wav")));
    ASSERT_NE (reader, nullptr);
    juce::Range<float> left;
    // Reads the lowest and highest sample of the first channel over the whole file. A silent
    // render would give an end of 0 and fail the 0.05 limit.
    reader->readMaxLevels (0, reader->lengthInSamples, &left, 1);
    EXPECT_GT (left.getEnd(), 0.05f);
}

TEST (SelfTestInstrumentGroups, ASilentDrumMachineFailsTheRenderLine)
{
    // Without the run's kit (and with no audio folder of its own) the drum machine renders silence.
    tra::test::TempFolder home;
    // HOME is changed before the engine and the plug-in exist, so whatever they look up there is
    // looked up in the empty folder.
    ScopedEnv emptyHome ("HOME", home.folder.getFullPathName().toRawUTF8());
    ScopedEnv drums ("TRILHORA_GROOVANA_VST3", TRA_GROOVANA_BUNDLE);
    GroupRun g;
    ASSERT_TRUE (g.prepared);
    // Must be set before the group runs; nothing else separates this run from the one that passes.
    g.run.giveDrumKit = false;

    runDrumMachineChecks (g.run);

    const auto lines = g.lines();
    // indexOf compares whole lines, so the peak must print as exactly 0.000. The line after it
    // must give the reason.
    const auto at = lines.indexOf ("FAIL groovana: gera o audio da bateria num WAV (pico 0.000)");
    ASSERT_GE (at, 0) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[at + 1], "     (o Groovana nao tocou som ao gerar o audio: nenhum kit carregado nele)");
    EXPECT_FALSE (g.passed);
}

TEST (SelfTestInstrumentGroups, ALiveNoteRecordedLateFailsItsLine)
{
    // Ten blocks of 512 samples at 48 kHz: the note reaches the host 107 ms after it was played.
    ScopedEnv drums ("TRILHORA_GROOVANA_VST3", TRA_GROOVANA_BUNDLE);
    GroupRun g;
    ASSERT_TRUE (g.prepared);
    // The delay is 10 x 512 / 48000 = 0.107 s, so a note that would be recorded at 0.500 s lands
    // at about 0.607 s, outside the 0.5xx the passing run shows.
    g.run.liveNoteDelayBlocks = 10;

    runDrumMachineChecks (g.run);

    const auto lines = g.lines();
    // The state line serves as an anchor: the line after it is the information about the song, and
    // the one after that is the recorded note's check.
    const auto at = lines.indexOf ("OK   groovana: guarda o estado (kit e ajustes)");
    ASSERT_GE (at, 0) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[at + 2].startsWith ("FAIL groovana: grava a nota tocada com a musica andando (caixa em 0.6")) << lines[at + 2];
    EXPECT_FALSE (g.passed);
}

TEST (SelfTestInstrumentGroups, AnotherMakersInstrumentIsRefusedAsDrumsOpensAsAnInstrumentAndLeavesNoRender)
{
    tra::test::TempFolder temp;
    // Set before GroupRun is built, because createSelfTestFolder() picks its place then. g is also
    // destroyed before temp, so its folder goes first.
    ScopedEnv tmp ("TMPDIR", temp.folder.getFullPathName().toRawUTF8());
    ScopedEnv instrument ("TRILHORA_TEST_INSTRUMENT", TRA_FIXTURE_SYNTH);
    GroupRun g;

    runInstrumentChecks (g.run);

    const auto name = juce::File (TRA_FIXTURE_SYNTH).getFileName().toStdString();
    expectLines (g.lines(), {
                                R"(OK   instrumento VST3: sem escolher, so o Groovana abre \(Este plugin não é o Groovana\. O TRILHORA só abre o Groovana\.\))",
                                "OK   instrumento VST3: abre " + name + R"( \([0-9]+\.[0-9] s\) )",
                                R"(OK   instrumento VST3: Seno Teste e um instrumento \(nao o Groovana\))",
                                R"(OK   instrumento VST3: recebe o teclado MIDI)",
                                R"(OK   instrumento VST3: gera o audio num WAV \(pico 0\.[0-9]*[1-9][0-9]*\))",
                                R"(OK   instrumento VST3: devolve os ajustes para guardar \([1-9][0-9]* bytes\))",
                                R"(OK   instrumento VST3: fecha sem travar)",
                            });
    EXPECT_TRUE (g.passed);
    EXPECT_FALSE (g.engine.hasDrumHost());

    // Only the run's own folder is left in the temporary folder; the render's folder went.
    juce::StringArray left;

    // The search does not go into subfolders, so each entry is something placed directly in the
    // temporary folder.
    for (const auto& entry : juce::RangedDirectoryIterator (temp.folder, false, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getFileName());

    // Compares the full list with a one-name list, so a leftover render folder fails it as surely
    // as a missing run folder.
    EXPECT_EQ (left, juce::StringArray (g.folder.getFileName()));
}

TEST (SelfTestInstrumentGroups, MissingOrCrashingInstrumentFailsTheRefusalAndTheOpeningAndEndsTheGroup)
{
    // Only the refusal for being another plug-in passes the first line: a bundle that is not
    // there, or one whose module crashes, is no proof that the drum slot admits only Groovana.
    struct Case
    {
        const char* bundle;
        // Null means the name is taken from the bundle's path, for the fixture whose path comes
        // from the build.
        const char* fileName;
        const char* firstError;
    };
    const Case cases[] = {
        { "/nao/existe/Nada.vst3", "Nada.vst3", u8"(O Groovana não está instalado neste computador.)" },
        { TRA_FIXTURE_ABORTING, nullptr, u8"(Este plugin não pôde ser aberto (ele travou ao ser carregado).)" },
    };

    for (const auto& c : cases)
    {
        // Declared inside the loop, so the variable is restored before the next case sets it.
        ScopedEnv instrument ("TRILHORA_TEST_INSTRUMENT", c.bundle);
        GroupRun g;

        runInstrumentChecks (g.run);

        const auto fileName = c.fileName != nullptr ? juce::String (c.fileName) : juce::File (c.bundle).getFileName();
        const auto lines = g.lines();
        // Exactly two lines show that the group stops once the opening fails; the later checks,
        // such as the keyboard and the render, add nothing.
        ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
        // The error text has accented letters, so it is decoded as UTF-8 rather than joined as
        // plain characters.
        EXPECT_EQ (lines[0], "FAIL instrumento VST3: sem escolher, so o Groovana abre " + juce::String::fromUTF8 (c.firstError)) << c.bundle;
        EXPECT_TRUE (lines[1].startsWith ("FAIL instrumento VST3: abre " + fileName + " (")) << lines[1];
        EXPECT_FALSE (g.passed);
        EXPECT_TRUE (g.report.finalText().endsWith ("RESULTADO: FALHOU\n"));
    }
}

TEST (SelfTestInstrumentGroups, HostingTheDrumMachineOpensNoNetworkConnection)
{
    // No web-service address and an empty home (no phone-remote setting): the drum machine
    // must neither ask for its version nor start its phone remote.
    ScopedEnv noService ("GROOVANA_API_URL", nullptr);
    AudioEngine engine;
    // Taken after the engine is made, so sockets the engine itself may open are in the baseline
    // and are not blamed on the plug-in.
    const auto before = ownInternetSockets();

    juce::String error;
    ASSERT_TRUE (engine.loadDrumHost (juce::File (TRA_GROOVANA_BUNDLE), error, false)) << error;
    tra::test::pumpFor (500);
    // Taken while the plug-in is still loaded, since unloading could close the very sockets this
    // looks for.
    const auto loaded = ownInternetSockets();
    engine.unloadDrumHost();

    // The entries hold table, local and remote address, so a new listening port shows up as well
    // as an outgoing connection.
    EXPECT_EQ (loaded, before);
}
