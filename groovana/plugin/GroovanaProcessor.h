#pragma once

// The drum machine's audio processor: the object a VST3 host, the standalone program or
// Trilhora's drum slot creates. It owns the drum engine, the kit Session, the LoopSession and the
// phone remote; passes the host's tempo, position and meter to the engine; hands the engine's MIDI
// output to the host; keeps its state as the preset JSON text; frees what the audio thread retired;
// and, in the standalone program, saves the last session.
// Includes: juce_audio_processors, our engine, rhythm and plug-in folders.
// Threads: processBlock on the audio thread (atomics and render only); everything else on the
// message thread, except setStateInformation, which may come from any thread and then defers.

#include "groovana/editor/WebService.h"
#include "groovana/engine/DrumEngine.h"
#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/Session.h"
#include "groovana/remote/RemoteControl.h"
#include "groovana/rhythm/LoopSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace groovana
{

class GroovanaProcessor : public juce::AudioProcessor, public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 200;
    static constexpr int saveDelayTicks = 5;
    static constexpr int outMidiBytes = 4096;
    static constexpr double tailSeconds = 3.0;

    GroovanaProcessor();
    ~GroovanaProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Groovana"; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void timerCallback() override;

    //==============================================================================
    /** Writes "maquina.json" from the folder overrides and the engine's mirrors. */
    void saveMachineSettings();
    void applyMachineSettings (const MachineSettings& settings);

    /** The loop identifier stored as a state's "ritmo". */
    static juce::String loopFilePath (const Rhythm& rhythm) { return loopIdOf (rhythm); }

    DrumEngine& getEngine() noexcept { return engine; }
    Session& getSession() noexcept { return session; }
    LoopSession& getLoopSession() noexcept { return loopSession; }
    RemoteControl& getRemote() noexcept { return remote; }
    WebService& getWebService() noexcept { return *webService; }
    int getSaveCountdown() const noexcept { return saveCountdown; }

    /** Standalone program: "configuracao.json" held something that is not a session when the
        processor was made, so it started from the defaults. The copy kept beside the damaged
        file, juce::File() when none could be made (the file is then never written over). */
    bool foundDamagedLastSession() const noexcept { return lastSessionDamaged; }
    juce::File getKeptAsideLastSession() const { return keptAsideLastSession; }

    /** Processors alive in this process. */
    static int getNumLiveProcessors() noexcept { return liveProcessors.load(); }

private:
    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }
    void writeLastSession();
    void keepDamagedLastSessionAside();

    static std::atomic<int> liveProcessors;

    std::shared_ptr<WebService> webService; // the process's one client of the vendor service

    DrumEngine engine;
    Session session { engine };
    LoopSession loopSession { &engine };
    RemoteControl remote { engine, loopSession };
    int saveCountdown = -1;
    bool lastSessionDamaged = false;
    juce::File keptAsideLastSession;
    juce::MidiBuffer outMidi;

    // The host's transport as the last block saw it (audio thread): a stop, or a jump while it
    // plays, ends the loop, which would otherwise run on off the host's grid.
    void followHostTransport (bool playing, double ppq, double bpm, bool looping, int numSamples) noexcept;
    bool hostWasPlaying = false;
    double expectedHostPpq = 0.0;

    // Cleared first in the destructor; a state posted from another thread checks it.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroovanaProcessor)
};

} // namespace groovana
