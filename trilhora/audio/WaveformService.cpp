/*
 * Builds a song's overview by trying memory, then disk, then the audio files themselves. A request
 * derives its key from the file list and leaves one job in the pending slot; the worker thread
 * takes it, reads or computes the peaks, and posts the result back to the message thread. The lock
 * guards just that slot, while the memory cache needs none because only message-thread code
 * touches it. Cached results are never invalidated: a changed size or modification time gives
 * another key.
 */
#include "trilhora/audio/WaveformService.h"
#include "common/input/AudioReaders.h"

#include "trilhora/model/FileIdentity.h"
#include "trilhora/model/Library.h"

#include <juce_cryptography/juce_cryptography.h>

namespace tra
{

juce::StringArray collectWaveformFiles (const Song& song)
{
    juce::StringArray all, audible;

    for (const auto& track : song.tracks)
    {
        for (const auto& sub : track.subs)
        {
            // waveformCacheKey() builds a juce::File straight from each path, which needs an
            // absolute one.
            if (sub.file.isEmpty() || ! juce::File::isAbsolutePath (sub.file))
                continue;

            all.addIfNotAlreadyThere (sub.file);

            if (! sub.monitor)
                audible.addIfNotAlreadyThere (sub.file);
        }
    }

    // With one audible and one monitor file, only the audible one is drawn; with monitor files
    // alone, all are.
    return audible.isEmpty() ? all : audible;
}

// The order of the files counts. A missing file enters as "path|0|0", so the key changes once it
// appears.
juce::String waveformCacheKey (const juce::StringArray& files)
{
    juce::String text;

    for (const auto& path : files)
    {
        const juce::File file (path);
        const bool known = file.existsAsFile();
        text << path << "|" << (known ? file.getSize() : (juce::int64) 0) << "|"
             << (known ? file.getLastModificationTime().toMilliseconds() : (juce::int64) 0) << "\n";
    }

    return juce::SHA256 (text.toUTF8()).toHexString().removeCharacters (" ").substring (0, 32);
}

juce::File waveformCacheFile (const juce::String& key)
{
    return getCacheFolder().getChildFile ("ondas").getChildFile (key + ".wave");
}

WaveformOverview readWaveformCacheFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() != WaveformService::cacheFileBytes)
        return {};

    juce::MemoryBlock data;

    // Tested again on the loaded bytes, as the file may have changed since its size was read.
    if (! file.loadFileAsData (data) || data.getSize() != (size_t) WaveformService::cacheFileBytes)
        return {};

    auto values = std::make_shared<std::vector<float>> ((size_t) WaveformService::numPoints);
    // The stream reads the block in place without copying, so the block must outlive it.
    juce::MemoryInputStream in (data, false);

    for (auto& v : *values)
        v = in.readFloat(); // little-endian

    return values;
}

