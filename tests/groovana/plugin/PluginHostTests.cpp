// Groovana.vst3 as any VST3 host sees it: loaded from the built bundle through JUCE's VST3 hosting.
#include "PluginTestSupport.h"
#include "common/util/ExactlyEqual.h"

#include "groovana/engine/PresetState.h"
#include "groovana/rhythm/RhythmFile.h"

#include <gtest/gtest.h>

using namespace groovana;

namespace
{
// Loads the built bundle through JUCE's VST3PluginFormat and drives it as a host would, checking
// its description, buses, sound, timing and saved state. The fixture writes a kit into a temporary
// home before a test creates an instance. State travels as XML wrapped in binary: componentState
// and presetJson unpack it, and setComponentState packs it again. Kit loading and state changes
// finish in the background, so tests pump messages and poll with a time limit. Where a test needs
// the kit loaded, it calls renderKick first.
const juce::String bundlePath (GROOVANA_VST3_BUNDLE);

/** The bytes the plug-in gave as its component state (the host wraps them in XML). */
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    // Stays empty when the blob is not JUCE's binary XML or has no IComponent child, so callers
    // see an empty block, not an error.
    juce::MemoryBlock bytes;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            bytes.fromBase64Encoding (component->getAllSubText());
    return bytes;
}

/** The preset JSON inside the component state (the wrapper appends its own private data). */
juce::String presetJson (juce::AudioPluginInstance& instance)
{
    const auto bytes = componentState (instance);
    // The length is passed because the block is raw bytes with no promised terminator.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    const int start = text.indexOfChar ('{');
    const int end = text.lastIndexOfChar ('}');
    // Keeps the text from the first "{" to the last "}", which drops what follows the JSON. The
    // end of substring is exclusive, hence the + 1. Without a pair of braces the result is an
    // empty string.
    return start >= 0 && end > start ? text.substring (start, end + 1) : juce::String();
}

// The reverse of componentState: puts raw bytes under the same element name, in base64, and hands
// them over as the host's saved state. An empty block gives an element with empty text.
void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

struct GroovanaPluginHost : public ::testing::Test
{
    GroovanaPluginHost()
    {
        // Must happen before create, so that an instance finds the kit on disk when it starts.
        home.writeKit();
    }

    // Gives the first type found in the bundle, or null when the scan finds none.
    std::unique_ptr<juce::PluginDescription> describe()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundlePath);
        return found.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*found[0]);
    }

    // Can return null, either without a description or when JUCE fails to build the instance, so
    // callers assert on the result before using it. JUCE's error text is reported here.
    std::unique_ptr<juce::AudioPluginInstance> create (double rate = 48000.0, int block = 512)
    {
        auto description = describe();
        if (description == nullptr)
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*description, rate, block, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    /** Plays a kick note every block until sound comes out (the kit loads in the background). */
    static float renderKick (juce::AudioPluginInstance& instance, int timeoutMs = 20000)
    {
        // Prepares the instance on every call, at 48 kHz with blocks of 512. Tests that go on
        // rendering afterwards rely on those settings.
        instance.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        float peak = 0.0f;

        while (common::exactlyEqual (peak, 0.0f) && juce::Time::getMillisecondCounter() < end)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, pieceTable[0].defaultNote, (juce::uint8) 127), 0);
            buffer.clear();
            instance.processBlock (buffer, midi);
            peak = test::peakOf (buffer);
            // Lets pending messages run between blocks; a tight loop would hold up work that waits
            // for this thread.
            tra::test::pumpFor (10);
        }

        // Still 0 if the time ran out, which is why callers check for a value above 0.
        return peak;
    }

    test::TempHome home;
    juce::VST3PluginFormat format;
};
} // namespace

TEST_F (GroovanaPluginHost, DescribesItselfAsTheDrumInstrument)
{
    // Checked first, so a missing bundle fails with its path and not as an empty description.
    ASSERT_TRUE (juce::File (bundlePath).isDirectory()) << bundlePath;

    auto description = describe();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->manufacturerName, "ZELM");
    EXPECT_EQ (description->name, "Groovana");
    EXPECT_EQ (description->version, "1.0.1");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_TRUE (description->isInstrument);
    EXPECT_TRUE (description->category.contains ("Instrument")) << description->category;
    EXPECT_TRUE (description->category.contains ("Drum")) << description->category;
    EXPECT_EQ (description->numInputChannels, 0);

    // JUCE 8 describes a module from its moduleinfo.json without opening it, with no channel
    // counts; the instance's buses below say the same either way.
    if (JUCE_MAJOR_VERSION < 8 || description->numOutputChannels != 0)
    {
        EXPECT_EQ (description->numOutputChannels, 2);
    }

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Saida");
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->getBus (false, 0)->isEnabled());
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (GroovanaPluginHost, OutputLayoutsMonoAndStereoOnly)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);

    juce::AudioProcessor::BusesLayout layout;
    // One output bus and no input bus, matching an instrument without audio inputs. The layouts
    // are only queried, never applied.
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout));

    layout.outputBuses.getReference (0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout));

    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout));
}

