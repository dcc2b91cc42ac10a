// The drum slot: loading the drum machine or another instrument, loading twice, asking for a
// different bundle, the MIDI inputs it enables (also one plugged in later) and disables again,
// and live MIDI reaching the instrument through the engine's callback. The system's MIDI
// inputs are stood in for by a list the test controls.
#include "RecordingTestSupport.h"

#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/audio/MidiInputs.h"

namespace tra::test
{

namespace
{
/** The MIDI inputs of an imaginary system; the test plugs them in and out. */
struct FakeMidiSystem
{
    // The flag holds whatever state the port was plugged in with until setInputEnabled changes it,
    // so the test can tell a port that was on beforehand from one the engine switched on.
    struct Port
    {
        juce::MidiDeviceInfo info;
        bool enabled = false;
    };

    // Ports stay in the order they were plugged in, and a port is never taken out, so that order
    // can be compared directly.
    std::vector<Port> ports;
    // Plain pointers in order of registration, not owned. Duplicates are kept, so a callback
    // registered twice shows up as a size of 2.
    std::vector<juce::MidiInputCallback*> callbacks;

    // The identifier is made from the name, so "Bateria" gets "id-Bateria", and two ports of one
    // name could not be told apart because find stops at the first. Nobody is told of the new
    // port: the engine has to look at the list to learn of it.
    void plugIn (const juce::String& name, bool enabled = false)
    {
        ports.push_back ({ { name, "id-" + name }, enabled });
    }

    // The pointer leads into the vector and is good only until the next plugIn, which may move the
    // ports. An unknown identifier gives nullptr.
    Port* find (const juce::String& identifier)
    {
        for (auto& p : ports)
            if (p.info.identifier == identifier)
                return &p;

        return nullptr;
    }

    // Takes the name rather than the identifier. A port that was never plugged in counts as
    // disabled, so a misspelt name would also satisfy an EXPECT_FALSE.
    bool isEnabled (const juce::String& name) { return find ("id-" + name) != nullptr && find ("id-" + name)->enabled; }
};

class FakeMidiInputs final : public MidiInputs
{
public:
    // Holds only a reference, so the FakeMidiSystem must outlive this object, which the engine
    // owns once setMidiInputs has taken it.
    explicit FakeMidiInputs (FakeMidiSystem& s) :
        system (s) {}

    // A fresh copy on each call, so a port plugged in later appears the next time the engine asks.
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override
    {
        juce::Array<juce::MidiDeviceInfo> result;

        for (auto& p : system.ports)
            result.add (p.info);

        return result;
    }

    bool isInputEnabled (const juce::String& identifier) override
    {
        auto* p = system.find (identifier);
        return p != nullptr && p->enabled;
    }

    // An unknown identifier is ignored without a sign, and no port is created for it.
    void setInputEnabled (const juce::String& identifier, bool on) override
    {
        if (auto* p = system.find (identifier))
            p->enabled = on;
    }

    void addCallback (juce::MidiInputCallback* c) override { system.callbacks.push_back (c); }

    // Removes each entry equal to c and does nothing when there is none.
    void removeCallback (juce::MidiInputCallback* c) override
    {
        system.callbacks.erase (std::remove (system.callbacks.begin(), system.callbacks.end(), c), system.callbacks.end());
    }

private:
    FakeMidiSystem& system;
};

juce::File groovanaBundle()
{
    return juce::File (TRA_FIXTURE_GROOVANA);
}

juce::File synthBundle()
{
    return juce::File (TRA_FIXTURE_SYNTH);
}

// Keeps the order of the list, so one comparison checks names, count and order together.
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& list)
{
    juce::StringArray names;

    for (const auto& info : list)
        names.add (info.name);

    return names;
}

struct RecordingDrumSlot : public ::testing::Test
{
    // A failed assertion here ends the test before its body runs, so a missing fixture bundle is
    // reported as such and not as a failed load. The fake inputs go in before any load, so the
    // engine only ever enables ports of the fake system.
    void SetUp() override
    {
        ASSERT_TRUE (groovanaBundle().exists()) << groovanaBundle().getFullPathName();
        ASSERT_TRUE (synthBundle().exists()) << synthBundle().getFullPathName();
        rig.engine.setMidiInputs (std::make_unique<FakeMidiInputs> (midi));
    }

