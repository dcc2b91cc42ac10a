/*
 * Drives GroovanaHost and the plugincheck functions with fixture plug-ins, from loading and its
 * refusals through live playback and MIDI capture to offline renders. Tests hand the host a
 * pattern and a hand-made transport, call processBlock themselves, and then read back what the
 * plug-in received from key=value lines in its state text. Rendered files are measured with the
 * sox tools, so the host's own figures have an outside check. The checker path, the verdict cache
 * and the environment variables belong to the whole process, so tests that lean on them set them
 * up first. Parts of a render's end run on the message thread, which is why the threaded tests
 * pump messages while they wait.
 */
#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/audio/PluginCheck.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>

using namespace tra;
using tra::drums::Event;

namespace
{
// Every load of these suites is checked in the child first, as in the program.
const bool checkerSet = (plugincheck::setCheckerPath (juce::File (TRA_PLUGIN_CHECKER)), true);

// The fixtures are mostly loaded with these values, and expected samples are worked out from them.
// Some results are written out as plain numbers, such as 24000 frames for half a second, so a new
// rate means changing those as well.
constexpr double rate = 48000.0;
constexpr int block = 512;

// Builds a three-byte MIDI event. The time is in beats when the event goes into a pattern, but
// events captured from live MIDI come back with song time in seconds. Status 0x99 is a note-on for
// channel 10 and 0x89 its note-off.
Event ev (double time, int status, int d1, int d2)
{
    Event e;
    e.time = time;
    e.data = { { (std::uint8_t) status, (std::uint8_t) d1, (std::uint8_t) d2 } };
    e.size = 3;
    return e;
}

// The events may be given in any order; they are sorted first and then frozen behind a shared
// pointer to const. A pattern is replaced as a whole and not edited, which lets one be swapped
// while another thread is processing.
GroovanaHost::Pattern patternOf (std::vector<Event> events)
{
    drums::sortEvents (events);
    return std::make_shared<const std::vector<Event>> (std::move (events));
}

GroovanaHost::Transport playingAt (double seconds, double bpm = 120.0)
{
    GroovanaHost::Transport t;
    t.playing = true;
    t.bpm = bpm;
    t.timeSeconds = seconds;
    // Seconds are often made by dividing a sample count by the rate, so multiplying back can land
    // a hair below the whole number. Rounding restores the count where a plain cast could lose one
    // sample.
    t.timeSamples = (juce::int64) std::llround (seconds * rate);
    return t;
}

// The VST3 host keeps a plug-in's own state bytes inside its XML state ("IComponent").
juce::String componentStateOf (const juce::String& hostStateText)
{
    // There are two layers to undo: the text is base64 of a binary block holding XML, and the
    // IComponent element in it is again base64, of the plug-in's own bytes. Text that does not
    // decode to such XML gives an empty string.
    juce::MemoryBlock state;
    state.fromBase64Encoding (hostStateText);

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
    {
        juce::MemoryBlock component;
        component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));
        return component.toString();
    }

    return {};
}

// The inverse of componentStateOf: it wraps plain text as the plug-in's own state so that a test
// can set values in the fixture through the host's normal state call.
juce::String hostStateFor (const juce::String& componentState)
{
    juce::XmlElement xml ("VST3PluginState");
    const juce::MemoryBlock bytes (componentState.toRawUTF8(), componentState.getNumBytesAsUTF8());
    xml.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    return state.toBase64Encoding();
}

// The fixture plug-in reports what it was given through its state text.
juce::String fixtureReport (const GroovanaHost& host, const juce::String& key)
{
    // The equals sign is part of the match, so a key that is only the beginning of another one
    // does not pick up the wrong line.
    for (const auto& line : juce::StringArray::fromLines (componentStateOf (host.getPluginStateText())))
        if (line.startsWith (key + "="))
            return line.fromFirstOccurrenceOf ("=", false, false);

    // A key that is not there yields a text naming it, so a comparison fails with a clear reason
    // instead of matching an empty value.
    return "<missing " + key + ">";
}

// The report is a list of tokens: N512:38:90 is a note-on at sample 512 for key 38 with velocity
// 90, F a note-off and C a controller with its channel first. Samples count from the fixture's own
// start, not from song time, and the list keeps growing from block to block, so tests compare it
// with an earlier count or a known offset.
juce::StringArray fixtureEvents (const GroovanaHost& host, const juce::String& prefix = {})
{
    juce::StringArray all, chosen;
    all.addTokens (fixtureReport (host, "events"), " ", {});
    all.removeEmptyStrings();

    for (const auto& e : all)
        if (e.startsWith (prefix))
            chosen.add (e);

    return chosen;
}

// Two channels of silence. As the buffers start at zero, a peak of 0 after a call means that no
// sound was written into them.
struct Stereo
{
    explicit Stereo (int n) :
        left ((size_t) n, 0.0f), right ((size_t) n, 0.0f) {}
    float peak() const
    {
        float p = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            p = std::max ({ p, std::abs (left[i]), std::abs (right[i]) });
        return p;
    }
    std::vector<float> left, right;
};

// The audio is thrown away: callers look at what reached the plug-in, through fixtureReport and
// fixtureEvents.
void run (GroovanaHost& host, const GroovanaHost::Transport& t, int n = block)
{
    Stereo out (n);
    host.processBlock (out.left.data(), out.right.data(), n, t);
}

class GroovanaHostLoaded : public ::testing::Test
{
protected:
    // The ASSERT leaves only this helper when a load fails; the calling test goes on with nothing
    // loaded.
    void loadFixture (const char* bundle, bool allowOthers)
    {
        juce::String error;
        ASSERT_TRUE (host.load (bundle, rate, block, error, allowOthers)) << error;
        EXPECT_TRUE (error.isEmpty());
    }

    GroovanaHost host;
};
} // namespace

//==============================================================================
TEST (GroovanaHostIdentity, DrumPluginCheck)
{
    struct Case
    {
        const char* maker;
        const char* name;
        const char* format;
        bool drum;
    };
    // Maker and name are compared without regard to case or outer spaces, but the format must be
    // exactly VST3, so the lower-case spelling is refused. The name has to match whole: a longer
    // one that merely begins with it does not count.
    const Case cases[] {
        { "ZELM", "Groovana", "VST3", true },
        { "zelm ", "GROOVANA", "VST3", true },
        { " Zelm", "groovana  ", "VST3", true },
        { "ZELM", "Groovana", "vst3", false },
        { "ZELM", "Groovana", "AudioUnit", false },
        { "ZELM", "Groovana 2", "VST3", false },
        { "Outra", "Groovana", "VST3", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.maker) + "|" + c.name + "|" + c.format);
        juce::PluginDescription d;
        d.manufacturerName = c.maker;
        d.name = c.name;
        d.pluginFormatName = c.format;
        EXPECT_EQ (GroovanaHost::isDrumPlugin (d), c.drum);
    }
}

