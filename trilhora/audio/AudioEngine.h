// AudioEngine: Trilhora's one real-time player. It plays the loaded song as one voice per
// sub-track file (reader -> three-second read-ahead on "TRILHORA disk reader", which resamples
// a file at another rate to the device's),
// with volumes, mute, solo and regions, a transport with count-in, the click, spoken cues, test
// tones and the hosted drum machine, and routes the PA bus and the monitor bus to the device's
// outputs (a PA pair and an in-ear monitor pair, or both folded onto one pair in split mode).
// It also records the input into 24-bit WAV takes (written on "TRILHORA gravação"), lets the
// musician hear the input on the monitor bus, keeps one instrument plug-in in its drum slot fed
// by every MIDI input, and auditions single files on the PA bus.
//
// Includes: juce_audio_devices, juce_audio_formats, juce_audio_basics and trilhora/model; never
// a UI folder.
// Threads: every public operation runs on the message thread, except the three device
// notifications. The block callback runs on the device thread; it only try-enters the state lock
// (a silent block when it is busy), reads atomics and immutable snapshots behind atomic shared
// pointers, allocates nothing and never touches the disk.
#pragma once

#include "common/util/ExactlyEqual.h"
#include "trilhora/audio/ReleasePool.h"
#include "trilhora/audio/Take.h"
#include "trilhora/audio/VoiceReadAhead.h"
#include "trilhora/model/Song.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace tra
{

class GroovanaHost;
class MidiDeviceListWatch;
class MidiInputs;

class AudioEngine : public juce::AudioIODeviceCallback
{
public:
    /** One spoken cue: a mono clip placed on the song's time line. */
    struct CueClip
    {
        double time = 0.0;                                 // seconds of song time where it starts
        std::shared_ptr<juce::AudioBuffer<float>> samples; // only channel 0 is played
        double sampleRate = 48000.0;                       // the clip's own rate
    };

    /** The cues of one song, immutable once installed. */
    struct CueList
    {
        juce::String songId;
        std::vector<CueClip> clips;
    };

    using RegionList = std::vector<Region>;

    /** The result of stopping a recording. */
    using Take = tra::Take;

    /** Positions of the PA and monitor channels in the callback's array of active outputs. */
    struct Routing
    {
        int mainLeft = 0;
        int mainRight = 1;
        int monitorLeft = -1;
        int monitorRight = -1;
        bool splitMode = false;
    };

    /** Test tones of startTestTone. */
    enum TestTone
    {
        testToneOff = 0,
        testTonePA = 1,     // "Testar PA": 2 s of 440 Hz on the PA bus
        testToneMonitor = 2 // "Testar fone": a 1600 Hz beep every 0.25 s on the monitor bus
    };

    static constexpr double defaultSampleRate = 48000.0;
    static constexpr int defaultBlockSize = 512;
    static constexpr int minimumBusLength = 4096;
    static constexpr int inputCopyChannels = 8;
    static constexpr int minimumInputCopyLength = 8192;
    static constexpr double readAheadSeconds = 3.0;
    static constexpr int startBuses = 1;           // loadSong waits until every voice holds this many buses,
    static constexpr double startMargin = 2.0;     // and this many times what the disk thread took for that
    static constexpr double evenFillSeconds = 0.5; // every voice holds this much before any reads further
    static constexpr int prefillTimeoutMs = 1000;  // loadSong never waits longer than this
    static constexpr int seekWaitSamples = 2048;
    static constexpr int seekWaitMs = 400;
    static constexpr int threadStopTimeoutMs = 2000;
    static constexpr int recordFifoSamples = 65536;
    static constexpr int recordStreamBufferBytes = 32768;
    static constexpr int recordSilenceSamples = 4096;
    static constexpr int recordCatchUpTimeoutMs = 10000;
    static constexpr int previewReadAheadSamples = 32768;

    /** The frames a voice must hold to render its first startBuses buses of busLength. */
    static int startFramesFor (int busLength) noexcept { return startBuses * busLength; }

    AudioEngine();
    ~AudioEngine() override;

    //==============================================================================
    // Device notifications (called by the device manager or by an offline render)

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData, int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    //==============================================================================
    // Device

    /** Opens the audio device from the saved "DEVICESETUP" state (else the default device,
        0 inputs and 2 outputs) and starts receiving callbacks. */
    void initialise (const juce::XmlElement* savedState);

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

    //==============================================================================
    // Song

    /** Opens one voice per sub-track file. Returns one text per file that could not be opened,
        "<track> / <sub>: arquivo não encontrado" or "...: formato não suportado", in sub order. */
    juce::StringArray loadSong (const Song& song);
    void unloadSong();

    /** Recomputes every voice's gain, monitor flag and regions from the song's mixer. */
    void updateMix (const Song& song);

    void setTempo (double newBpm, int newBeatsPerBar, double newClickOffsetMs);

    /** Installs the spoken cues of a song (the previous list is released after the swap). */
    void setCueList (const juce::String& cueSongId, std::vector<CueClip> clips);

    /** The cue list installed last (null before the first), for the screens and the tests. */
    std::shared_ptr<const CueList> getCueList() const { return std::atomic_load (&cueList); }

    //==============================================================================
    // Transport

    void play();
    void pause();
    void stop();
    void togglePlay();
    void seek (double seconds);

    /** For offline renders that run faster than real time: waits until every voice's
        read-ahead holds the next numSamples device samples; false when the time ran out. */
    bool waitForReadAhead (int numSamples, int timeoutMs);

    double getPosition() const;
    double getLength() const noexcept { return lengthSeconds; }
    bool isPlaying() const noexcept { return playing; }
    bool isCountingIn() const noexcept { return countInRemaining > 0; }
    bool takeReachedEnd() noexcept { return reachedEnd.exchange (false); }
    int getBeatIndex() const noexcept { return beatIndex; }

    juce::int64 getPositionSamples() const noexcept { return positionSamples; }
    juce::int64 getLengthSamples() const noexcept { return lengthSamples; }
    juce::int64 getCountInRemaining() const noexcept { return countInRemaining; }
    juce::int64 getCountInTotal() const noexcept { return countInTotal; }

    const juce::String& getSongId() const noexcept { return songId; }
    int getNumVoices() const noexcept { return (int) voices.size(); }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    double getBpm() const noexcept { return bpm; }
    int getBeatsPerBar() const noexcept { return beatsPerBar; }
    int getBeatUnit() const noexcept { return beatUnit; }
    double getClickOffsetMs() const noexcept { return clickOffsetMs; }

    //==============================================================================
    // Levels and settings

    void setMasterGain (float gain) noexcept { masterGain = gain; }
    void setClickEnabled (bool on) noexcept { clickEnabled = on; }
    void setClickGain (float gain) noexcept { clickGain = gain; }
    void setCountInBars (int bars) noexcept { countInBars = juce::jmax (0, bars); }
    void setMonitorMusicLevel (float level) noexcept { monitorMusicLevel = juce::jlimit (0.0f, 1.5f, level); }
    void setAutoRegenciaVolume (float gain) noexcept { cueGain = juce::jlimit (0.0f, 2.0f, gain); }
    void setStudioMode (bool on) noexcept { studioMode = on; }

    float getMasterGain() const noexcept { return masterGain; }
    bool isClickEnabled() const noexcept { return clickEnabled; }
    float getClickGain() const noexcept { return clickGain; }
    int getCountInBars() const noexcept { return countInBars; }
    float getMonitorMusicLevel() const noexcept { return monitorMusicLevel; }
    float getAutoRegenciaVolume() const noexcept { return cueGain; }
    bool isStudioMode() const noexcept { return studioMode; }

    bool isClickAlone() const noexcept { return clickAlone; }
    bool isSplitMode() const noexcept { return splitMode; }
    bool isPreviewPlaying() const noexcept { return previewPlaying; }

    float getTrackLevel (int trackIndex) const;
    float getSubLevel (int trackIndex, int subIndex) const;
    float getOutputLevel() const noexcept { return outputLevel; }

    /** Frames that the loaded song's voices played as silence because the disk had not read
        them yet (after a seek while playing, or when the disk falls behind). */
    juce::int64 getReadAheadMisses() const;

    /** The read-ahead thread runs on the realtime scheduler (at its lowest priority, ahead of
        every ordinary thread): the system allowed it (Linux only; see ThreadPrecedence.h). */
    bool isReadAheadRealtime() const noexcept { return readAheadRealtime; }

    /** The shortest time, in seconds, that any voice of the loaded song held past the block
        being played since it started or was last moved (0 without voices or reads). */
    double getReadAheadLowestLead() const;

    //==============================================================================
    // Routing, test tones and the click alone

    /** The first device channel of the PA pair and of the monitor pair (-1: no monitor pair,
        -2: split mode), then the routing is recomputed. */
    void setOutputs (int newMainOut, int newClickOut);
    void applyOutputRouting();
    bool hasMonitorOutput() const noexcept { return splitMode || monitorLeft >= 0; }
    juce::StringArray getOutputPairNames() const;

    int getMainOut() const noexcept { return mainOut; }
    int getClickOut() const noexcept { return clickOut; }
    Routing getRouting() const noexcept;

    /** The routing for a device's active output channels (a bit set) and channel count. */
    static Routing computeRouting (const juce::BigInteger& activeOutputs, int numChannelNames, int mainOutChannel, int clickOutChannel);

    void startTestTone (int kind);
    int getTestToneKind() const noexcept { return testToneKind; }
    void setClickAlone (bool on);

    //==============================================================================
    // Inputs, input meters and the input monitor

    /** Names of the open device's active input channels, in channel order. */
    juce::StringArray getActiveInputNames() const;
    /** A device is open and at least one of its inputs is active. */
    bool hasActiveInput() const;

    /** The first recorded input channel (below 1 gives 0), recording one channel. */
    void setRecordInputChannel (int channel);
    /** The first recorded input channel and the number of channels (1 or 2). */
    void setRecordInput (int channel, int numChannels);
    int getRecordInputChannel() const noexcept { return recordInputChannel; }
    int getRecordChannels() const noexcept { return recordChannels; }

    void setInputMonitor (bool on, float gain);
    bool isInputMonitorOn() const noexcept { return inputMonitor; }
    float getInputMonitorGain() const noexcept { return inputMonitorGain; }

    /** Peak levels with decay of the first and second recorded inputs. */
    std::pair<float, float> getInputLevels() const noexcept { return { inputLevelLeft.load(), inputLevelRight.load() }; }
    float getInputLevelLeft() const noexcept { return inputLevelLeft; }
    float getInputLevelRight() const noexcept { return inputLevelRight; }

    /** The device's output latency in samples (0 without a device). */
    int getOutputLatencySamples() const;
    /** Output plus input latency in milliseconds (0 without a device). */
    double getRoundTripLatencyMs() const;

    //==============================================================================
    // Recording

    /** Arms a take into file: a 24-bit WAV at the device rate with the chosen number of
        channels. The input is captured only while the song plays. False when the input is
        required and missing, or when the file cannot be written. */
    bool startRecording (const juce::File& file, bool requireInput);

    /** Ends the take, closes its file and says where it lies on the song's time line. Input
        the writer could not keep up with is written as silence, so the timing holds; the take
        counts it in droppedSamples. */
    Take stopRecording();

    /** The round trip, in seconds, that the take armed last is moved earlier by when it stops. */
    double getRecordLatencySeconds() const noexcept { return recordSampleRate > 0.0 ? recordLatencySamples / recordSampleRate : 0.0; }

    /** Recording; turns false by itself when the song position jumps (seek or rewind) and
        when a write of the take fails (a full disk: see takeWriteFailed). */
    bool isRecording() const noexcept { return recording; }

    /** A write of the current take failed since startRecording: the recording stopped there,
        and stopRecording gives a take marked diskFull. */
    bool takeWriteFailed() const noexcept { return takeWriteFailure.load(); }

    //==============================================================================
    // Drum slot and MIDI inputs

    /** Loads an instrument plug-in into the drum slot, fed by every MIDI input. Without
        allowAnyInstrument only the drum machine is accepted. When the same bundle is already
        loaded, nothing is loaded again; a different bundle replaces the loaded instrument only
        once it has loaded (on failure the loaded one stays). errorText receives the reason
        of a failure. */
    bool loadDrumHost (const juce::File& pluginFile, juce::String& errorText, bool allowAnyInstrument);

    /** Empties the drum slot and disables the MIDI inputs that loading it enabled. */
    void unloadDrumHost();

    /** Installs a host in the drum slot (null empties it) and returns the previous one, which
        the caller destroys outside the state lock. The host is prepared for the current rate.
        MIDI inputs are left alone: loadDrumHost does that part. */
    std::unique_ptr<GroovanaHost> installDrumHost (std::unique_ptr<GroovanaHost> host);
    GroovanaHost* getDrumHost() const noexcept { return drumHost.get(); }
    bool hasDrumHost() const noexcept { return drumHost != nullptr; }

    /** Enables every available MIDI input that is not enabled yet, remembering which. */
    void refreshMidiInputs();

    /** The available MIDI inputs that are enabled, in the system's order. */
    juce::Array<juce::MidiDeviceInfo> getEnabledMidiInputs() const;

    /** Where the MIDI inputs come from (the device manager's unless replaced); replacing it
        empties the drum slot first. */
    void setMidiInputs (std::unique_ptr<MidiInputs> inputs);

    //==============================================================================
    // Audition of one file on the PA bus (stops the song)

    bool startPreview (const juce::File& file, double startSeconds, const std::vector<Region>& regions);
    void stopPreview();
    /** Seconds into the auditioned file; 0 when there is none. */
    double getPreviewPosition() const;

    /** Replaces the audition's region list whole (a playing audition uses it from its next
        block); the list handed over is never changed afterwards. */
    void setPreviewRegions (std::shared_ptr<const RegionList> regions);
    std::shared_ptr<const RegionList> getPreviewRegions() const { return std::atomic_load (&previewRegions); }

    /** The lock guarding voices, tempo, routing choice, test tone, audition and drum slot. While
        anyone holds it the callback renders silent blocks. */
    juce::CriticalSection& getStateLock() noexcept { return stateLock; }

private:
    //==============================================================================
    /** The playback chain of one sub-track file: its read-ahead at the device's rate. */
    struct Voice
    {
        std::unique_ptr<VoiceReadAhead> readAhead; // owns the file's reader; resamples to the device's rate
        double fileSampleRate = 44100.0;
        juce::int64 fileLengthSamples = 0;
        int trackIndex = 0;
        int subIndex = 0;
        std::atomic<float> gain { 1.0f };
        std::atomic<bool> monitor { false };
        float appliedGain = 0.0f;    // audio thread, once the voice is published
        bool appliedMonitor = false; // the bus it was mixed into last (audio thread)
        std::atomic<float> level { 0.0f };
        std::shared_ptr<const RegionList> regions; // atomic shared-pointer loads and stores
    };

    using VoiceList = std::vector<std::unique_ptr<Voice>>;

    int getBusLength() const noexcept { return juce::jmax (2 * blockSize, minimumBusLength); }
    std::unique_ptr<Voice> openVoice (const Sub& sub, int trackIndex, int subIndex, double rate, int busLength, juce::String& error);
    void prepareVoice (Voice& voice, double rate, int busLength);
    void startReadAheadThread();
    void waitForStart (const VoiceList& list, double rate, int busLength, double loadStartedMs);
    void applyMix (const VoiceList& list, const Song& song);
    void seekVoice (Voice& voice, double seconds);
    void stopTransport() noexcept;
    void waitForTransportFade() const;
    juce::AudioIODevice* getRoutingDevice() const;

    // Audio thread
    void measureInputs (const float* const* inputs, int numInputs, int numSamples) noexcept;
    int copyInputs (const float* const* inputs, int numInputs, int numSamples) noexcept;
    void renderChunk (float* const* outputs, int numOutputs, int offset, int numSamples, int copiedInputs) noexcept;
    void renderClick (float* left, float* right, int numSamples, double firstGridSample, bool audible, juce::int64 firstBeat = 0) noexcept;
    bool renderTransport (int blockOffset, int numSamples, int copiedInputs, bool clickAudible, bool fading) noexcept;
    void renderTestTone (int numSamples) noexcept;
    void mixVoices (int offset, int numSamples) noexcept;
    float crossfadeBus (Voice& voice, int offset, int numSamples, float target) noexcept;
    void mixCues (int offset, int numSamples) noexcept;
    void mixPreview (int numSamples) noexcept;
    void renderDrumHost (int numSamples, bool rolling, juce::int64 chunkStart) noexcept;
    void mixInputMonitor (int blockOffset, int numSamples, int copiedInputs) noexcept;
    void writeRecordedInput (int inputOffset, int numSamples, int copiedInputs, juce::int64 songPosition) noexcept;
    bool writeOwedSilence() noexcept;

    //==============================================================================
    // Device and files
    juce::AudioDeviceManager deviceManager;
    juce::AudioFormatManager formatManager;
    juce::TimeSliceThread readAheadThread { "TRILHORA disk reader" };
    std::atomic<bool> readAheadRealtime { false };
    juce::CriticalSection stateLock;
    std::atomic<juce::AudioIODevice*> startedDevice { nullptr }; // the device of the last start notification

    // Song and transport
    VoiceList voices;
    juce::String songId;
    double sampleRate = defaultSampleRate;
    int blockSize = defaultBlockSize;
    std::atomic<juce::int64> positionSamples { 0 };
    juce::int64 lengthSamples = 0;
    double lengthSeconds = 0.0;
    std::atomic<bool> playing { false }, reachedEnd { false };
    std::atomic<juce::int64> countInRemaining { 0 };
    juce::int64 countInTotal = 0;
    double countInGridStart = 0.0;  // click-grid position of the count-in's first sample
    juce::int64 clickFirstBeat = 0; // grid beats before this one never click (the count-in's first)
    double bpm = 120.0;
    double clickOffsetMs = 0.0;
    int beatsPerBar = 4;
    int beatUnit = 4;
    std::atomic<int> beatIndex { -1 };

    // Levels and click
    std::atomic<float> masterGain { 1.0f };
    float appliedMasterGain = 1.0f;
    std::atomic<float> clickGain { 0.8f };
    std::atomic<bool> clickEnabled { true };
    std::atomic<int> countInBars { 1 };
    std::atomic<bool> clickAlone { false };
    std::atomic<juce::int64> clickAloneSamples { 0 };
    std::atomic<float> monitorMusicLevel { 0.0f };
    float appliedMonitorMusicLevel = 0.0f;
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<bool> studioMode { false };

    // The end of the transport's sound: the chunk after a pause or stop fades it out. The
    // callback's own record of the chunk it rendered last, and what the message thread waits on.
    bool transportSounded = false;         // audio thread
    juce::int64 transportNextPosition = 0; // audio thread
    juce::int64 countInLeft = 0;           // audio thread
    std::atomic<bool> transportSounding { false };
    std::atomic<juce::Thread::ThreadID> callbackThread { nullptr };
    std::atomic<juce::uint32> lastCallbackMs { 0 };

    // Routing
    int mainOut = 0;
    int clickOut = 2;
    std::atomic<int> mainLeft { 0 }, mainRight { 1 }, monitorLeft { -1 }, monitorRight { -1 };
    std::atomic<bool> splitMode { false };

    // Buses
    juce::AudioBuffer<float> paBus { 2, minimumBusLength };
    juce::AudioBuffer<float> clickBus { 2, minimumBusLength };
    juce::AudioBuffer<float> monitorBus { 2, minimumBusLength };
    juce::AudioBuffer<float> scratchBus { 2, minimumBusLength };
    juce::AudioBuffer<float> inputCopy { inputCopyChannels, minimumInputCopyLength };

    // Cues
    std::shared_ptr<const CueList> cueList; // atomic shared-pointer loads and stores
    std::atomic<float> cueGain { 1.0f };

    // Test tone
    std::atomic<int> testToneKind { 0 };
    std::atomic<juce::int64> testToneRemaining { 0 };
    juce::int64 testToneCounter = 0;

    // Recording
    juce::TimeSliceThread recorderThread { juce::String::fromUTF8 (u8"TRILHORA gravação") };
    juce::CriticalSection recorderLock;
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> recorder; // swapped under recorderLock
    std::atomic<bool> recording { false };
    std::atomic<bool> takeWriteFailure { false }; // raised by the take's stream on the recorder thread
    std::atomic<juce::int64> recordStartSample { -1 }, recordNextSample { -1 }, recordedSamples { 0 };
    std::atomic<juce::int64> droppedSamples { 0 };
    juce::int64 silenceOwed = 0; // dropped input not yet made up with silence (under recorderLock)
    juce::AudioBuffer<float> recordSilence { 2, recordSilenceSamples };
    int takeChannels = 1;
    juce::String recordFile;
    double recordSampleRate = defaultSampleRate; // the rate the take is written at
    int recordLatencySamples = 0;

    // Input meters and monitor
    std::atomic<int> recordInputChannel { 0 }, recordChannels { 1 };
    std::atomic<float> inputLevelLeft { 0.0f }, inputLevelRight { 0.0f };
    std::atomic<bool> inputMonitor { false };
    std::atomic<float> inputMonitorGain { 1.0f };
    float appliedInputMonitorGain = 0.0f;

    // Drum slot and MIDI inputs
    std::unique_ptr<GroovanaHost> drumHost;
    std::unique_ptr<MidiInputs> midiInputs;
    juce::StringArray enabledMidiInputs; // the identifiers this engine enabled itself
    std::unique_ptr<MidiDeviceListWatch> midiDeviceListWatch;

    // Audition
    std::unique_ptr<juce::AudioFormatReaderSource> previewSource;
    std::unique_ptr<juce::AudioTransportSource> previewTransport;
    std::shared_ptr<const RegionList> previewRegions; // atomic shared-pointer loads and stores
    std::atomic<bool> previewPlaying { false };
    float appliedPreviewGain = 1.0f;

    // Snapshots handed to the audio thread, freed here once it lets go of them.
    ReleasePool releasePool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioEngine)
};

} // namespace tra