    // Must be declared before rig: members are destroyed in reverse order, so the engine and the
    // FakeMidiInputs it owns are gone before the system they refer to.
    FakeMidiSystem midi;
    RecordingRig rig { 0 };
    juce::String error;
};
} // namespace

//==============================================================================
TEST_F (RecordingDrumSlot, LoadingEnablesEveryMidiInputAndUnloadingDisablesOnlyThoseItEnabled)
{
    midi.plugIn ("Teclado", true); // the user's own choice
    midi.plugIn ("Bateria");
    midi.plugIn ("Pads");

    // The last argument says whether an instrument other than the drum machine is accepted; false
    // takes the drum machine alone.
    ASSERT_TRUE (rig.engine.loadDrumHost (groovanaBundle(), error, false)) << error;
    EXPECT_TRUE (error.isEmpty());
    ASSERT_TRUE (rig.engine.hasDrumHost());
    EXPECT_TRUE (rig.engine.getDrumHost()->isDrumMachine());
    // The list holds every enabled input, including "Teclado", which was on before the load.
    EXPECT_EQ (namesOf (rig.engine.getEnabledMidiInputs()), juce::StringArray ({ "Teclado", "Bateria", "Pads" }));
    // Three ports but one registration: the callback serves all inputs together, so a port added
    // later needs enabling only.
    EXPECT_EQ (midi.callbacks.size(), 1u);
    EXPECT_EQ (midi.callbacks[0], &rig.engine.getDrumHost()->getCollector());

    rig.engine.unloadDrumHost();
    EXPECT_FALSE (rig.engine.hasDrumHost());
    EXPECT_EQ (rig.engine.getDrumHost(), nullptr);
    EXPECT_TRUE (midi.isEnabled ("Teclado")) << "the user's keyboard stays enabled";
    EXPECT_FALSE (midi.isEnabled ("Bateria"));
    EXPECT_FALSE (midi.isEnabled ("Pads"));
    EXPECT_TRUE (midi.callbacks.empty());

    rig.engine.unloadDrumHost(); // nothing loaded: nothing happens
    // A refresh is what would switch on the ports left off above, so it is asked for explicitly
    // while no host is loaded.
    rig.engine.refreshMidiInputs();
    EXPECT_FALSE (midi.isEnabled ("Bateria")) << "an empty slot enables nothing";
}

TEST_F (RecordingDrumSlot, AnInputPluggedInWhileLoadedIsEnabledAndDisabledAtUnload)
{
    midi.plugIn ("Teclado");
    ASSERT_TRUE (rig.engine.loadDrumHost (groovanaBundle(), error, false)) << error;

    // The engine gets no call from this, so the wait that follows passes only if it looks at the
    // list again by itself.
    midi.plugIn ("Bateria");
    EXPECT_TRUE (pumpUntil ([&]
                            { return midi.isEnabled ("Bateria"); }))
        << "the list change was noticed";
    EXPECT_TRUE (midi.isEnabled ("Teclado"));

    // "Bateria" was enabled after the load, so the record of what to switch off has to grow with
    // each port found later.
    rig.engine.unloadDrumHost();
    EXPECT_FALSE (midi.isEnabled ("Teclado"));
    EXPECT_FALSE (midi.isEnabled ("Bateria"));

    midi.plugIn ("Pads");
    // Something that must not happen cannot be waited for, so a fixed time is let pass instead.
    pumpFor (1500);
    EXPECT_FALSE (midi.isEnabled ("Pads")) << "no watching once unloaded";
}

TEST_F (RecordingDrumSlot, LoadingTheSameBundleAgainKeepsTheFirstHost)
{
    ASSERT_TRUE (rig.engine.loadDrumHost (groovanaBundle(), error, false)) << error;
    auto* first = rig.engine.getDrumHost();

    // Asked for with both values of the last argument, because neither may replace a host that
    // already holds this bundle.
    EXPECT_TRUE (rig.engine.loadDrumHost (groovanaBundle(), error, false));
    EXPECT_EQ (rig.engine.getDrumHost(), first);
    EXPECT_TRUE (rig.engine.loadDrumHost (groovanaBundle(), error, true));
    EXPECT_EQ (rig.engine.getDrumHost(), first);
    // Still one registration after three loads; a second would deliver each note twice.
    EXPECT_EQ (midi.callbacks.size(), 1u);
}