TEST (GroovanaHostIdentity, LoadErrorTexts)
{
    tra::test::TempFolder temp;
    // An empty folder with the right ending exists, so it passes the not-found check and fails
    // later, at opening.
    const auto notAPlugin = temp / "Vazio.vst3";
    notAPlugin.createDirectory();
    const auto missing = (temp / "Nada.vst3").getFullPathName();
    const auto u = [] (const char* s)
    { return juce::String::fromUTF8 (s); };

    struct Case
    {
        juce::String path;
        bool allowOthers;
        juce::String error;
    };
    // The allowOthers flag picks the wording as well as the rule. An empty, missing or relative
    // path is not found; with others allowed the text ends in the path as given, so an empty path
    // leaves it ending after the colon. The effect is refused as no instrument when others are
    // allowed, and as not being the drum machine when they are not.
    const Case cases[] {
        { {}, false, u (u8"O Groovana não está instalado neste computador.") },
        { missing, false, u (u8"O Groovana não está instalado neste computador.") },
        { "relativo/Groovana.vst3", false, u (u8"O Groovana não está instalado neste computador.") },
        { {}, true, u (u8"O instrumento não foi encontrado: ") },
        { missing, true, u (u8"O instrumento não foi encontrado: ") + missing },
        { TRA_FIXTURE_EFFECT, true, u (u8"Este plugin não é um instrumento (VSTi). Escolha um instrumento, como o Kontakt.") },
        { TRA_FIXTURE_EFFECT, false, u (u8"Este plugin não é o Groovana. O TRILHORA só abre o Groovana.") },
        { TRA_FIXTURE_SYNTH, false, u (u8"Este plugin não é o Groovana. O TRILHORA só abre o Groovana.") },
        { notAPlugin.getFullPathName(), true, u (u8"Não foi possível abrir o plugin (Vazio.vst3).") },
        { notAPlugin.getFullPathName(), false, u (u8"Não foi possível abrir o arquivo do Groovana (Vazio.vst3).") },
        // Modules that give no factory or refuse to start: never handed to JUCE's hosting.
        { TRA_FIXTURE_NO_FACTORY, true, u (u8"Não foi possível abrir o plugin (SemFabrica.vst3).") },
        { TRA_FIXTURE_REFUSING, false, u (u8"Não foi possível abrir o arquivo do Groovana (Recusa.vst3).") },
        // Modules that crash JUCE's hosting, abort or hang: found out in the child.
        { TRA_FIXTURE_UNOPENABLE_GROOVANA, false, plugincheck::failedText() },
        { TRA_FIXTURE_UNOPENABLE_SYNTH, true, plugincheck::failedText() },
        { TRA_FIXTURE_ABORTING, true, plugincheck::failedText() },
        { TRA_FIXTURE_HANGING, true, plugincheck::failedText() },
    };

    // One host goes through all the cases, so a refusal must not leave anything behind that
    // changes the next one.
    GroovanaHost host;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path + (c.allowOthers ? " (others allowed)" : ""));
        // The text starts out filled, so a load that fails without writing its error would be
        // noticed.
        juce::String error = "old text";
        EXPECT_FALSE (host.load (c.path, rate, block, error, c.allowOthers));
        EXPECT_EQ (error, c.error);
        EXPECT_FALSE (host.isLoaded());
    }

    // The program is still here, and the next good instrument loads.
    juce::String error;
    EXPECT_TRUE (host.load (TRA_FIXTURE_SYNTH, rate, block, error, true)) << error;
}

TEST (GroovanaHostIdentity, OnlyAModuleThatGivesAFactoryIsHandedToTheHosting)
{
    tra::test::TempFolder temp;
    const auto empty = temp / "Vazio.vst3";
    empty.createDirectory();
    const auto garbage = temp / "Lixo.vst3";
    // This is the place inside a VST3 bundle where Linux keeps the module. The bundle is laid out
    // correctly and only its content is wrong, so the failure comes from loading the library and
    // not from finding it.
    const auto garbageModule = garbage.getChildFile ("Contents/x86_64-linux/Lixo.so");
    garbageModule.getParentDirectory().createDirectory();
    garbageModule.replaceWithText ("not a shared library");

    const std::pair<juce::String, bool> cases[] {
        { TRA_FIXTURE_SYNTH, true },
        { TRA_FIXTURE_EFFECT, true },
        { TRA_FIXTURE_UNOPENABLE_SYNTH, true }, // gives a factory; its instrument fails later
        { TRA_FIXTURE_NO_FACTORY, false },
        { TRA_FIXTURE_REFUSING, false },
        { empty.getFullPathName(), false },
        { garbage.getFullPathName(), false },
        { (temp / "Nada.vst3").getFullPathName(), false },
    };

    for (const auto& [bundle, gives] : cases)
        EXPECT_EQ (plugincheck::moduleGivesFactory (bundle), gives) << bundle;

    // The child reports such a module as listing nothing, and survives it.
    plugincheck::clearCache();
    // The cache was emptied just before, so these verdicts come from a new run of the child.
    // Giving no factory or refusing to start counts as having no instrument, which is different
    // from a crash.
    EXPECT_EQ (plugincheck::check (TRA_FIXTURE_NO_FACTORY), plugincheck::Verdict::noInstrument);
    EXPECT_EQ (plugincheck::check (TRA_FIXTURE_REFUSING), plugincheck::Verdict::noInstrument);
}

