// GroovanaHost: runs one VST3 instrument inside Trilhora (the Groovana drum machine, or another
// instrument where the caller allows it). It hands the plug-in tempo, meter and position through
// its play head, feeds it the song's drum part and the live MIDI input, adds its stereo output
// into the engine's buffers, captures live MIDI for recording and renders a part offline to WAV.
//
// Includes: juce_audio_processors (VST3 hosting), juce_audio_devices (MIDI collector),
// juce_audio_formats (WAV writer); never a UI folder.
// Threads: message thread for load, prepare (also at device start), pattern, capture control,
// state text and editor; audio thread for processBlock (and getPosition, asked by the plug-in);
// a worker for renderToWav. An offline render and the audio thread never process the plug-in at
// the same time, and a prepare that arrives during a render is applied on the message thread
// after the render has ended (the live path stays silent until then).
#pragma once

#include "trilhora/audio/DrumEvents.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace common
{
class QueuedWindowEventsWatch;
}

namespace tra
{

class GroovanaHost : public juce::AudioPlayHead
{
public:
    /** The transport state the engine hands over for every block and render. */
    struct Transport
    {
        bool playing = false;
        double bpm = 120.0;
        int beatsPerBar = 4;
        int beatUnit = 4;
        double timeSeconds = 0.0;    // song time at the block start
        double offsetSeconds = 0.0;  // the click offset: beat 0 lies here
        juce::int64 timeSamples = 0; // song position in samples at the block start
    };

    /** The drum part in beats, sorted; shared with the audio thread, never edited in place. */
    using Pattern = std::shared_ptr<const std::vector<drums::Event>>;

    /** Called by renderToWav with the fraction done; returning false cancels the render. */
    using Progress = std::function<bool (double)>;

    static constexpr int captureSlots = 8192;
    static constexpr int midiBufferBytes = 2048;
    static constexpr int renderStep = 512;

    GroovanaHost();
    ~GroovanaHost() override;

    //==============================================================================
    // Loading (message thread)

    /** Loads the instrument of a .vst3 bundle. Without allowOtherInstruments only the drum
        machine is accepted. On failure errorText holds the message for the user, and the host
        has no plug-in. */
    bool load (const juce::String& path, double sampleRate, int blockSize, juce::String& errorText, bool allowOtherInstruments);

    /** Manufacturer "ZELM" and name "Groovana" (both trimmed, any case), format "VST3". */
    static bool isDrumPlugin (const juce::PluginDescription& description);

    /** "Groovana.vst3" in the system's VST3 folder (whether it exists or not). */
    static juce::File getDefaultDrumPluginPath();

    /** Where the drum machine is looked for: the environment variable "TRILHORA_GROOVANA_VST3",
        then the given "groovanaPath" setting (the first non-empty one naming an existing file or
        folder), else getDefaultDrumPluginPath(). */
    static juce::File findDrumPlugin (const juce::String& groovanaPathSetting);

    /** Tells the plug-in the rate and block size (also after every device start). Nothing
        without a plug-in. During an offline render it is kept and applied when the render ends. */
    void prepare (double sampleRate, int blockSize);

    void releaseResources();

    bool isLoaded() const noexcept { return plugin != nullptr; }
    bool isDrumMachine() const noexcept { return drumMachine; }
    const juce::String& getPluginName() const noexcept { return pluginName; }
    const juce::String& getPluginPath() const noexcept { return pluginPath; }
    juce::AudioPluginInstance* getPlugin() const noexcept { return plugin.get(); }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** The receiver of live MIDI input: the engine registers it as a MIDI input callback. */
    juce::MidiMessageCollector& getCollector() noexcept { return collector; }

    /** The plug-in's editor, created on first use under getEditorLock() and kept by the host
        until the plug-in goes; null when there is no plug-in or it has no editor. */
    juce::AudioProcessorEditor* getOrCreateEditor();
    juce::CriticalSection& getEditorLock() noexcept { return editorLock; }

    //==============================================================================
    // Playing (audio thread)

    /** Adds the plug-in's output for numSamples into left and right. */
    void processBlock (float* left, float* right, int numSamples, const Transport& transportNow);

    juce::Optional<PositionInfo> getPosition() const override;
    static PositionInfo makePositionInfo (const Transport& t);

    //==============================================================================
    // Pattern and live MIDI (message thread)

    void setPattern (Pattern newPattern);
    Pattern getPattern() const;

    /** While false the pattern is not played (the studio clears it while recording MIDI). */
    void setPatternEnabled (bool shouldPlay) noexcept { patternEnabled = shouldPlay; }
    bool isPatternEnabled() const noexcept { return patternEnabled; }

    void startMidiRecording (int latencySamples);
    bool stopMidiRecording();
    bool isCapturing() const noexcept { return capturing; }

    /** Appends every captured event, in order; times are seconds of song time. */
    void takeRecordedEvents (std::vector<drums::Event>& out);

    int getMidiNotesReceived() const noexcept { return midiNotesReceived; }
    int getPatternNotesSent() const noexcept { return patternNotesSent; }

    //==============================================================================
    // State (message thread)

    /** The plug-in's state in JUCE's memory-block text form; empty without a plug-in. */
    juce::String getPluginStateText() const;
    void setPluginStateText (const juce::String& text);

    //==============================================================================
    // Offline render (worker thread)

    /** Renders the pattern from song time 0 for lengthSeconds into a stereo 24-bit WAV at the
        host's rate. Returns the peak (linear, 0 for silence), or -1 on failure or cancel; a
        failed or cancelled render leaves no file behind. */
    float renderToWav (const std::vector<drums::Event>& pattern, const Transport& transportNow, double lengthSeconds, const juce::File& file, Progress progress);

    /** True while an offline render owns the plug-in. */
    bool isRenderingOffline() const noexcept { return renderingOffline; }

private:
    void unload();
    void prepareNow (double newSampleRate, int newBlockSize);
    void handOverAfterRender();
    void schedulePattern (int numSamples, const std::vector<drums::Event>* events);
    float renderOffline (const std::vector<drums::Event>& events, const Transport& transportNow, double lengthSeconds, const juce::File& file, const Progress& progress);

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<common::QueuedWindowEventsWatch> editorEvents; // lives with the editor
    juce::CriticalSection editorLock;

    bool drumMachine = true;
    juce::String pluginName, pluginPath;

    bool wasPlaying = false;
    double expectedTime = 0.0;

    juce::AudioBuffer<float> renderBuffer;
    juce::MidiBuffer midiBuffer;
    juce::MidiMessageCollector collector;
    Transport transport;

    std::atomic<int> midiNotesReceived { 0 }, patternNotesSent { 0 };
    Pattern pattern;
    std::vector<Pattern> retiredPatterns; // message thread only
    std::atomic<bool> patternEnabled { true };

    std::atomic<bool> renderingOffline { false }, inProcessBlock { false };

    juce::AbstractFifo captureFifo { captureSlots };
    std::vector<drums::Event> captureBuffer;
    std::atomic<bool> capturing { false };
    std::atomic<int> captureLatencySamples { 0 };

    double sampleRate = 48000.0;
    int blockSize = 512;

    // An offline render holds renderMutex for its whole run; prepare() takes it only with a
    // try-lock and otherwise leaves its values in pendingPrepare for the render to apply.
    std::mutex renderMutex, pendingMutex;
    struct PendingPrepare
    {
        bool due = false;
        double sampleRate = 0.0;
        int blockSize = 0;
    };
    PendingPrepare pendingPrepare;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroovanaHost)
};

} // namespace tra
