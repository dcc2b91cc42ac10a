// Song overviews: which files, the mix, the key and the disk and memory caches.
#include "TestSupport.h"
#include "common/input/AudioReaders.h"
#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/WaveformService.h"
#include "trilhora/model/Library.h"

#include <gtest/gtest.h>

namespace tra
{
namespace
{
// Checks the waveform overview from the choice of a song's files through the cache key and the
// mixed level curve to the service with its memory and disk caches. The tests write WAV files of a
// known level to a temporary folder, wrap them in a one-track song and hand that to the service,
// whose answer comes through a callback. Unless the answer is given inside the request, messages
// have to be pumped before a result can be checked. The cache file is found by computing the key
// again from the song's files.
juce::File writeLevel (const juce::File& file, double rate, double seconds, float level)
{
    juce::AudioBuffer<float> b (1, (int) (rate * seconds));
    b.clear();

    // Odd samples keep the zero written by clear(), so a level of 0.5 gives 0.5, 0, 0.5, 0: the
    // peak is the level itself.
    for (int i = 0; i < b.getNumSamples(); i += 2)
        b.setSample (0, i, level);

    EXPECT_TRUE (writeWav24 (b, rate, file));
    return file;
}

// Builds one track with one sub per pair, in the given order. The song gets a fresh id, so a
// callback can be matched to its request.
Song songOf (const std::vector<std::pair<juce::File, bool>>& files)
{
    Song song;
    song.id = juce::Uuid().toString();
    Track track;

    for (auto& [file, monitor] : files)
    {
        Sub sub;
        sub.file = file.getFullPathName();
        sub.monitor = monitor;
        track.subs.push_back (sub);
    }

    song.tracks.push_back (track);
    return song;
}

struct Waveforms : ::testing::Test
{
    // Runs before the test body, so a service built there finds the formats registered. Being a
    // local, that service is also destroyed before the manager.
    Waveforms() { common::registerAudioFormats (formats); }