TEST (GroovanaHostIdentity, TheChildsVerdictIsKeptPerBundleSizeAndTime)
{
    const juce::String good (TRA_FIXTURE_SYNTH), bad (TRA_FIXTURE_ABORTING);
    plugincheck::clearCache();
    // These three calls fill the cache that the next step depends on; the order matters, because
    // the checker is taken away right after them.
    EXPECT_EQ (plugincheck::check (good), plugincheck::Verdict::opens);
    EXPECT_EQ (plugincheck::check (bad), plugincheck::Verdict::crashed);
    EXPECT_EQ (plugincheck::check (TRA_FIXTURE_EFFECT), plugincheck::Verdict::noInstrument);

    // With no child to ask, the verdicts come from the cache ...
    plugincheck::setCheckerPath (juce::File ("/nonexistent/trilhora-plugin-check"));
    EXPECT_EQ (plugincheck::check (good), plugincheck::Verdict::opens);
    EXPECT_EQ (plugincheck::check (bad), plugincheck::Verdict::crashed);

    // ... until the module changes.
    const auto module = juce::File (bad).getChildFile ("Contents/x86_64-linux/Aborta.so");
    ASSERT_TRUE (module.existsAsFile());
    const auto was = module.getLastModificationTime();
    // Only the time moves, while size and content stay, so the time alone must make the stored
    // verdict stale. With no child to ask, the answer becomes notChecked and the old crash verdict
    // is not reused.
    module.setLastModificationTime (was + juce::RelativeTime::seconds (2));
    EXPECT_EQ (plugincheck::check (bad), plugincheck::Verdict::notChecked);
    module.setLastModificationTime (was);

    // The path is shared by the whole process, and later loads need a working child again.
    plugincheck::setCheckerPath (juce::File (TRA_PLUGIN_CHECKER));
}

TEST (GroovanaHostIdentity, AcceptsTheDrumMachineAndOtherInstrumentsWhereAllowed)
{
    GroovanaHost host;
    juce::String error;

    ASSERT_TRUE (host.load (TRA_FIXTURE_GROOVANA, 0.0, 10, error, true)) << error;
    EXPECT_TRUE (host.isDrumMachine());
    EXPECT_EQ (host.getPluginName(), "Groovana");
    EXPECT_EQ (host.getPluginPath(), TRA_FIXTURE_GROOVANA);
    EXPECT_EQ (host.getSampleRate(), 48000.0); // not positive: 48000
    EXPECT_EQ (host.getBlockSize(), 64);       // at least 64
    EXPECT_EQ (fixtureReport (host, "prepared"), "1");

    // The second load replaces the first plug-in in the same host, and the name, the drum machine
    // flag and the prepared rate must all follow the new one.
    ASSERT_TRUE (host.load (TRA_FIXTURE_SYNTH, 44100.0, 256, error, true)) << error;
    EXPECT_FALSE (host.isDrumMachine());
    EXPECT_EQ (host.getPluginName(), "Seno Teste");
    EXPECT_EQ (fixtureReport (host, "rate"), "44100");

    // A failed load leaves nothing loaded, also when something was loaded before.
    EXPECT_FALSE (host.load (TRA_FIXTURE_EFFECT, 44100.0, 256, error, true));
    EXPECT_FALSE (host.isLoaded());
    EXPECT_TRUE (host.getPluginStateText().isEmpty());
}

TEST (GroovanaHostPaths, DefaultDrumPathAndCandidateOrder)
{
    tra::test::TempFolder temp;
    const auto home = temp / "home";
    home.createDirectory();

    // The member reads HOME while the object is built, so it has to stand before the setenv below.
    // The destructor puts the old value back however the test is left.
    struct RestoreHome
    {
        ~RestoreHome() { setenv ("HOME", old.toRawUTF8(), 1); }
        juce::String old = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    } restoreHome;

    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("TRILHORA_GROOVANA_VST3");

    const auto userDefault = home.getChildFile (".vst3").getChildFile ("Groovana.vst3");
    const auto systemOne = juce::File ("/usr/local/lib/vst3/Groovana.vst3");
    const auto systemTwo = juce::File ("/usr/lib/vst3/Groovana.vst3");

    // The home folder is still empty, so the answer depends on what this machine has installed:
    // the first system folder that holds the plug-in, or the user's path, returned even though
    // nothing is there yet.
    const auto expectedDefault = systemOne.exists() ? systemOne : systemTwo.exists() ? systemTwo
                                                                                     : userDefault;
    EXPECT_EQ (GroovanaHost::getDefaultDrumPluginPath(), expectedDefault);

    userDefault.createDirectory();
    EXPECT_EQ (GroovanaHost::getDefaultDrumPluginPath(), userDefault); // the user's folder comes first

    const auto fromEnv = (temp / "env").getChildFile ("Groovana.vst3");
    const auto fromSetting = (temp / "setting").getChildFile ("Groovana.vst3");
    fromSetting.createDirectory();

    // The search order is the environment variable, then the setting, then the default path. A
    // step whose path does not exist is passed over, so the variable takes effect only after its
    // folder has been created further down.
    EXPECT_EQ (GroovanaHost::findDrumPlugin (fromSetting.getFullPathName()), fromSetting);
    EXPECT_EQ (GroovanaHost::findDrumPlugin ({}), userDefault);

    setenv ("TRILHORA_GROOVANA_VST3", fromEnv.getFullPathName().toRawUTF8(), 1); // missing: the setting wins
    EXPECT_EQ (GroovanaHost::findDrumPlugin (fromSetting.getFullPathName()), fromSetting);

    fromEnv.createDirectory();
    EXPECT_EQ (GroovanaHost::findDrumPlugin (fromSetting.getFullPathName()), fromEnv);

    unsetenv ("TRILHORA_GROOVANA_VST3");
    // A setting that names a missing bundle falls back to the default in the same way.
    EXPECT_EQ (GroovanaHost::findDrumPlugin ((temp / "nada").getFullPathName()), userDefault);
}