TEST_F (RecordingDrumSlot, ADifferentBundleNeverPassesForTheLoadedInstrument)
{
    // Another instrument loaded; the drum machine asked for: the slot gets the drum machine.
    ASSERT_TRUE (rig.engine.loadDrumHost (synthBundle(), error, true)) << error;
    EXPECT_FALSE (rig.engine.getDrumHost()->isDrumMachine());
    EXPECT_EQ (rig.engine.getDrumHost()->getPluginName(), "Seno Teste");

    // Loaded over the synth without an unload in between, so the exchange itself has to take the
    // old host's callback out before the checks below.
    ASSERT_TRUE (rig.engine.loadDrumHost (groovanaBundle(), error, false)) << error;
    ASSERT_TRUE (rig.engine.hasDrumHost());
    EXPECT_TRUE (rig.engine.getDrumHost()->isDrumMachine());
    EXPECT_EQ (rig.engine.getDrumHost()->getPluginName(), "Groovana");
    // Stops the test here if the list is empty, since the next line reads its first element.
    ASSERT_EQ (midi.callbacks.size(), 1u);
    EXPECT_EQ (midi.callbacks[0], &rig.engine.getDrumHost()->getCollector()) << "the old host no longer hears MIDI";

    // The other instrument asked for where only the drum machine will do: a failure, and
    // the drum machine stays in the slot.
    EXPECT_FALSE (rig.engine.loadDrumHost (synthBundle(), error, false));
    EXPECT_EQ (error, juce::String::fromUTF8 (u8"Este plugin não é o Groovana. O TRILHORA só abre o Groovana."));
    // The refused load must not empty the slot first: the host that was there goes on being used.
    EXPECT_EQ (rig.engine.getDrumHost()->getPluginName(), "Groovana");

    // The same other instrument loaded, then asked for without allowing other instruments.
    rig.engine.unloadDrumHost();
    ASSERT_TRUE (rig.engine.loadDrumHost (synthBundle(), error, true)) << error;
    // The bundle matches the one in the slot, yet the request fails: having it loaded already does
    // not get round the drum machine check.
    EXPECT_FALSE (rig.engine.loadDrumHost (synthBundle(), error, false));
    EXPECT_FALSE (error.isEmpty());
}

TEST_F (RecordingDrumSlot, AMissingBundleLeavesTheSlotEmptyWithTheHostsMessage)
{
    TempFolder temp;
    EXPECT_FALSE (rig.engine.loadDrumHost (temp / "Groovana.vst3", error, false));
    // A different message from the one for a wrong plugin, so the user can tell an absent
    // instrument from an unsuitable one.
    EXPECT_EQ (error, juce::String::fromUTF8 (u8"O Groovana não está instalado neste computador."));
    EXPECT_FALSE (rig.engine.hasDrumHost());
    EXPECT_TRUE (midi.callbacks.empty());
}

TEST_F (RecordingDrumSlot, LiveMidiFromAnInputPlaysTheInstrumentOnThePa)
{
    rig.engine.setStudioMode (false); // the PA pair carries the PA bus
    midi.plugIn ("Teclado");
    ASSERT_TRUE (rig.engine.loadDrumHost (synthBundle(), error, true)) << error;
    auto* host = rig.engine.getDrumHost();
    EXPECT_EQ (host->getSampleRate(), 48000.0);

    // Shows that the instrument is quiet without a note, so the level measured later can only come
    // from the note.
    auto silent = rig.render (2048, [] (int, juce::int64)
                              { return 0.0f; });
    EXPECT_EQ (peak (silent, 0), 0.0f);

    ASSERT_EQ (midi.callbacks.size(), 1u);
    auto note = juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100);
    // JUCE stamps incoming MIDI in seconds of the high resolution millisecond counter, hence the
    // factor 0.001. A message left at time 0 would look very old to a collector that places notes
    // by their time.
    note.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    // Enters where a real input would deliver the message; there is no source device to name, so
    // it is null.
    midi.callbacks[0]->handleIncomingMidiMessage (nullptr, note);

    // 4096 samples are about 85 ms at 48 kHz, and no note off is sent, so the note sounds to the
    // end of the render.
    auto out = rig.render (4096, [] (int, juce::int64)
                           { return 0.0f; });
    EXPECT_GT (peak (out, 0), 0.05f) << "the sine of the held note reaches the PA pair";
    EXPECT_GT (peak (out, 1), 0.05f);
    EXPECT_EQ (host->getMidiNotesReceived(), 1);
}

} // namespace tra::test
