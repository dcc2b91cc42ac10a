#pragma once

// The drum machine's real-time engine: 36 pad channels and 64 sample voices, MIDI input with the
// hi-hat pedal model and the loop buttons, the loop sequencer and the metronome click, mixed in
// sample-exact sub-blocks of each host block.
// Other threads reach it only through the kit and loop hand-over slots, the pad-trigger and
// command FIFOs (writers serialised by spin locks) and atomics; the audio thread never blocks,
// allocates or frees: it try-locks, and retired snapshots are freed by freeRetired().
// Includes: juce_core, juce_audio_basics and our engine and rhythm records (no GUI).
// Threads: render, handleMidi, startVoice, chokePad, renderVoices, triggerPad, updatePedal on the
// audio thread; set*, post*, triggerPadFromUi, popRecordedHits, freeRetired on other threads.

#include "groovana/engine/DrumPieces.h"
#include "groovana/engine/HandOverSlots.h"
#include "groovana/engine/Kit.h"
#include "groovana/engine/LockedFifo.h"
#include "groovana/engine/PadChannel.h"
#include "groovana/engine/Voice.h"
#include "groovana/rhythm/RhythmData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <climits>

namespace groovana
{

class DrumEngine
{
public:
    static constexpr int numVoices = 64;
    static constexpr int maxVoicesPerPad = 8;
    static constexpr int numLoopButtons = 16; // 0..12 loop parts, 13 stop, 14 tempo-, 15 tempo+
    static constexpr int stopButton = 13;
    static constexpr int tempoDownButton = 14;
    static constexpr int tempoUpButton = 15;
    static constexpr int defaultMixBufferSize = 4096;
    static constexpr int padTriggerFifoSize = 512;
    static constexpr int commandFifoSize = 64;
    static constexpr int recordFifoSize = 2048;
    static constexpr double minBpm = 20.0;
    static constexpr double maxBpm = 400.0;
    static constexpr float silentDb = -60.0f;
    static constexpr int maxSubBlocksPerChunk = 100000;

    // Command types of the command FIFO.
    static constexpr int commandPress = 0;
    static constexpr int commandStop = 1;
    static constexpr int commandRecord = 2;
    static constexpr int commandStopRecording = 3;

    // Sequencer states.
    static constexpr int stateStopped = 0;
    static constexpr int stateCountIn = 1;
    static constexpr int statePlaying = 2;
    static constexpr int stateWaiting = 3;

    struct PadTrigger
    {
        int pad = 0;
        int velocity = 0; // negative: choke the pad
        float gain = 1.0f;
    };

    struct Command
    {
        int type = 0;
        int value = 0;
    };

    /** A hit played while recording, for the loop session. */
    struct RecordedHit
    {
        int part = 0;
        int kind = 1;
        double beat = 0.0;
        int pad = 0;
        int velocity = 0;
    };

    DrumEngine();
    ~DrumEngine();

    //==============================================================================
    // Lifecycle and rendering (audio thread, prepare before playback).
    void prepare (double newSampleRate, int blockSize);
    void render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiIn, juce::MidiBuffer& midiOut);

    //==============================================================================
    // Hand-over of kits and loops (message thread) and their release off the audio thread.
    void setKit (Kit::Ptr kit);
    void setRhythm (RhythmData::Ptr rhythm);
    void freeRetired();
    bool hasRetiredKit() const { return kitSlots.hasRetired(); }
    bool hasRetiredRhythm() const { return rhythmSlots.hasRetired(); }

    //==============================================================================
    // Requests from any thread.
    bool postPadTrigger (int pad, int velocity, float gain);
    void triggerPadFromUi (int pad, int velocity, float gain);
    bool postCommand (int type, int value);
    bool postPress (int partIndex) { return postCommand (commandPress, partIndex); }
    bool postStop() { return postCommand (commandStop, 0); }
    bool postRecord (int partIndex) { return postCommand (commandRecord, partIndex); }
    bool postStopRecording() { return postCommand (commandStopRecording, 0); }

    /** Reader of the record FIFO (the loop session's timer): at most maxHits entries. */
    int popRecordedHits (RecordedHit* dest, int maxHits);

    //==============================================================================
    // Audio-thread steps, also used by the MIDI input and the sequencer.
    void startVoice (int pad, int velocity, float gain) noexcept;
    void chokePad (int pad) noexcept;
    void renderVoices (float* left, float* right, int numSamples) noexcept;
    void handleMidi (const juce::MidiMessage& message) noexcept;
    void handleMidi (const juce::uint8* data, int numBytes) noexcept;
    void triggerPad (int pad, int velocity) noexcept;
    void updatePedal (int value) noexcept;
    void performLoopButton (int slot) noexcept;

    /** Audio thread (and single-threaded tests): a voice and the number sounding. */
    const Voice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    int getNumActiveVoices() const noexcept;
    double getSampleRate() const noexcept { return sampleRate; }

    //==============================================================================
    // Pads and levels (written by the Session).
    std::array<PadChannel, numPieces> pads;
    std::atomic<float> masterDb { 0.0f };

    // Host values (written by the processor before each render) and tempo choice.
    std::atomic<double> hostBpm { 0.0 };
    std::atomic<bool> hostPlaying { false };
    std::atomic<double> hostPpq { 0.0 };
    std::atomic<double> hostQuarterNotesPerBar { 0.0 };
    std::atomic<bool> followHostTempo { true };
    std::atomic<double> loopTempo { 100.0 }; // double: a tempo such as 97.3 in float drifts a sample in minutes