TEST (GroovanaHostPlayHead, PositionFromTransport)
{
    struct Case
    {
        double bpm;
        int num, den;
        double seconds, offset;
        double ppq, expectBpm;
        int bar;
        double barStart;
        int expectNum, expectDen;
    };
    // The position in beats is (seconds - offset) x bpm / 60: (3.0 - 0.6) x 100 / 60 = 4. A bar
    // lasts beatsPerBar of these beats whatever the unit is, so in 6/8 position 13 lies in bar 2,
    // which starts at 12. Before the offset the bar is rounded down: -1 in 4/4 lies in bar -1,
    // starting at -4.
    const Case cases[] {
        { 100.0, 6, 8, 3.0, 0.6, 4.0, 100.0, 0, 0.0, 6, 8 },
        { 120.0, 6, 8, 6.5, 0.0, 13.0, 120.0, 2, 12.0, 6, 8 },
        { 120.0, 4, 4, 0.0, 0.5, -1.0, 120.0, -1, -4.0, 4, 4 },
        { 0.0, 0, 64, 3.0, 0.0, 1.0, 20.0, 1, 1.0, 1, 32 },
        { 1000.0, 4, 4, 0.15, 0.0, 1.0, 400.0, 0, 0.0, 4, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        // Out-of-range values are limited before the position is worked out. 0 bpm counts as 20,
        // so 3 s is beat 1; 1000 bpm counts as 400, so 0.15 s is beat 1 too. A meter of 0/64
        // becomes 1/32.
        GroovanaHost::Transport t;
        t.playing = true;
        t.bpm = c.bpm;
        t.beatsPerBar = c.num;
        t.beatUnit = c.den;
        t.timeSeconds = c.seconds;
        t.offsetSeconds = c.offset;
        t.timeSamples = 1234;

        const auto info = GroovanaHost::makePositionInfo (t);
        EXPECT_DOUBLE_EQ (*info.getBpm(), c.expectBpm);
        EXPECT_NEAR (*info.getPpqPosition(), c.ppq, 1e-9);
        EXPECT_EQ (*info.getBarCount(), c.bar);
        EXPECT_NEAR (*info.getPpqPositionOfLastBarStart(), c.barStart, 1e-9);
        EXPECT_EQ (info.getTimeSignature()->numerator, c.expectNum);
        EXPECT_EQ (info.getTimeSignature()->denominator, c.expectDen);
        EXPECT_EQ (*info.getTimeInSamples(), 1234);
        EXPECT_DOUBLE_EQ (*info.getTimeInSeconds(), c.seconds);
        EXPECT_TRUE (info.getIsPlaying());
        EXPECT_FALSE (info.getLoopPoints().hasValue());
    }
}

TEST_F (GroovanaHostLoaded, PluginSeesThePlayHead)
{
    loadFixture (TRA_FIXTURE_GROOVANA, false);

    // The values of the first row in the table above, now followed all the way into the plug-in:
    // beat 4 must come out at its end.
    auto t = playingAt (3.0, 100.0);
    t.beatsPerBar = 6;
    t.beatUnit = 8;
    t.offsetSeconds = 0.6;
    run (host, t);

    EXPECT_EQ (fixtureReport (host, "bpm"), "100");
    EXPECT_EQ (fixtureReport (host, "sig"), "6/8");
    EXPECT_NEAR (fixtureReport (host, "ppq").getDoubleValue(), 4.0, 1e-6);
    EXPECT_NEAR (fixtureReport (host, "seconds").getDoubleValue(), 3.0, 1e-6);
    EXPECT_EQ (fixtureReport (host, "playing"), "1");

    // A stopped block still carries a play head, with the tempo limited in the same way.
    t.playing = false;
    t.bpm = 0.0;
    run (host, t);
    EXPECT_EQ (fixtureReport (host, "bpm"), "20");
    EXPECT_EQ (fixtureReport (host, "playing"), "0");
}

//==============================================================================
TEST_F (GroovanaHostLoaded, PatternEventsLandOnTheirSamples)
{
    loadFixture (TRA_FIXTURE_GROOVANA, false);

    // At 120 bpm the first block ends at beat 512 / 48000 * 2; an event exactly there waits
    // for the next block and sounds at its first sample.
    const auto blockEnd = (block / rate + 0.0 - 0.0) * 120.0 / 60.0;
    // A block takes the events from its start up to, but not including, its end. blockEnd is
    // worked out like the host's own beat positions, so that the comparison falls exactly on the
    // edge.
    host.setPattern (patternOf ({ ev (0.0, 0x99, 36, 100), ev (blockEnd, 0x99, 38, 90), ev (0.5, 0x89, 36, 0) }));

    run (host, playingAt (0.0));
    EXPECT_EQ (fixtureEvents (host), juce::StringArray ({ "N0:36:100" }));

    // The log still holds the first note, so the whole list is compared: a note sent again in the
    // second block would show up here.
    run (host, playingAt (block / rate));
    EXPECT_EQ (fixtureEvents (host), juce::StringArray ({ "N0:36:100", "N512:38:90" }));
    EXPECT_EQ (host.getPatternNotesSent(), 2);

    // Beat 0.5 = 12000 samples: inside a block of 2048 that starts at 11000, processed in
    // chunks of the prepared size.
    run (host, playingAt (11000.0 / rate), 2048);
    // The plug-in had done 1024 samples before this block, although the song jumped to 11000. The
    // note-off lies 1000 samples into the block, in the second chunk of 512, and is logged at 1024
    // + 1000 = 2024.
    EXPECT_EQ (fixtureEvents (host, "F"), juce::StringArray ({ "F" + juce::String (1024 + 1000) + ":36" }));
    EXPECT_EQ (fixtureReport (host, "samples"), juce::String (1024 + 2048));
}

TEST_F (GroovanaHostLoaded, PatternTimingTable)
{
    loadFixture (TRA_FIXTURE_GROOVANA, false);

    struct Case
    {
        const char* name;
        double bpm, offset, blockStart, eventBeat;
        bool enabled, playing;
        int expectedSample;
    };
    // An event's time is offset + beat x 60 / bpm. Beat 0 with an offset of 0.25 s, in a block
    // starting 100 samples earlier, lands on sample 100; beat 1 at 20 bpm lies at 3 s and at 400
    // bpm at 0.15 s. A sample of -1 means that nothing may be sent.
    const Case cases[] {
        { "click offset moves beat 0", 120.0, 0.25, 0.25 - 100.0 / rate, 0.0, true, true, 100 },
        { "bpm 0 plays as 20", 0.0, 0.0, 3.0 - 256.0 / rate, 1.0, true, true, 256 },
        { "bpm above 400 plays as 400", 1000.0, 0.0, 0.15 - 10.0 / rate, 1.0, true, true, 10 },
        { "pattern disabled", 120.0, 0.0, 0.0, 0.0, false, true, -1 },
        { "transport stopped", 120.0, 0.0, 0.0, 0.0, true, false, -1 },
        { "event before the block", 120.0, 0.0, 1.0, 0.5, true, true, -1 },
    };

    // The fixture's sample counter runs on through all the cases, also those that send nothing.
    // The second case therefore expects its note at 512 + 256 = 768.
    juce::int64 samplesBefore = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.setPattern (patternOf ({ ev (c.eventBeat, 0x99, 42, 64) }));
        host.setPatternEnabled (c.enabled);

        auto t = playingAt (c.blockStart, c.bpm);
        t.offsetSeconds = c.offset;
        t.playing = c.playing;

        const auto before = fixtureEvents (host).size();
        run (host, t);
        const auto after = fixtureEvents (host);

        if (c.expectedSample < 0)
            EXPECT_EQ (after.size(), before);
        else
        {
            ASSERT_EQ (after.size(), before + 1);
            EXPECT_EQ (after[after.size() - 1], "N" + juce::String (samplesBefore + c.expectedSample) + ":42:64");
        }

        samplesBefore += block;
    }

    host.setPattern (nullptr);
    host.setPatternEnabled (true);
    run (host, playingAt (0.0));
    // Without a pattern the plug-in is still processed, so its counter moves on by one block.
    EXPECT_EQ (fixtureReport (host, "samples"), juce::String (samplesBefore + block));
}