    juce::AudioFormatManager formats;
    test::TempFolder temp;
};
} // namespace

TEST_F (Waveforms, AudibleFilesFirstEachOnce)
{
    const auto a = temp / "a.wav", b = temp / "click.wav";
    // The first file is listed twice but must come back once, and the monitor sub drops out
    // because another file is audible. Nothing is written to disk here, so the list depends on the
    // paths alone.
    auto song = songOf ({ { a, false }, { b, true }, { a, false } });
    song.tracks[0].subs.push_back ({});
    song.tracks[0].subs.back().file = "relative.wav";

    EXPECT_EQ (collectWaveformFiles (song), juce::StringArray { a.getFullPathName() });
    EXPECT_EQ (collectWaveformFiles (songOf ({ { b, true } })), juce::StringArray { b.getFullPathName() }) << "all monitor-only: all files";
}

TEST_F (Waveforms, KeyIsHalfTheSha256OfPathSizeAndTime)
{
    const auto f = writeLevel (temp / "k.wav", 48000.0, 0.1, 0.5f);
    const auto text = f.getFullPathName() + "|" + juce::String (f.getSize()) + "|" + juce::String (f.getLastModificationTime().toMilliseconds()) + "\n";
    const auto textFile = temp / "key.txt";
    // The hash covers exact bytes, so the text goes out without a byte order mark and with a plain
    // line feed. The default line ending of replaceWithText would add a carriage return and change
    // the digest.
    textFile.replaceWithText (text, false, false, "\n");
    const auto sha = test::runTool ({ "sha256sum", textFile.getFullPathName() }).substring (0, 32);

    EXPECT_EQ (waveformCacheKey ({ f.getFullPathName() }), sha);

    // Path and size stay as they were, so the new time alone has to change the key.
    f.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    EXPECT_NE (waveformCacheKey ({ f.getFullPathName() }), sha) << "a touched file gets a new key";
}

TEST_F (Waveforms, LevelsOfFilesAreSummedOverTheLongest)
{
    const auto longer = writeLevel (temp / "long.wav", 48000.0, 2.0, 0.5f);
    const auto shorter = writeLevel (temp / "short.wav", 44100.0, 1.0, 0.5f);
    // Two seconds over 1600 points make 1.25 ms a point: point 100 lies at 0.125 s, point 1500 at
    // 1.875 s, and the shorter file ends at point 800. The sample rates differ, so the files must
    // be lined up by time, not by sample index.
    const auto overview = WaveformService::computePeaks (formats, { longer.getFullPathName(), shorter.getFullPathName() }, {});

    ASSERT_NE (overview, nullptr);
    ASSERT_EQ (overview->size(), 1600u);
    EXPECT_FLOAT_EQ ((*overview)[100], 1.0f) << "both files play: the largest sum";
    // Half of the largest sum remains here, and the expected value is that ratio to the power
    // 0.75, about 0.5946.
    EXPECT_NEAR ((*overview)[1500], std::pow (0.5f, 0.75f), 1e-4) << "past the shorter file only the longer one counts";

    // The largest level is 0 here, so scaling by it must not spoil the values. Zeros are a valid
    // result, unlike the null returned for a missing file.
    const auto silent = writeLevel (temp / "silent.wav", 48000.0, 1.0, 0.0f);
    const auto zeros = WaveformService::computePeaks (formats, { silent.getFullPathName() }, {});
    ASSERT_NE (zeros, nullptr);
    EXPECT_EQ (*std::max_element (zeros->begin(), zeros->end()), 0.0f);

    EXPECT_EQ (WaveformService::computePeaks (formats, { (temp / "missing.wav").getFullPathName() }, {}), nullptr);
    // The third argument is the stop check. Answering true gives null although the file can be
    // read, so a cancelled run can't pass for a finished one.
    EXPECT_EQ (WaveformService::computePeaks (formats, { longer.getFullPathName() }, []
                                              { return true; }),
               nullptr);
}

TEST_F (Waveforms, ServiceCachesOnDiskAndInMemory)
{
    const auto silent = writeLevel (temp / "silent.wav", 48000.0, 1.0, 0.0f);
    const auto song = songOf ({ { silent, false } });
    WaveformService service (formats);

    WaveformOverview first;
    int calls = 0;
    service.request (song, [&] (const juce::String& id, WaveformOverview o)
                     { EXPECT_EQ (id, song.id); first = o; ++calls; });
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return calls == 1; }));
    ASSERT_NE (first, nullptr) << "silence is an overview of zeros, not none";

    const auto cacheFile = waveformCacheFile (waveformCacheKey (collectWaveformFiles (song)));
    ASSERT_TRUE (cacheFile.existsAsFile());
    // 1600 floats of 4 bytes each, which leaves no room for a header.
    EXPECT_EQ (cacheFile.getSize(), 6400);
    EXPECT_EQ (cacheFile.getParentDirectory().getFileName(), "ondas");
    // A cache, so in the user's cache folder, never beside the settings and the library.
    const auto cacheHome = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {}));
    EXPECT_EQ (cacheFile.getParentDirectory().getParentDirectory(), cacheHome.getChildFile ("TRILHORA"));
    EXPECT_FALSE (tra::getAppDataFolder().getChildFile ("ondas").exists());
    EXPECT_EQ (*readWaveformCacheFile (cacheFile), *first);

    WaveformOverview again;
    // No messages are pumped before the check below, which compares the pointers and not the
    // values.
    service.request (song, [&] (const juce::String&, WaveformOverview o)
                     { again = o; });
    EXPECT_EQ (again, first) << "answered inside request with the same vector";

    // A new service reads the disk cache: a different value planted there comes back.
    std::vector<float> planted (1600, 0.25f);
    ASSERT_TRUE (writeWaveformCacheFile (cacheFile, planted));
    // The first service still holds the overview in memory, so it takes a fresh one to reach the
    // file. The audio is silent, so 0.25 can't come from a new computation.
    WaveformService other (formats);
    WaveformOverview fromDisk;
    other.request (song, [&] (const juce::String&, WaveformOverview o)
                   { fromDisk = o; });
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return fromDisk != nullptr; }));
    EXPECT_EQ (*fromDisk, planted);

    // A file of another size is not a cache entry: the overview is computed again.
    cacheFile.replaceWithText ("short");
    // The audio file is unchanged, so the key still leads to the file that now holds five bytes.
    WaveformService third (formats);
    WaveformOverview recomputed;
    third.request (song, [&] (const juce::String&, WaveformOverview o)
                   { recomputed = o; });
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return recomputed != nullptr; }));
    EXPECT_EQ (*recomputed, *first);
    EXPECT_EQ (cacheFile.getSize(), 6400);
}

