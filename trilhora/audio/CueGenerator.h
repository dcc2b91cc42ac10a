// Spoken cues: the next part of the song announced in the in-ear mix one bar before it starts.
// Automatic cues speak each marker's name (clips cached in "vozes" and in memory) on one
// background thread ("Pool"); a recorded cue is a take merged into a mono WAV that becomes the
// song's "REGÊNCIA (GRAVADA)" sub-track. prepareForSong and the recorded-cue functions run on
// the message thread; only the newest song's cue list is ever installed.
#pragma once

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/Take.h"
#include "trilhora/model/Song.h"

#include <atomic>
#include <juce_data_structures/juce_data_structures.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tra
{

struct CueItem
{
    double time = 0.0;
    juce::String text;
};

using MonoClip = std::shared_ptr<juce::AudioBuffer<float>>;

class CueGenerator
{
public:
    static constexpr double clipRate = 22050.0;

    CueGenerator (AudioEngine* engine, juce::PropertiesFile* settings);
    ~CueGenerator();

    /** Call whenever a song is loaded for playback: installs its cue list now (empty when
        automatic cues are off or the song has a cue track) or once its clips are ready. */
    void prepareForSong (const Song& song);

    /** The clip for a text: from memory, the disk cache or the synthesiser; none on failure. */
    MonoClip getCueClip (const juce::String& text);

    static std::vector<CueItem> buildCueSchedule (const Song& song);
    static bool hasCueTrack (const Song& song);

    /** "voz-<hash>.wav" in the voice cache folder. */
    static juce::File clipCacheFile (const juce::String& text);
    static juce::File getVoiceCacheFolder();

    /** Blocks until queued cue jobs have finished (for tests and shutdown paths). */
    bool waitForJobs (int timeoutMs);

private:
    AudioEngine* engine;
    juce::PropertiesFile* settings;
    std::mutex cacheMutex;
    std::map<juce::String, MonoClip> clipCache;
    std::shared_ptr<std::atomic<int>> generation = std::make_shared<std::atomic<int>> (0);
    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>> (true);

    // Last, so it is destroyed first: a job still running after the destructor's wait is
    // waited for again here, before the cache it uses goes away.
    juce::ThreadPool pool { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueGenerator)
};

/** The 64-bit text hash of the voice cache names (value × 101 + code point over the lower-cased text). */
juce::uint64 cueTextHash (const juce::String& text);

/** A whole WAV file as one channel (the average of its channels); sampleRate set when read. */
MonoClip readWavMono (const juce::File& file, double& sampleRate);

/** Merges a take into the existing cue (or alone) as a new "regencia-<id>-<ms>.wav" in the folder;
    the new file's path, or empty on failure (also for a song id that is not 32 hex digits). */
juce::String writeRecordedCue (const juce::String& existingCueFile, const Take& take, const juce::File& folder, const juce::String& songId);

/** Makes the file the song's recorded cue (in memory; the caller saves). */
void setRecordedCue (Song& song, const juce::String& file);

juce::String findRecordedCueFile (const Song& song);
juce::String recordedCueSubName();
bool isRecordedCueSub (const Sub& sub);

} // namespace tra