//==============================================================================
namespace
{
// The note-on samples that the fixture logged since the given count of samples it had done.
std::vector<juce::int64> noteOnSamples (const GroovanaHost& host, juce::int64 since)
{
    // Positions are given relative to since, so a second pass on the same plug-in can be compared
    // with the same wanted list as the first one.
    std::vector<juce::int64> result;

    for (const auto& e : fixtureEvents (host, "N"))
        if (const auto at = e.substring (1).upToFirstOccurrenceOf (":", false, false).getLargeIntValue(); at >= since)
            result.push_back (at - since);

    return result;
}

// What went wrong between the samples wanted and those sent, or empty when they agree.
juce::String compareSamples (const std::vector<juce::int64>& got, const std::vector<juce::int64>& wanted)
{
    // Only the first difference is reported. After a lost or doubled note all later ones are
    // shifted, so the first one shows where it went wrong; a difference in length alone is told
    // last.
    for (size_t i = 0; i < juce::jmin (got.size(), wanted.size()); ++i)
        if (got[i] != wanted[i])
            return "note " + juce::String ((int) i) + " at sample " + juce::String (got[i]) + ", wanted " + juce::String (wanted[i]);

    if (got.size() != wanted.size())
        return "sent " + juce::String ((int) got.size()) + " of " + juce::String ((int) wanted.size());

    return {};
}
} // namespace

// Acceptance: a drum part of 1/16 notes for 5 minutes, at tempos whose 1/16 falls on whole
// samples and at one where it never does, live in blocks of one size or of mixed sizes (some
// longer than the host's own buffer, which it splits), and through the offline render: every
// note is sent once, at its own sample, never twice on a block edge nor lost there.
TEST (GroovanaHostSchedule, SixteenthsForFiveMinutesEachSentOnceOnTheirSample)
{
    struct Blocks
    {
        const char* name;
        int prepared;
        std::vector<int> sizes;
    };
    // The prepared size is what the host was told to expect. In the mixed case blocks of 1500 and
    // 2048 go beyond it and must be split, and those of 1 and 7 samples put block edges very close
    // together.
    const Blocks blockCases[] {
        { "blocks of 64", 64, { 64 } },
        { "blocks of 512", 512, { 512 } },
        { "mixed blocks", 512, { 64, 512, 100, 1500, 1, 333, 2048, 7 } },
    };
    // Tempos are whole tenths so that the wanted samples can be computed without rounding errors.
    // At 48000 Hz a 1/16 is exactly 7200 samples at 100 bpm, but about 7399.79 at 97.3 bpm.
    const int tempos[] { 1000, 1400, 1500, 973, 1200 }; // bpm x 10
    constexpr double seconds = 300.0;
    tra::test::TempFolder temp;

    for (const auto* bundle : { TRA_FIXTURE_GROOVANA, TRA_FIXTURE_SYNTH })
        for (const double sampleRate : { 44100.0, 48000.0 })
            for (const auto& blocks : blockCases)
                for (const int tempo : tempos)
                {
                    const bool drumMachine = juce::String (bundle) == TRA_FIXTURE_GROOVANA;

                    // Another instrument goes through the same schedule: one case of it.
                    if (! drumMachine && (tempo != 973 || sampleRate < 48000.0 || blocks.sizes.size() < 2))
                        continue;

                    SCOPED_TRACE (juce::String (bundle).fromLastOccurrenceOf ("/", false, false) + ", " + juce::String (tempo / 10.0) + " bpm, " + juce::String (sampleRate) + " Hz, " + blocks.name);
                    GroovanaHost host;
                    juce::String error;
                    ASSERT_TRUE (host.load (bundle, sampleRate, blocks.prepared, error, ! drumMachine)) << error;

                    // Note k lies at beat k / 4, at sample k * 15 * rate / bpm, rounded down.
                    const auto total = (juce::int64) (seconds * sampleRate);
                    std::vector<Event> events;
                    std::vector<juce::int64> wanted;

                    for (juce::int64 k = 0;; ++k)
                    {
                        // Integer division rounds down, which is the rule for a note between two
                        // samples: at 97.3 bpm and 48000 Hz note 1 belongs at 7399. The product
                        // goes far past 32 bits, to about 2 x 10^10 at 140 bpm, so it is computed
                        // in 64 bits.
                        const auto at = k * 150 * (juce::int64) sampleRate / tempo;

                        if (at >= total)
                            break;

                        // Each note ends a 1/64 later, so the fixture's sines do not pile up.
                        events.push_back (ev ((double) k / 4.0, 0x99, 36 + (int) (k % 4), 100));
                        events.push_back (ev ((double) k / 4.0 + 1.0 / 16.0, 0x89, 36 + (int) (k % 4), 0));
                        wanted.push_back (at);
                    }

                    host.setPattern (patternOf (events));

                    GroovanaHost::Transport t;
                    t.playing = true;
                    t.bpm = tempo / 10.0;
                    // As long as the largest entry in the block sizes; a longer block there needs
                    // longer buffers here.
                    std::vector<float> left (2048), right (2048);

                    for (size_t b = 0; t.timeSamples < total; ++b)
                    {
                        // The last block is cut short so that the plug-in has done exactly total
                        // samples. The render check further down relies on that number as its
                        // starting point.
                        const auto n = (int) juce::jmin ((juce::int64) blocks.sizes[b % blocks.sizes.size()], total - t.timeSamples);
                        // The time is derived anew from the sample count in each block, so no
                        // rounding error builds up over five minutes.
                        t.timeSeconds = (double) t.timeSamples / sampleRate;
                        host.processBlock (left.data(), right.data(), n, t);
                        t.timeSamples += n;
                    }

                    EXPECT_EQ (compareSamples (noteOnSamples (host, 0), wanted), juce::String()) << "live";
                    EXPECT_EQ (host.getPatternNotesSent(), (int) wanted.size());

                    // The render goes in steps of 512 whatever the device's blocks (the engine
                    // prepares the host for at least 4096).
                    if (blocks.prepared != 512 || blocks.sizes.size() > 1)
                        continue;

                    const auto file = temp / "render.wav";
                    t.timeSeconds = 0.0;
                    t.timeSamples = 0;
                    ASSERT_GE (host.renderToWav (events, t, seconds, file, nullptr), 0.0f);
                    // The render goes through the same plug-in, whose counter already stands at
                    // total, so that is subtracted to get positions from the start of the render.
                    EXPECT_EQ (compareSamples (noteOnSamples (host, total), wanted), juce::String()) << "render";
                    file.deleteFile();
                }
}

