// Overview waveforms of whole songs: 1600 peaks of the audible sub-track files mixed, computed
// on one low-priority thread ("TRILHORA waveform") per service and cached in memory and on disk
// ("ondas/<key>.wave", 6400 bytes of little-endian floats). request() and every callback run on
// the message thread; the newest request wins.
#pragma once

#include "trilhora/model/Song.h"

#include <atomic>
#include <functional>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <map>
#include <memory>
#include <vector>

namespace tra
{

using WaveformOverview = std::shared_ptr<const std::vector<float>>;

class WaveformService : private juce::Thread
{
public:
    static constexpr int numPoints = 1600;
    static constexpr int cacheFileBytes = numPoints * 4;

    using Callback = std::function<void (const juce::String& songId, WaveformOverview)>;

    explicit WaveformService (juce::AudioFormatManager& formats);
    ~WaveformService() override;

    /** Answers at once from memory (or with an empty overview when the song has no files), else
        hands the job to the thread; a job replaced before it finished never calls back. */
    void request (const Song& song, Callback onDone);

    /** The mixed overview of the files, or empty when none can be read or the cancel test said stop. */
    static WaveformOverview computePeaks (juce::AudioFormatManager& formats,
                                          const juce::StringArray& files,
                                          const std::function<bool()>& shouldCancel);

    struct Job
    {
        juce::String songId;
        juce::String key;
        juce::StringArray files;
        Callback onDone;
    };

private:
    void run() override;
    bool shouldCancel();
    void deliver (std::unique_ptr<Job> job, WaveformOverview overview);

    juce::AudioFormatManager& formats;
    juce::CriticalSection lock;
    std::unique_ptr<Job> pendingJob;
    std::map<juce::String, WaveformOverview> peakCache;
    std::shared_ptr<std::atomic<bool>> aliveFlag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformService)
};

/** The audible sub-track files of the song (all files when every one is monitor-only), in order, once each. */
juce::StringArray collectWaveformFiles (const Song& song);

/** First 32 hex digits of SHA-256 over "path|size|modified-ms\n" for each file. */
juce::String waveformCacheKey (const juce::StringArray& files);

/** "ondas/<key>.wave" in the application-data folder. */
juce::File waveformCacheFile (const juce::String& key);

/** Reads a cache file: empty unless it is exactly 6400 bytes. */
WaveformOverview readWaveformCacheFile (const juce::File& file);

/** Writes a cache file through a temporary file; false when it failed. */
bool writeWaveformCacheFile (const juce::File& file, const std::vector<float>& overview);

} // namespace tra
