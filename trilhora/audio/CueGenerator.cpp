/*
 * Turns song markers into spoken announcements and merges recorded takes into a cue file. For
 * automatic cues, prepareForSong builds a schedule, a pool job fetches a clip per entry through
 * getCueClip, and a message posted back hands the list to the engine. Two shared values, a
 * generation counter and an alive flag, let stale jobs and messages drop out without touching the
 * generator. Recorded cues take a separate path: writeRecordedCue produces a new WAV and
 * setRecordedCue points the song at it, after which hasCueTrack keeps the automatic cues off.
 */
#include "trilhora/audio/CueGenerator.h"
#include "common/input/AudioReaders.h"
#include "common/util/AudioWriter.h"

#include "trilhora/audio/Speech.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"

namespace tra
{

namespace
{
std::unique_ptr<juce::AudioBuffer<float>> resampleMono (const juce::AudioBuffer<float>& in, double from, double to, int outLength)
{
    auto out = std::make_unique<juce::AudioBuffer<float>> (1, outLength);
    // The interpolator consumes about outLength * from / to input samples, which can run past the
    // real input. One second at 48000 going to 22050 asks for 22051 outputs and so about 48003
    // inputs, three more than exist; the zero padding covers them.
    std::vector<float> padded ((size_t) (std::ceil (outLength * from / to)) + (size_t) in.getNumSamples() + 16, 0.0f);
    std::copy (in.getReadPointer (0), in.getReadPointer (0) + in.getNumSamples(), padded.begin());
    juce::LagrangeInterpolator interpolator;
    interpolator.process (from / to, padded.data(), out->getWritePointer (0), outLength);
    return out;
}

bool isPlainSongId (const juce::String& id)
{
    // Hex digits alone leave no room for a separator or a dot, so the id cannot change the folder
    // or extension of a file name built from it.
    return id.length() == 32 && id.containsOnly ("0123456789abcdefABCDEF");
}
} // namespace

/** Lower case that also folds the accented capitals (the C library's folds ASCII only). */
static juce::juce_wchar toLowerUnicode (juce::juce_wchar c) noexcept
{
    // Accented Latin, Greek and Cyrillic capitals lie 32 below their small letters, so Ê (0xCA)
    // becomes ê (0xEA). 0xD7 is the multiplication sign and has no case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F))
        return c + 32;

    // Here capitals and small letters alternate, with capitals mostly on even codes but on odd
    // ones in two stretches: Ā (0x100) gives 0x101, Ž (0x17D) gives 0x17E. The three excluded
    // codes have no small form directly above them.
    if ((c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x178 && (c % 2) == ((c >= 0x139 && c <= 0x148) || c >= 0x179 ? 1 : 0)))
        return c + 1;

    return juce::CharacterFunctions::toLowerCase (c);
}

juce::uint64 cueTextHash (const juce::String& text)
{
    // Unsigned arithmetic, so long texts wrap around instead of overflowing. "AB" and "ab" both
    // give 97 * 101 + 98 = 9895. Changing the formula or the folding would orphan the clips
    // already on disk.
    juce::uint64 value = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        value = value * 101u + (juce::uint64) toLowerUnicode (p.getAndAdvance());

    return value;
}

juce::File CueGenerator::getVoiceCacheFolder()
{
    return getCacheFolder().getChildFile ("vozes");
}

juce::File CueGenerator::clipCacheFile (const juce::String& text)
{
    // Texts that differ only in case share one file: "AB" and "ab" both map to voz-26a7.wav. The
    // memory cache is keyed by the exact text instead.
    return getVoiceCacheFolder().getChildFile ("voz-" + juce::String::toHexString ((juce::int64) cueTextHash (text)) + ".wav");
}

MonoClip readWavMono (const juce::File& file, double& sampleRate)
{
    // A missing file (a take that was never written, an empty path) has no stream, and the
    // WAV reader must not be handed a null one.
    // Only a regular file: a FIFO in the cache would block the thread that opens it.
    auto stream = common::isRegularFile (file) ? file.createInputStream() : nullptr;

    if (stream == nullptr)
        return nullptr;

    // The format takes over the released stream, and the true flag makes it delete the stream when
    // no reader can be made.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr || ! common::readerIsSound (*reader, file.getSize()) || reader->lengthInSamples < 1 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return nullptr;

    // Written only after the checks pass, so on failure the caller's rate keeps its earlier value.
    sampleRate = reader->sampleRate;
    const int length = (int) reader->lengthInSamples;
    const int channels = juce::jmax (1, (int) reader->numChannels);
    juce::AudioBuffer<float> all (channels, length);
    reader->read (&all, 0, length, 0, true, true);

    auto mono = std::make_shared<juce::AudioBuffer<float>> (1, length);
    mono->clear();

    // Scaling by 1 / channels gives an average, so the sum cannot exceed the loudest channel.
    for (int c = 0; c < channels; ++c)
        mono->addFrom (0, 0, all, c, 0, length, 1.0f / (float) channels);

    return mono;
}

CueGenerator::CueGenerator (AudioEngine* e, juce::PropertiesFile* s) :
    engine (e), settings (s)
{
}

CueGenerator::~CueGenerator()
{
    // Cleared before the wait, so a running job stops at its next clip and a message already
    // posted does nothing when it arrives. That message holds its own references to the flags,
    // which therefore outlive this object.
    aliveFlag->store (false);
    pool.removeAllJobs (true, 5000);
}

bool CueGenerator::waitForJobs (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // Watches the pool only. The message that installs the finished clips may still be pending on
    // the message thread when this returns true.
    while (pool.getNumJobs() > 0)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}

std::vector<CueItem> CueGenerator::buildCueSchedule (const Song& song)
{
    // Both limits keep the bar length finite and sensible: a missing meter counts as one beat, and
    // a tempo of 0 becomes 20.
    const int beats = song.beatsPerBar <= 0 ? 1 : juce::jmin (32, song.beatsPerBar);
    const double bpm = juce::jlimit (20.0, 400.0, song.bpm);
    const double bar = beats * 60.0 / bpm;
    std::vector<CueItem> items;

    for (const auto& marker : song.markers)
    {
        const auto text = marker.text.trim();

        if (text.isEmpty() || marker.time < 0.3)
            continue;

        // With 4 beats at 120 bpm a bar lasts 2 s, so a marker at 10 s is announced at 8 s and one
        // at 1.5 s at 0.
        items.push_back ({ juce::jmax (marker.time - bar, 0.0), text });
    }

    return items;
}

bool CueGenerator::hasCueTrack (const Song& song)
{
    const auto accented = toUpperPortuguese (juce::String::fromUTF8 (u8"regênc"));

    for (const auto& track : song.tracks)
    {
        for (const auto& sub : track.subs)
        {
            // Either the sub's name or its file name is enough, with or without the circumflex.
            // The recorded cue's own name matches too, so a recording replaces the spoken cues.
            const auto text = toUpperPortuguese (sub.name + " " + juce::File (sub.file).getFileNameWithoutExtension());

            if (text.contains ("REGENC") || text.contains (accented))
                return true;
        }
    }

    return false;
}

void CueGenerator::prepareForSong (const Song& song)
{
    // Raised before any early return, so work for the previous song is abandoned even when this
    // song gets no cues.
    const int g = ++(*generation);

    const double volume = settings != nullptr ? settings->getDoubleValue ("autoRegenciaVolume", 1.0) : 1.0;

    if (engine != nullptr)
        engine->setAutoRegenciaVolume ((float) juce::jlimit (0.0, 2.0, volume));

    const bool automatic = settings != nullptr && settings->getBoolValue ("autoRegencia", false);

    if (! automatic || song.markers.empty() || hasCueTrack (song))
    {
        if (engine != nullptr)
            engine->setCueList (song.id, {});
        return;
    }

    auto schedule = buildCueSchedule (song);
    // The job gets copies of what it needs, because the caller's song may change or vanish before
    // it runs.
    auto alive = aliveFlag;
    auto gen = generation;
    auto songId = song.id;
    auto* target = engine;

    pool.addJob ([this, schedule, songId, g, alive, gen, target]
                 {
                     std::vector<AudioEngine::CueClip> clips;

                     for (const auto& item : schedule)
                     {
                         // Checked before each clip, since synthesising speech can be slow and a
                         // newer song should not wait behind an old one.
                         if (! alive->load() || gen->load() != g)
                             return;

                         // A text that yields no clip is skipped, and the remaining cues are still
                         // installed.
                         if (auto clip = getCueClip (item.text))
                             clips.push_back ({ item.time, clip, clipRate });
                     }

                     juce::MessageManager::callAsync ([songId, g, alive, gen, target, clips]() mutable
                                                      {
                                                          // Checked again because the song may have changed
                                                          // while the message was queued. The generation is
                                                          // raised on this same thread, so nothing can slip in
                                                          // between the test and the call.
                                                          if (alive->load() && gen->load() == g && target != nullptr)
                                                              target->setCueList (songId, std::move (clips));
                                                      }); });
}

MonoClip CueGenerator::getCueClip (const juce::String& text)
{
    {
        // Held only for the lookup, not during file reading or speech, so two callers may prepare
        // the same text at once; the later result simply replaces the earlier.
        std::lock_guard<std::mutex> lock (cacheMutex);

        if (auto found = clipCache.find (text); found != clipCache.end())
            return found->second;
    }

    const auto file = clipCacheFile (text);

    if (! file.existsAsFile() && ! speakToWavFile (text, file))
        return nullptr;

    double rate = clipRate;
    auto clip = readWavMono (file, rate);

    if (clip == nullptr)
        return nullptr;

    if (std::abs (rate - clipRate) > 1.0)
        clip = resampleMono (*clip, rate, clipRate, 1 + (int) std::floor (clip->getNumSamples() * clipRate / rate));

    // Trim the silence around the words: 10 ms kept before, 100 ms after.
    const int n = clip->getNumSamples();
    const float* data = clip->getReadPointer (0);
    const float peak = clip->getMagnitude (0, 0, n);
    // In a silent clip the threshold is 0, so every sample passes and nothing is trimmed.
    const float threshold = 0.03f * peak;
    int first = -1, last = -1;

    for (int i = 0; i < n; ++i)
    {
        if (std::abs (data[i]) >= threshold)
        {
            if (first < 0)
                first = i;
            last = i + 1;
        }
    }

    if (first >= 0)
    {
        // last is one past the final loud sample. With first 1000, last 20000 and n 30000, samples
        // 780 up to 22205 are kept.
        const int end = juce::jmin (last + 2205, n);
        const int start = first >= 221 ? first - 220 : 0;

        if (end - start > 100 && (start > 0 || end < n))
        {
            auto trimmed = std::make_shared<juce::AudioBuffer<float>> (1, end - start);
            trimmed->copyFrom (0, 0, *clip, 0, start, end - start);
            clip = trimmed;
        }
    }

    // Brings the peak to 0.9, but the 0.05 floor caps the gain at 18: a peak of 0.3 is tripled,
    // while one of 0.01 only reaches 0.18. It also avoids dividing by zero on silence.
    clip->applyGain (0.9f / juce::jmax (clip->getMagnitude (0, 0, clip->getNumSamples()), 0.05f));

    std::lock_guard<std::mutex> lock (cacheMutex);
    // From here the buffer is shared between the cache and its users, so it must not be modified
    // any more.
    clipCache[text] = clip;
    return clip;
}

juce::String recordedCueSubName()
{
    // This name is the only mark of a recorded cue; changing it would stop existing songs' cues
    // from being found.
    return juce::String::fromUTF8 (u8"REGÊNCIA (GRAVADA)");
}

bool isRecordedCueSub (const Sub& sub)
{
    return toUpperPortuguese (sub.name) == toUpperPortuguese (recordedCueSubName());
}

juce::String findRecordedCueFile (const Song& song)
{
    // Takes the first match in the same order as setRecordedCue, so both refer to the same sub.
    // Empty when there is none.
    for (const auto& track : song.tracks)
        for (const auto& sub : track.subs)
            if (isRecordedCueSub (sub))
                return sub.file;

    return {};
}

void setRecordedCue (Song& song, const juce::String& file)
{
    for (auto& track : song.tracks)
    {
        for (auto& sub : track.subs)
        {
            if (isRecordedCueSub (sub))
            {
                // Only the reference changes; the earlier file stays on disk.
                sub.file = file;
                sub.monitor = true;
                return;
            }
        }
    }

    Track track;
    track.id = createUniqueId();
    track.name = juce::String::fromUTF8 (u8"Regência");
    track.instrument = "Guia";

    Sub sub;
    sub.id = createUniqueId();
    sub.name = recordedCueSubName();
    sub.file = file;
    sub.monitor = true;
    track.subs.push_back (sub);
    song.tracks.push_back (track);
}

juce::String writeRecordedCue (const juce::String& existingCueFile, const Take& take, const juce::File& folder, const juce::String& songId)
{
    // The id becomes part of a file name: only a plain 32-digit id may steer it.
    if (! isPlainSongId (songId))
        return {};

    // Just a starting value: the rate stored in the WAV replaces it when the read succeeds.
    double takeRate = take.sampleRate;
    auto takeAudio = readWavMono (juce::File (take.file), takeRate);

    if (takeAudio == nullptr)
        return {};

    MonoClip existing;
    double rate = takeRate;

    if (existingCueFile.isNotEmpty() && juce::File (existingCueFile).existsAsFile())
    {
        double existingRate = takeRate;
        existing = readWavMono (juce::File (existingCueFile), existingRate);

        // The existing cue sets the output rate, so repeated merges resample only the new take. An
        // unreadable cue counts as none.
        if (existing != nullptr)
            rate = existingRate;
    }

    if (std::abs (takeRate - rate) > 1.0)
        takeAudio = resampleMono (*takeAudio, takeRate, rate, (int) (takeAudio->getNumSamples() * rate / takeRate) + 1);

    const int start = (int) std::round (rate * take.start);
    const int takeLength = takeAudio->getNumSamples();
    const int existingLength = existing != nullptr ? existing->getNumSamples() : 0;
    // At 48000, a 1 s take starting at 2 s covers samples 96000 to 144000; a 10 s cue keeps its
    // 480000 samples, and a shorter one is extended with silence.
    const int length = juce::jmax (existingLength, start + takeLength);

    juce::AudioBuffer<float> out (1, length);
    out.clear();

    if (existing != nullptr)
        out.copyFrom (0, 0, *existing, 0, 0, existingLength);

    // Replaces what the old cue had in this span instead of mixing with it.
    out.copyFrom (0, start, *takeAudio, 0, 0, takeLength);

    // 5 ms fades, 240 samples at 48000, soften the take's ends. The limit of half the take keeps
    // the two ramps from overlapping.
    const int k = juce::jmin (takeLength / 2, (int) (rate * 0.005));

    if (k > 0)
    {
        out.applyGainRamp (0, start, k, 0.0f, 1.0f);
        out.applyGainRamp (0, start + takeLength - k, k, 1.0f, 0.0f);
    }

    folder.createDirectory();
    // A new file every time: two recordings within one millisecond take the next free time.
    auto millis = juce::Time::currentTimeMillis();
    auto file = folder.getChildFile ("regencia-" + songId + "-" + juce::String (millis) + ".wav");

    while (file.exists())
        file = folder.getChildFile ("regencia-" + songId + "-" + juce::String (++millis) + ".wav");

    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (! stream->openedOk())
        return {};

    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), rate, 1, 24, {}, 0));

    if (writer == nullptr)
        return {};

    // The writer owns the stream now; until this point the unique_ptr still frees it on the early
    // returns.
    stream.release();
    const bool ok = writer->writeFromAudioSampleBuffer (out, 0, length);
    // Destroying the writer finishes the WAV header and closes the file, which must happen before
    // the file is deleted or its path handed out.
    writer.reset();

    if (! ok)
    {
        file.deleteFile();
        return {};
    }

    return file.getFullPathName();
}

} // namespace tra