TEST_F (GroovanaHostLoaded, OtherInstrumentGetsAllNotesOffOnStopAndJump)
{
    const auto countSilencers = [this] (bool drum)
    {
        juce::String error;
        // ASSERT cannot be used in a lambda that returns a value. Loading anew for each run also
        // gives a fresh plug-in, whose log and sample counter start at zero.
        EXPECT_TRUE (host.load (drum ? TRA_FIXTURE_GROOVANA : TRA_FIXTURE_SYNTH, rate, block, error, true)) << error;

        const auto step = block / rate;
        std::vector<int> perBlock;
        const GroovanaHost::Transport blocks[] {
            playingAt (0.0),
            playingAt (step),
            playingAt (5.0), // the third one jumps
            playingAt (5.0 + step),
            GroovanaHost::Transport {},
            GroovanaHost::Transport {},
        };

        for (const auto& t : blocks)
        {
            const auto before = fixtureEvents (host, "C").size();
            run (host, t);
            perBlock.push_back (fixtureEvents (host, "C").size() - before);
        }

        return std::make_pair (perBlock, fixtureEvents (host, "C"));
    };

    const auto [synthCounts, synthEvents] = countSilencers (false);
    // 32 messages are two controllers, 64 and 123, on each of 16 channels. They come in the block
    // that jumps and in the first stopped one; starting, playing straight on and staying stopped
    // send none.
    EXPECT_EQ (synthCounts, (std::vector<int> { 0, 0, 32, 0, 32, 0 }));

    for (int ch = 1; ch <= 16; ++ch)
    {
        SCOPED_TRACE (ch);
        // The fifth block is the first stopped one, so its first sample is 4 x 512 = 2048.
        const auto stopAt = juce::String (4 * block);
        EXPECT_TRUE (synthEvents.contains ("C" + stopAt + ":" + juce::String (ch) + ":64:0"));
        EXPECT_TRUE (synthEvents.contains ("C" + stopAt + ":" + juce::String (ch) + ":123:0"));
    }

    const auto [drumCounts, drumEvents] = countSilencers (true);
    // The drum machine is sent none of these messages, neither on the jump nor on the stop.
    EXPECT_EQ (drumCounts, (std::vector<int> (6, 0)));
}

TEST_F (GroovanaHostLoaded, LiveMidiIsPlayedCountedAndCapturedWhilePlaying)
{
    loadFixture (TRA_FIXTURE_GROOVANA, false);
    const auto now = []
    { return juce::Time::getMillisecondCounterHiRes() * 0.001; };

    auto send = [&] (const juce::MidiMessage& m)
    {
        // The collector places messages by their time stamp, in seconds of the same millisecond
        // counter, so each one is stamped just before it is queued.
        auto stamped = m;
        stamped.setTimeStamp (now());
        host.getCollector().addMessageToQueue (stamped);
    };

    host.startMidiRecording (-5); // negative latency counts as 0
    send (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 99));
    send (juce::MidiMessage::programChange (10, 3)); // played, never captured
    run (host, GroovanaHost::Transport {});          // stopped: played but not captured

    // Only note-ons are counted; the program change went through without raising the number.
    EXPECT_EQ (host.getMidiNotesReceived(), 1);
    std::vector<Event> captured;
    host.takeRecordedEvents (captured);
    EXPECT_TRUE (captured.empty());

    host.startMidiRecording (100);
    send (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110));
    send (juce::MidiMessage::controllerEvent (10, 4, 60));
    run (host, playingAt (2.0));

    EXPECT_EQ (host.getMidiNotesReceived(), 2);
    host.takeRecordedEvents (captured);
    ASSERT_EQ (captured.size(), 2u);
    EXPECT_EQ (captured[0].data[0], 0x99);
    EXPECT_EQ (captured[0].data[1], 36);
    // Where the note falls in the block depends on when it was queued, so only a range can be
    // checked. The latency of 100 samples is taken off, which allows a time slightly before the
    // block's start at 2.0 s.
    EXPECT_GE (captured[0].time, 2.0 - 100.0 / rate);
    EXPECT_LT (captured[0].time, 2.0 + (block - 100.0) / rate);
    EXPECT_EQ (captured[1].data[0], 0xb9);
    EXPECT_EQ (fixtureEvents (host, "N").size(), 2);

    // The return value tells whether a recording was running, so the second call gives false.
    EXPECT_TRUE (host.stopMidiRecording());
    EXPECT_FALSE (host.stopMidiRecording());

    send (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110));
    run (host, playingAt (3.0));
    host.takeRecordedEvents (captured);
    // The vector was not emptied since the last take, so a size of 2 shows that the note played
    // after the stop was not added.
    EXPECT_EQ (captured.size(), 2u);
}

TEST_F (GroovanaHostLoaded, FullCaptureQueueDropsTheNewest)
{
    loadFixture (TRA_FIXTURE_GROOVANA, false);
    host.startMidiRecording (0);

    // 9000 controller moves over 20 blocks, nobody reading in between.
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < 450; ++i)
        {
            // The value is the running number modulo 128, so the values at both ends of the queue
            // tell which messages were kept.
            auto m = juce::MidiMessage::controllerEvent (1, 1, (b * 450 + i) % 128);
            m.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
            host.getCollector().addMessageToQueue (m);
        }

        run (host, playingAt (b * block / rate));
    }

    std::vector<Event> captured;
    host.takeRecordedEvents (captured);
    // The queue holds one event less than its slots. The 8191 oldest are kept, numbers 0 to 8190,
    // so the last value is 8190 % 128 = 126 and the rest of the 9000 are dropped.
    ASSERT_EQ (captured.size(), (size_t) GroovanaHost::captureSlots - 1);
    EXPECT_EQ (captured.front().data[2], 0);
    EXPECT_EQ (captured.back().data[2], (8190 % 128));
}