    // MIDI input: the section played, the loop buttons and the tempo nudge.
    std::atomic<int> section { 0 };
    std::array<std::atomic<int>, numLoopButtons> loopButtonNotes;
    std::array<std::atomic<int>, numLoopButtons> loopButtonCcs;
    std::atomic<int> tempoNudge { 0 };

    // Hi-hat pedal settings mirror.
    std::atomic<bool> pedalEnabled { true };
    std::atomic<int> pedalSource { 0 }; // 0 controller, 1 note
    std::atomic<int> pedalNumber { 4 };
    std::atomic<bool> pedalInvert { false };
    std::atomic<int> pedalThreshold { 64 };
    std::atomic<int> pedalCloseSound { 0 }; // 0 "velocidade", 1 "sempre", 2 "desligado"
    std::atomic<int> pedalFastMs { 150 };

    // Hi-hat pedal state.
    std::atomic<int> pedalPosition { 127 };
    std::atomic<bool> pedalClosed { true };
    std::atomic<int> pedalEventCount { 0 };
    std::atomic<int> lastCloseMs { -1 };
    std::atomic<int> lastChickVelocity { 0 };
    std::atomic<int> chickCount { 0 };

    // MIDI monitor.
    std::atomic<int> lastNote { -1 };
    std::atomic<int> noteCount { 0 };
    std::atomic<int> lastNoteVelocity { 0 };
    std::atomic<int> velocityCount { 0 };
    std::atomic<int> lastCc { -1 };
    std::atomic<int> ccCount { 0 };

    // Loop metronome (written by the loop session).
    std::atomic<bool> metronomeOn { false };
    std::atomic<float> metronomeDb { -6.0f };

    // Published at the end of every render.
    std::atomic<float> meterPeak { 0.0f };
    std::atomic<int> playState { 0 };
    std::atomic<int> currentPart { -1 };
    std::atomic<int> nextPart { -1 };
    std::atomic<bool> recording { false };
    std::atomic<float> beatPosition { 0.0f };
    std::atomic<float> partLengthBeats { 4.0f };
    std::atomic<float> tempoInUse { 100.0f };

    const int closedHiHat, openHiHat, pedalHiHat;

private:
    //==============================================================================
    void takeOverKit() noexcept;
    void takeOverRhythm() noexcept;
    void applyCommand (int type, int value) noexcept;
    void recordHit (int pad, int velocity) noexcept;
    void publish() noexcept;
    bool padInSection (int pad) const noexcept;

    /** Audio time of the event being handled: samples rendered since prepare plus the event's
        place in the block. The pedal's closing speed is measured in it, so an offline render
        faster than real time and two pedal messages in one block time like live playing. */
    double audioTimeMs() const noexcept;

    // Sequencer (audio thread).
    int samplesUntilNextEvent() const noexcept;
    void advanceSequencer (int numSamples) noexcept;
    bool isDue (double beat) const noexcept;
    void sequencerStep() noexcept;
    /** Starts a part at a beat; hits and clicks from firstBeat on are still to come (a part that
        follows another starts past its line by less than a sample, with firstBeat at the line). */
    void startPart (int newPart, double beat) noexcept;
    void startPart (int newPart, double beat, double firstBeat) noexcept;
    void playHitsDueBefore (const RhythmData& rhythm, double limit) noexcept;
    void stopSequencer() noexcept;
    void pressPart (int value) noexcept;
    void sendPartNote (int newPart) noexcept;
    void releasePartNote() noexcept;
    void findNextHit (double beat, bool strictlyAfter) noexcept;
    bool clickWanted() const noexcept;
    void startClick (bool accent) noexcept;
    void renderClick (float* left, float* right, int numSamples) noexcept;
    void addOutputMidi (const juce::MidiMessage& message) noexcept;
    int computeNextPart() const noexcept;

    //==============================================================================
    double sampleRate = 48000.0;
    double samplesPerBeat = 28800.0;
    juce::AudioBuffer<float> mixBuffer;
    int mixDirtySamples = 0; // samples from the start of the mix buffer that may be non-zero

    HandOverSlots<Kit> kitSlots;
    HandOverSlots<RhythmData> rhythmSlots;

    std::array<Voice, numVoices> voices;
    std::array<juce::uint32, numPieces> roundRobin {};
    juce::uint32 voiceCounter = 0;
    std::array<bool, numPieces> audible {};

    LockedFifo<PadTrigger, padTriggerFifoSize> padTriggers;
    LockedFifo<Command, commandFifoSize> commands;
    LockedFifo<RecordedHit, recordFifoSize> recordedHits;

    juce::MidiBuffer* outMidi = nullptr;
    int blockSamplePosition = 0;

    std::array<int, numLoopButtons> lastCcValue {};
    bool pedalLifted = false;
    double liftTime = 0.0;
    juce::int64 renderedSamples = 0;

    // Sequencer state.
    int state = stateStopped;
    int part = -1;
    double position = 0.0;
    size_t nextHit = 0;
    int queuedGroove = -1;
    bool endingRequested = false;
    int returnGroove = -1;
    int pendingFill = -1;
    double startDelay = 0.0;
    bool isRecording = false;
    double nextClickBeat = 0.0;
    int lastGroove = -1;
    int externalNote = -1;
    int externalChannel = 1;
    int externalPart = -1;
    bool metronomeOnInBlock = false;

    // Click synthesis.
    double clickPhase = 0.0;
    double clickPhaseStep = 0.0;
    float clickEnvelope = 0.0f;
    float clickEnvelopeFactor = 0.999f;
    float clickLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumEngine)
};

} // namespace groovana