TEST_F (GroovanaPluginHost, NoteOnRendersThePadSample)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);

    const float peak = renderKick (*instance);
    EXPECT_GT (peak, 0.001f) << "the kick's sample sounds";
    EXPECT_LT (peak, 4.0f);

    // Without notes the machine falls silent again (tail of the short sample).
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer none;
    // 20 blocks of 512 are 10240 samples, about 213 ms at 48 kHz. The buffer is not cleared
    // between calls, so the last block must itself be written as exact silence.
    for (int i = 0; i < 20; ++i)
        instance->processBlock (buffer, none);
    EXPECT_EQ (test::peakOf (buffer), 0.0f);
    instance->releaseResources();
}

TEST_F (GroovanaPluginHost, StateRestoredIntoANewInstanceGivesTheSamePreset)
{
    auto first = create();
    ASSERT_NE (first, nullptr);
    ASSERT_GT (renderKick (*first), 0.0f); // its kit is loaded, so its state names it

    PresetState state;
    ASSERT_TRUE (presetFromJson (presetJson (*first), state)) << presetJson (*first);
    EXPECT_EQ (state.kit, "Acustico");

    // Change a few values, hand the state to a fresh instance, read it back.
    state.presetName = juce::String::fromUTF8 (u8"Ensaio de sábado");
    state.masterDb = -3.0f;
    state.pads[0].volumeDb = -6.0f;
    const auto expected = presetToJson (state);
    // The size is in bytes, not characters, and leaves out the terminating zero.
    juce::MemoryBlock bytes (expected.toRawUTF8(), expected.getNumBytesAsUTF8());

    auto second = create();
    ASSERT_NE (second, nullptr);
    // Guards the wait below, which would prove nothing if a fresh instance already gave this text.
    EXPECT_NE (presetJson (*second), expected);
    setComponentState (*second, bytes);

    // A host thread other than the plug-in's message thread: the state is applied there shortly.
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return presetJson (*second) == expected; },
                                       10000))
        << presetJson (*second).toStdString();

    // The round trip through the host's own state blob gives the same text again.
    auto third = create();
    ASSERT_NE (third, nullptr);
    juce::MemoryBlock hostState;
    second->getStateInformation (hostState);
    // Passes the blob on untouched, including the wrapper's own data, whereas the second instance
    // got an XML built by this test.
    third->setStateInformation (hostState.getData(), (int) hostState.getSize());
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return presetJson (*third) == expected; },
                                       10000));
}

TEST_F (GroovanaPluginHost, EmptyOrForeignStateChangesNothing)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    ASSERT_GT (renderKick (*instance), 0.0f);
    const auto before = presetJson (*instance);
    ASSERT_TRUE (before.isNotEmpty());

    // Two cases: no bytes at all, then text that holds no preset.
    setComponentState (*instance, {});
    const juce::String foreign ("<xml>nada</xml>");
    setComponentState (*instance, juce::MemoryBlock (foreign.toRawUTF8(), foreign.getNumBytesAsUTF8()));
    // State is applied a little later on the message thread, so comparing at once could pass
    // before an unwanted change had shown up.
    tra::test::pumpFor (300);

    EXPECT_EQ (presetJson (*instance), before);
    EXPECT_GT (renderKick (*instance), 0.0f);
}

TEST_F (GroovanaPluginHost, MidiNotesAndLoopButtonsSoundOnTheSampleTheyArrive)
{
    // Loop button A on note 60, and a loop whose groove A starts with the kick.
    const auto config = home.groovanaConfig();
    ASSERT_TRUE (config.createDirectory());
    // Written before the instance is created, as is the loop file, so both are in place when it
    // starts.
    ASSERT_TRUE (config.getChildFile ("maquina.json").replaceWithText (R"({ "botoesLoop": { "A": { "nota": 60, "cc": -1 } } })"));
    Rhythm loop;
    // A single hit at beat 0 on pad 0, so the loop sounds on the very sample where it starts.
    loop.padroes[0].notas = { { 0.0, 0, 127 } };
    ASSERT_TRUE (writeRhythmFile (loop, home.audioFolder().getChildFile ("Loops/Pop/Bumbo.ritmo")));

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getLatencySamples(), 0) << "no latency reported to the host";
    ASSERT_GT (renderKick (*instance), 0.0f); // the kit is loaded

    juce::AudioBuffer<float> buffer (2, 512);
    // Returns the index of the first non-zero sample in the left channel, or -1 for silence, which
    // can never equal an offset. A kick sample that began with silence would make the index late.
    auto firstSound = [&] (const juce::MidiMessage& message, int offset)
    {
        // Silence first, so the sound found is this event's.
        juce::MidiBuffer midi;
        for (int i = 0; i < 20; ++i)
        {
            // The plug-in also produces MIDI, so the buffer may come back with events that must
            // not be fed in again.
            midi.clear();
            instance->processBlock (buffer, midi);
        }

        midi.clear();
        midi.addEvent (message, offset);
        instance->processBlock (buffer, midi);

        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! common::exactlyEqual (buffer.getSample (0, n), 0.0f))
                return n;
        return -1;
    };

    // Covers both ends of the block, both sides of its middle and an offset between. An event
    // moved to the start of the block would give 0 for all of them.
    for (const int offset : { 0, 1, 255, 256, 300, 511 })
        EXPECT_EQ (firstSound (juce::MidiMessage::noteOn (10, pieceTable[0].defaultNote, (juce::uint8) 100), offset), offset) << "a note at " << offset;

    // Comes after the note checks because it leaves the loop playing, and a repeat could break the
    // silence firstSound depends on.
    EXPECT_EQ (firstSound (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 300), 300) << "the loop button starts the loop on its sample";
}