bool writeWaveformCacheFile (const juce::File& file, const std::vector<float>& overview)
{
    if (overview.size() != (size_t) WaveformService::numPoints || ! file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (file);

    {
        // The inner scope closes the stream before the temporary file replaces the target. Until
        // then, any early return leaves an existing cache file untouched.
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        for (auto v : overview)
            out.writeFloat (v);

        // Buffered bytes may fail only when flushed, so the status is read afterwards.
        out.flush();

        if (! out.getStatus().wasOk())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

WaveformService::WaveformService (juce::AudioFormatManager& f) :
    juce::Thread ("TRILHORA waveform"),
    formats (f),
    aliveFlag (std::make_shared<std::atomic<bool>> (true))
{
    startThread (juce::Thread::Priority::low);
}

WaveformService::~WaveformService()
{
    // Cleared first, so that results already posted to the message thread do nothing. The callback
    // tests the flag once, at its start, so this protects only when destruction happens on the
    // message thread too.
    aliveFlag->store (false);
    signalThreadShouldExit();
    notify();
    stopThread (4000);

    const juce::ScopedLock sl (lock);
    pendingJob.reset();
}

void WaveformService::request (const Song& song, Callback onDone)
{
    auto job = std::make_unique<Job>();
    job->songId = song.id;
    job->files = collectWaveformFiles (song);
    job->key = waveformCacheKey (job->files);
    job->onDone = std::move (onDone);

    if (job->files.isEmpty())
    {
        if (job->onDone)
            job->onDone (job->songId, {});
        return;
    }

    if (auto found = peakCache.find (job->key); found != peakCache.end())
    {
        if (job->onDone)
            job->onDone (job->songId, found->second);
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        pendingJob = std::move (job); // a job still waiting is dropped without a callback
    }

    notify();
}

bool WaveformService::shouldCancel()
{
    const juce::ScopedLock sl (lock);
    // run() has moved its own job out of the slot, so anything there is a newer request.
    return threadShouldExit() || pendingJob != nullptr;
}

void WaveformService::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<Job> job;

        {
            const juce::ScopedLock sl (lock);
            job = std::move (pendingJob);
        }

        if (job == nullptr)
        {
            // A notify() arriving just before this wait is not lost: the thread's event stays
            // signalled until a wait consumes it.
            wait (-1);
            continue;
        }

        const auto cacheFile = waveformCacheFile (job->key);
        auto overview = readWaveformCacheFile (cacheFile);

        if (overview == nullptr)
        {
            overview = computePeaks (formats, job->files, [this]
                                     { return shouldCancel(); });

            // Null means either cancelled or no readable file. The latter is delivered as empty
            // but cached nowhere, so a later request tries again.
            if (overview != nullptr)
            {
                writeWaveformCacheFile (cacheFile, *overview);
            }
            else if (shouldCancel())
            {
                continue; // superseded or exiting: no callback
            }
        }

        deliver (std::move (job), std::move (overview));
    }
}

void WaveformService::deliver (std::unique_ptr<Job> job, WaveformOverview overview)
{
    auto alive = aliveFlag;
    // callAsync takes a copyable function, which a captured unique_ptr would prevent.
    std::shared_ptr<Job> shared (std::move (job));

    juce::MessageManager::callAsync ([this, alive, shared, overview]
                                     {
                                         if (! alive->load())
                                             return;

                                         if (overview != nullptr)
                                             peakCache[shared->key] = overview;

                                         if (shared->onDone)
                                             shared->onDone (shared->songId, overview); });
}

// Adds up each file's peak per time slot rather than mixing samples, so opposite phases don't
// cancel. All files are aligned at time 0.
WaveformOverview WaveformService::computePeaks (juce::AudioFormatManager& formats,
                                                const juce::StringArray& files,
                                                const std::function<bool()>& shouldCancel)
{
    struct Source
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        double duration = 0.0;
    };

    std::vector<Source> sources;
    double longest = 0.0;

    for (const auto& path : files)
    {
        auto reader = common::openAudioReader (formats, storedPathFile (path));

        if (reader != nullptr && reader->sampleRate > 0.0 && reader->lengthInSamples > 0)
        {
            const double duration = (double) reader->lengthInSamples / reader->sampleRate;
            longest = juce::jmax (longest, duration);
            sources.push_back ({ std::move (reader), duration });
        }
    }

    if (sources.empty() || longest <= 0.0)
        return {};

    // Seconds per point: a longest file of 320 s gives 0.2 s, or 9600 frames at 48 kHz, so point
    // 10 starts at frame 96000.
    const double step = longest / numPoints;
    std::vector<float> sums ((size_t) numPoints, 0.0f);

    for (auto& source : sources)
    {
        auto& reader = *source.reader;
        const double rate = reader.sampleRate;
        const auto length = reader.lengthInSamples;
        const int channels = juce::jmin (2, (int) reader.numChannels);
        juce::Range<float> levels[2];

        for (int i = 0; i < numPoints; ++i)
        {
            if (shouldCancel && shouldCancel())
                return {};

            const auto start = (juce::int64) ((double) i * step * rate);

            // Shorter files add nothing past their end: 160 s beside 320 s stops at point 800.
            if (start >= length)
                break;

            // The extra frame makes up for rounding start down, leaving no gap between points, and
            // keeps count at 1 or more when a point spans less than a frame.
            const auto count = (juce::int64) juce::jmin (step * rate + 1.0, (double) (length - start));
            float level = 0.0f;

            if (count > 0 && channels > 0)
            {
                reader.readMaxLevels (start, count, levels, channels);

                for (int c = 0; c < channels; ++c)
                    level = juce::jmax (level, std::abs (levels[c].getStart()), std::abs (levels[c].getEnd()));
            }

            sums[(size_t) i] += level;
        }
    }

    const float largest = *std::max_element (sums.begin(), sums.end());

    // Scales the highest point to 1 and lifts quiet ones: with a largest of 0.8, 0.05 becomes
    // 0.0625, then 0.125. Silence skips the division by zero and stays all zeros.
    if (largest > 0.0f)
        for (auto& v : sums)
            v = std::pow (v / largest, 0.75f);

    return std::make_shared<const std::vector<float>> (std::move (sums));
}

} // namespace tra