TEST_F (GroovanaHostLoaded, StateTextRoundTrip)
{
    loadFixture (TRA_FIXTURE_GROOVANA, false);

    host.setPluginStateText (hostStateFor ("level=0.5\n"));
    EXPECT_EQ (fixtureReport (host, "level"), "0.5");

    const auto text = host.getPluginStateText();
    // JUCE writes a memory block as its size in digits, a dot and then the data; this pins the
    // saved text to that form.
    EXPECT_TRUE (text.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));

    // An empty text and one holding zero bytes both carry no state, so they must leave the current
    // one as it is.
    host.setPluginStateText ({});
    host.setPluginStateText ("0.");
    EXPECT_EQ (fixtureReport (host, "level"), "0.5");

    GroovanaHost other;
    juce::String error;
    ASSERT_TRUE (other.load (TRA_FIXTURE_GROOVANA, rate, block, error, false));
    other.setPluginStateText (text);
    EXPECT_EQ (fixtureReport (other, "level"), "0.5");
}

TEST (GroovanaHostEmpty, DoesNothingWithoutAPlugin)
{
    GroovanaHost host;
    Stereo out (block);
    host.processBlock (out.left.data(), out.right.data(), block, playingAt (0.0));
    // None of these calls has a plug-in to act on; they must simply return. An empty host also
    // counts as a drum machine, since that is its state before a load.
    host.prepare (44100.0, 128);
    host.setPluginStateText ("5.abcde");
    host.releaseResources();

    EXPECT_EQ (out.peak(), 0.0f);
    EXPECT_FALSE (host.isLoaded());
    EXPECT_TRUE (host.isDrumMachine());
    EXPECT_TRUE (host.getPluginStateText().isEmpty());
    EXPECT_EQ (host.getOrCreateEditor(), nullptr);

    tra::test::TempFolder temp;
    // A render without a plug-in reports -1 before it creates a file.
    EXPECT_EQ (host.renderToWav ({}, {}, 1.0, temp / "x.wav", nullptr), -1.0f);
    EXPECT_FALSE ((temp / "x.wav").exists());
}

//==============================================================================
namespace
{
std::vector<Event> renderPattern()
{
    auto events = std::vector<Event> { ev (0.0, 0x90, 69, 127), ev (1.0, 0x80, 69, 0), ev (1.5, 0x90, 76, 100) };
    drums::sortEvents (events);
    return events;
}

juce::String soxi (const juce::String& option, const juce::File& file)
{
    return tra::test::runTool ({ "soxi", option, file.getFullPathName() }).trim();
}
} // namespace

// Acceptance: 1 s at 48 kHz gives 48000 stereo 24-bit frames of sound from the instrument.
TEST_F (GroovanaHostLoaded, RenderToWav)
{
    loadFixture (TRA_FIXTURE_SYNTH, true);
    tra::test::TempFolder temp;
    // The folder does not exist yet, so the render has to create it.
    const auto file = (temp / "render").getChildFile ("Bateria-v1.wav");

    std::vector<double> progress;
    // The transport stands at 7 s on purpose: a render takes tempo and meter from it but not the
    // position.
    const auto peak = host.renderToWav (renderPattern(), playingAt (7.0), 1.0, file, [&] (double f)
                                        { progress.push_back (f); return true; });

    ASSERT_GT (peak, 0.1f);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (soxi ("-s", file), "48000");
    EXPECT_EQ (soxi ("-c", file), "2");
    EXPECT_EQ (soxi ("-b", file), "24");
    EXPECT_EQ (soxi ("-r", file), "48000");

    // sox measures the finished file on its own, so the peak returned by the host is checked
    // against what was really written.
    const auto stats = tra::test::runTool ({ juce::String ("sox"), file.getFullPathName(), juce::String ("-n"), juce::String ("stat") });
    const auto maxAmp = stats.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getFloatValue();
    EXPECT_NEAR (maxAmp, peak, 1e-3) << stats;

    // Progress is called on every 64th step of 512 samples, starting with step 0. 1 s is 94 steps,
    // so there are two calls, at 0 and at 32768 / 48000, about 0.68, and none at the end.
    EXPECT_EQ (progress, (std::vector<double> { 0.0, 64.0 * 512.0 / 48000.0 }));
    EXPECT_EQ (fixtureReport (host, "samples"), "48000"); // 94 steps of 512, the last one shorter
    // The finished file must be alone in its folder, with no working file left beside it.
    EXPECT_EQ (temp.folder.getChildFile ("render").getNumberOfChildFiles (juce::File::findFiles), 1);

    // The render starts at song time 0, so the note at beat 0 sounded at its first sample.
    EXPECT_TRUE (fixtureEvents (host, "N").contains ("N0:69:127"));
    EXPECT_TRUE (fixtureEvents (host, "N").contains ("N36000:76:100")) << fixtureEvents (host).joinIntoString (" ");

    // The live path runs again afterwards.
    Stereo out (block);
    host.processBlock (out.left.data(), out.right.data(), block, GroovanaHost::Transport {});
    EXPECT_EQ (fixtureReport (host, "samples"), juce::String (48000 + block));
}

TEST_F (GroovanaHostLoaded, CancelledOrFailedRenderLeavesNoFile)
{
    loadFixture (TRA_FIXTURE_SYNTH, true);
    tra::test::TempFolder temp;
    const auto file = temp / "Bateria-v1.wav";
    file.replaceWithText ("an older render");

    int calls = 0;
    // The second progress call returns false and cancels the render after some audio has been
    // produced. The older file under that name is gone as well, and the folder ends up empty.
    EXPECT_EQ (host.renderToWav (renderPattern(), {}, 2.0, file, [&] (double)
                                 { return ++calls < 2; }),
               -1.0f);
    EXPECT_EQ (calls, 2);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    EXPECT_EQ (host.renderToWav (renderPattern(), {}, 0.0, file, nullptr), -1.0f);
    EXPECT_EQ (host.renderToWav (renderPattern(), {}, -1.0, file, nullptr), -1.0f);

    // A plain file stands where the target's folder would have to be, so the folder cannot be
    // made. The render must fail and leave that file untouched.
    const auto blocker = temp / "blocker";
    blocker.replaceWithText ("x");
    EXPECT_EQ (host.renderToWav (renderPattern(), {}, 1.0, blocker.getChildFile ("x.wav"), nullptr), -1.0f);
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}

TEST_F (GroovanaHostLoaded, RenderThatCannotWriteLeavesNoPartialFile)
{
    loadFixture (TRA_FIXTURE_SYNTH, true);
    tra::test::TempFolder temp;
    const auto file = temp / "Bateria-v1.wav";

    // Files of this process may not grow past 64 KiB: the render fails part way through.
    const auto result = tra::test::withFileSizeLimit (65536, [&]
                                                      { return host.renderToWav (renderPattern(), {}, 2.0, file, nullptr); });

    EXPECT_EQ (result, -1.0f);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // This needs 144000 bytes, more than the limit, so it also shows that the limit applied only
    // to the call above.
    EXPECT_GT (host.renderToWav (renderPattern(), {}, 0.5, file, nullptr), 0.0f); // the host still renders
    EXPECT_EQ (soxi ("-s", file), "24000");
}