TEST_F (Waveforms, CacheFileIsSixteenHundredLittleEndianFloats)
{
    // Two files of different lengths give an overview with distinct levels; an outside reader
    // decodes the cache file as 1600 little-endian 32-bit floats and must find the same values.
    const auto longer = writeLevel (temp / "long.wav", 48000.0, 2.0, 0.5f);
    // The largest sum is 0.5 + 0.25 = 0.75, yet the maximum read back must be 1.0: levels are
    // stored relative to the loudest point.
    const auto shorter = writeLevel (temp / "short.wav", 44100.0, 1.0, 0.25f);
    const auto song = songOf ({ { longer, false }, { shorter, false } });
    WaveformService service (formats);

    WaveformOverview overview;
    service.request (song, [&] (const juce::String&, WaveformOverview o)
                     { overview = o; });
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return overview != nullptr; }));

    const auto cacheFile = waveformCacheFile (waveformCacheKey (collectWaveformFiles (song)));
    ASSERT_EQ (cacheFile.getSize(), 6400);

    int exitCode = -1;
    // Unpacking fails with a non-zero exit code unless the data is exactly 6400 bytes. repr prints
    // enough digits for the cast back to float to give the stored value.
    const auto decoded = test::runTool ({ "python3", "-c", "import struct,sys; d=open(sys.argv[1],'rb').read(); v=struct.unpack('<1600f', d); "
                                                           "print(len(d), min(v), max(v), repr(v[100]), repr(v[1500]))",
                                          cacheFile.getFullPathName() },
                                        &exitCode);
    ASSERT_EQ (exitCode, 0) << decoded;

    const auto fields = juce::StringArray::fromTokens (decoded.trim(), " ", "");
    ASSERT_EQ (fields.size(), 5) << decoded;
    EXPECT_EQ (fields[0], "6400");
    EXPECT_GE (fields[1].getDoubleValue(), 0.0);
    EXPECT_EQ (fields[2].getDoubleValue(), 1.0);
    EXPECT_FLOAT_EQ ((float) fields[3].getDoubleValue(), (*overview)[100]);
    EXPECT_FLOAT_EQ ((float) fields[4].getDoubleValue(), (*overview)[1500]);
    EXPECT_LT ((*overview)[1500], (*overview)[100]) << "past the shorter file the level drops";
}

TEST_F (Waveforms, NewestRequestWinsAndNoFilesAnswersAtOnce)
{
    // Thirty seconds of audio make it likely that this work is still going on when songB is
    // requested.
    const auto a = writeLevel (temp / "a.wav", 48000.0, 30.0, 0.3f);
    const auto b = writeLevel (temp / "b.wav", 48000.0, 1.0, 0.6f);
    const auto songA = songOf ({ { a, false } });
    const auto songB = songOf ({ { b, false } });
    WaveformService service (formats);

    juce::StringArray answered;
    service.request (songA, [&] (const juce::String& id, WaveformOverview)
                     { answered.add (id); });
    service.request (songB, [&] (const juce::String& id, WaveformOverview)
                     { answered.add (id); });
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return answered.contains (songB.id); }));
    // Gives a late answer for songA time to show up; the list must still hold songB alone.
    test::pumpFor (200);
    EXPECT_EQ (answered, juce::StringArray { songB.id });

    Song empty;
    bool emptyAnswered = false;
    service.request (empty, [&] (const juce::String&, WaveformOverview o)
                     { emptyAnswered = (o == nullptr); });
    EXPECT_TRUE (emptyAnswered) << "called inside request with no overview";
}

TEST_F (Waveforms, NoCallbackAfterTheServiceIsGone)
{
    const auto a = writeLevel (temp / "gone.wav", 48000.0, 5.0, 0.3f);
    bool called = false;
    {
        WaveformService service (formats);
        // The song is a temporary that ends with this statement, and the service ends at the
        // closing brace. The flag lives outside the block, so a late callback could still be seen.
        service.request (songOf ({ { a, false } }), [&] (const juce::String&, WaveformOverview)
                         { called = true; });
    }
    test::pumpFor (300);
    EXPECT_FALSE (called);
}

} // namespace tra