TEST_F (GroovanaHostLoaded, DeviceRestartDuringRenderWaitsForTheRenderToEnd)
{
    loadFixture (TRA_FIXTURE_SYNTH, true);
    tra::test::TempFolder temp;
    const auto file = temp / "Bateria-v1.wav";

    // started tells this thread that the render is under way, and release lets it go on. Both are
    // atomic because two threads use them; peak is plain and is read only after the join.
    std::atomic<bool> started { false }, release { false };
    float peak = 0.0f;

    std::thread worker ([&]
                        { peak = host.renderToWav (renderPattern(), {}, 1.0, file, [&] (double)
                                                   {
            started = true;

            // Holds the render inside its progress call while the checks below run. The wait ends
            // after 5000 rounds, so a failed check cannot block the worker forever.
            for (int i = 0; i < 5000 && ! release; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            return true; }); });

    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return started.load(); }));
    EXPECT_TRUE (host.isRenderingOffline());

    // The audio thread and a device restart both keep their hands off the plug-in.
    Stereo out (block);
    // While the render owns the plug-in, the live call gives silence and prepare() only keeps the
    // new values, so the rate still reads 48000.
    host.processBlock (out.left.data(), out.right.data(), block, playingAt (0.0));
    host.prepare (44100.0, 256);
    EXPECT_EQ (host.getSampleRate(), 48000.0);
    EXPECT_EQ (out.peak(), 0.0f);

    release = true;
    worker.join();

    // The plug-in is prepared on the message thread after the render; until then the live
    // path stays silent.
    EXPECT_TRUE (host.isRenderingOffline());
    EXPECT_EQ (host.getSampleRate(), 48000.0);
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return ! host.isRenderingOffline(); }));

    EXPECT_GT (peak, 0.0f);
    // The file keeps the rate the render began with, although a restart at 44100 Hz was asked for
    // in the middle of it.
    EXPECT_EQ (soxi ("-r", file), "48000");
    EXPECT_EQ (soxi ("-s", file), "48000");

    // The restart's values arrived once the render was done.
    EXPECT_EQ (host.getSampleRate(), 44100.0);
    EXPECT_EQ (host.getBlockSize(), 256);
    EXPECT_EQ (fixtureReport (host, "rate"), "44100");
}

// The audio thread keeps calling while an offline render runs and the pattern is swapped
// again and again: the render completes whole and the live path carries on afterwards.
TEST_F (GroovanaHostLoaded, RenderWhileTheAudioThreadRunsAndPatternsChange)
{
    loadFixture (TRA_FIXTURE_SYNTH, true);
    tra::test::TempFolder temp;
    const auto file = temp / "Bateria-v1.wav";

    // The audio thread runs until stop is set and counts its blocks in liveBlocks, which later
    // shows that it is still turning after the render.
    std::atomic<bool> stop { false };
    std::atomic<int> liveBlocks { 0 };

    std::thread audio ([&]
                       {
        Stereo out (block);
        auto t = playingAt (0.0);

        while (! stop)
        {
            host.processBlock (out.left.data(), out.right.data(), block, t);
            t.timeSeconds += block / rate;
            t.timeSamples += block;
            ++liveBlocks;
        } });

    std::atomic<bool> rendered { false };
    float peak = 0.0f;
    std::thread worker ([&]
                        {
        peak = host.renderToWav (renderPattern(), {}, 1.0, file, nullptr);
        rendered = true; });

    for (int i = 0; ! rendered; ++i)
    {
        // Each pass replaces the pattern with other notes at another time, while the render works
        // from the events it was given and the audio thread keeps calling in.
        host.setPattern (patternOf ({ ev (i * 0.01, 0x90, 60 + i % 12, 100), ev (i * 0.01 + 0.5, 0x80, 60 + i % 12, 0) }));
        // The wait pumps messages, as this is the message thread and the render's hand-over is
        // delivered here.
        tra::test::pumpFor (1);
    }

    worker.join();
    const auto before = liveBlocks.load();
    // Counting starts after the worker has ended, so these blocks were all processed with the
    // render over.
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return liveBlocks > before + 10; }));
    stop = true;
    audio.join();

    EXPECT_GT (peak, 0.0f);
    EXPECT_EQ (soxi ("-s", file), "48000");
    EXPECT_EQ (soxi ("-c", file), "2");
}

// The drum slot may be emptied while a part renders: the host goes only once the render has
// completely finished with it, also when a device restart is still waiting to be applied.
TEST (GroovanaHostLifetime, DestroyingTheHostDuringARenderWaitsForTheRenderToFinish)
{
    for (const bool restartDuringRender : { false, true })
    {
        SCOPED_TRACE (restartDuringRender ? "with a device restart waiting" : "plain");
        auto host = std::make_unique<GroovanaHost>();
        juce::String error;
        ASSERT_TRUE (host->load (TRA_FIXTURE_SYNTH, rate, block, error, true)) << error;

        tra::test::TempFolder temp;
        const auto file = temp / "Bateria-v1.wav";
        std::atomic<bool> started { false };
        float peak = 0.0f;
        // The worker uses a plain pointer, because host itself is reset on this thread while the
        // render is still running.
        auto* rendering = host.get();

        std::thread worker ([&]
                            { peak = rendering->renderToWav (renderPattern(), {}, 1.0, file, [&] (double)
                                                             {
                started = true;
                // The pause in each of the two progress calls keeps the render busy long enough
                // for the reset to meet it half way.
                std::this_thread::sleep_for (std::chrono::milliseconds (30));
                return true; }); });

        ASSERT_TRUE (tra::test::pumpUntil ([&]
                                           { return started.load(); }));

        if (restartDuringRender)
            host->prepare (44100.0, 256);

        // The destructor has to block until renderToWav has returned, or the worker would go on
        // using a destroyed host. A complete file of 48000 frames shows that the render was waited
        // for and not cut off.
        host.reset();
        worker.join();
        tra::test::pumpFor (50); // a hand-over posted by the render finds the host gone

        EXPECT_GT (peak, 0.0f);
        EXPECT_EQ (soxi ("-s", file), "48000");
    }
}
