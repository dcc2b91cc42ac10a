// Spoken cues: the schedule, the cue-track rule, espeak-ng clips and recorded cues.
#include "TestSupport.h"
#include "common/util/ExactlyEqual.h"
#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/CueGenerator.h"
#include "trilhora/audio/Speech.h"

#include <gtest/gtest.h>

namespace tra
{
namespace
{
// Checks cues from the pure schedule and naming rules up to a CueGenerator wired to an
// AudioEngine. Songs built here feed buildCueSchedule and prepareForSong, while speech goes
// through a cache file named by a hash of its text, so a clip can outlive the test run that made
// it. Results of prepareForSong may reach the engine late: the tests wait for the jobs, then pump
// messages until the list carries the song's id. Settings stay shared with the generator, so a
// setValue between two loads changes the next load. The speech cases need espeak-ng with a
// Portuguese voice, and WAV headers are read with soxi.
Song songWithMarkers (double bpm, int beats, std::initializer_list<std::pair<double, const char*>> markers)
{
    Song song;
    song.id = "0123456789abcdef0123456789abcdef";
    song.bpm = bpm;
    song.beatsPerBar = beats;

    for (auto [time, text] : markers)
    {
        Marker m;
        m.time = time;
        m.text = juce::String::fromUTF8 (text);
        song.markers.push_back (m);
    }

    return song;
}

// Asks an external program for one header field, so the format checks do not lean on the project's
// own WAV reader. trim drops the newline that ends the output, which lets callers compare with a
// bare "1" or "22050".
juce::String soxi (const juce::String& option, const juce::File& file)
{
    return test::runTool ({ "soxi", option, file.getFullPathName() }).trim();
}
} // namespace

TEST (CueSchedule, OneBarAheadOfEachNamedMarker)
{
    struct Case
    {
        double bpm;
        int beats;
        double marker;
        double want;
    };
    // A bar lasts beats * 60 / bpm seconds: 4 beats at 120 bpm give 2 s, so 10 becomes 8. For the
    // marker at 0.3 the result would be -1.7, which is held at 0. The last row expects a lead of
    // 60 / 400 = 0.15 s, as if 1000 bpm were limited to 400 and 0 beats raised to 1.
    const Case cases[] = { { 120, 4, 10.0, 8.0 }, { 60, 3, 10.0, 7.0 }, { 120, 4, 0.3, 0.0 }, { 1000, 0, 10.0, 10.0 - 60.0 / 400.0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " bpm, " + juce::String (c.beats) + " beats, marker " + juce::String (c.marker));
        // The blanks around the name are deliberate: the scheduled text must come back without
        // them.
        const auto items = CueGenerator::buildCueSchedule (songWithMarkers (c.bpm, c.beats, { { c.marker, " Refrão " } }));
        ASSERT_EQ (items.size(), 1u);
        EXPECT_DOUBLE_EQ (items[0].time, c.want);
        EXPECT_EQ (items[0].text, juce::String::fromUTF8 (u8"Refrão"));
    }

    // The 0.2 s marker gets no cue although the 0.3 s one above still gets one at 0, so markers
    // closer to the start than some point between the two are dropped. The second marker is far
    // enough in, but its name is only blanks.
    EXPECT_TRUE (CueGenerator::buildCueSchedule (songWithMarkers (120, 4, { { 0.2, "Intro" }, { 5.0, "   " } })).empty());
}

TEST (CueSchedule, SongsWithACueTrackGetNoAutomaticCues)
{
    // Matching ignores case and accents, and either the sub's name or its file name is enough.
    // "Guia" and "Voz" do not match by themselves, so those rows pass through the file;
    // "regencias" shows that the word may be part of a longer one.
    const std::pair<const char*, const char*> subs[] = { { "REGENCIA", "/a/x.wav" }, { u8"Regência", "/a/x.wav" }, { "Guia", "/a/REGENCIA.wav" }, { "Voz", "/a/regencias.wav" } };

    for (auto [name, file] : subs)
    {
        SCOPED_TRACE (name);
        Song song;
        // The track keeps its default name, so a match has to come from the sub.
        song.tracks.push_back ({});
        song.tracks[0].subs.push_back ({});
        song.tracks[0].subs[0].name = juce::String::fromUTF8 (name);
        song.tracks[0].subs[0].file = file;
        EXPECT_TRUE (CueGenerator::hasCueTrack (song));
    }

    Song plain;
    plain.tracks.push_back ({});
    plain.tracks[0].subs.push_back ({});
    plain.tracks[0].subs[0].name = "Click";
    EXPECT_FALSE (CueGenerator::hasCueTrack (plain));
}

TEST (CueClips, CacheNamesFollowTheLowerCasedTextHash)
{
    EXPECT_EQ (cueTextHash ("a"), 97u);
    // The text is lower-cased first, then each step multiplies the running value by 101 and adds
    // the character code: "AB" gives 97 * 101 + 98 = 9895.
    EXPECT_EQ (cueTextHash ("AB"), 97u * 101u + 98u);
    EXPECT_EQ (CueGenerator::clipCacheFile (juce::String::fromUTF8 (u8"Refrão")), CueGenerator::clipCacheFile (juce::String::fromUTF8 (u8"REFRÃO"))) << "letter case shares the file";
    // The hash goes into the name as hex without padding: 9895 is 26a7, so the file is
    // voz-26a7.wav. A change to the hash or this format would orphan the clips already cached.
    EXPECT_EQ (CueGenerator::clipCacheFile ("ab").getFileName(), "voz-" + juce::String::toHexString ((juce::int64) (97u * 101u + 98u)) + ".wav");
}

TEST (CueClips, EspeakSpeaksPortugueseIntoA16Bit22kMonoWav)
{
    ASSERT_TRUE (isSpeechAvailable()) << "espeak-ng with a Portuguese voice is expected on this machine";
    // The "mb/" voices of espeak-ng are the MBROLA ones, which need voice data installed
    // separately, so the search must settle on another.
    EXPECT_FALSE (findPortugueseVoice()->startsWith ("mb/"));

    test::TempFolder temp;
    const auto clip = temp / "refrao.wav";
    ASSERT_TRUE (speakToWavFile (juce::String::fromUTF8 (u8"Refrão"), clip));
    // A plain WAV header takes 44 bytes, so this size means that samples were written too.
    EXPECT_GT (clip.getSize(), 1000);
    EXPECT_EQ (soxi ("-c", clip), "1");
    EXPECT_EQ (soxi ("-b", clip), "16");
    EXPECT_EQ (soxi ("-r", clip), "22050");
    EXPECT_EQ (soxi ("-e", clip), "Signed Integer PCM");

    // Shell metacharacters are words to speak, never a command.
    const auto marker = temp / "pwned";
    const auto hostile = "$(touch " + marker.getFullPathName() + "); `touch " + marker.getFullPathName() + "` | rm -rf ~ &";
    EXPECT_TRUE (speakToWavFile (hostile, temp / "hostile.wav"));
    // Either touch in the text would create this file if a shell evaluated it.
    EXPECT_FALSE (marker.exists());

    // Nothing spoken: no file left behind to be taken for a good clip later.
    EXPECT_FALSE (speakToWavFile ({}, temp / "empty.wav"));
    EXPECT_FALSE ((temp / "empty.wav").exists());
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false, "*temp*").size(), 0) << "no temporary files left";
}

TEST (CueClips, ClipsAreTrimmedNormalisedAndSharedByText)
{
    CueGenerator generator (nullptr, nullptr);
    // The random suffix makes the text new to the cache, which persists between runs, so the first
    // request has to synthesise.
    const auto text = juce::String::fromUTF8 (u8"Verso ") + juce::Uuid().toString().substring (0, 6);
    const auto first = generator.getCueClip (text);
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (CueGenerator::clipCacheFile (text).existsAsFile());
    EXPECT_NEAR (first->getMagnitude (0, 0, first->getNumSamples()), 0.9f, 1e-4);
    // This compares pointers, not samples: the second request must return the very same buffer.
    EXPECT_EQ (generator.getCueClip (text), first) << "from memory";

    double rate = 0;
    // The cache file holds the speech as it was spoken; trimming applies to the clip in memory,
    // hence the difference in length.
    const auto onDisk = readWavMono (CueGenerator::clipCacheFile (text), rate);
    EXPECT_EQ (rate, 22050.0);
    EXPECT_LT (first->getNumSamples(), onDisk->getNumSamples()) << "silence trimmed";

    CueGenerator other (nullptr, nullptr);
    EXPECT_NE (other.getCueClip (text.toUpperCase()), nullptr) << "same cache file, read from disk";
}

TEST (RecordedCue, TakeReplacesItsSpanWithFades)
{
    test::TempFolder temp;
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> old (1, (int) (60 * rate));

    for (int i = 0; i < old.getNumSamples(); ++i)
        old.setSample (0, i, 0.25f * std::sin ((float) i * 0.01f));

    const auto oldFile = temp / "old.wav";
    ASSERT_TRUE (writeWav24 (old, rate, oldFile));
    juce::AudioBuffer<float> takeAudio (1, (int) (5 * rate));
    // With a constant level, each sample of the result divided by -0.5 gives the fade gain at that
    // point.
    juce::FloatVectorOperations::fill (takeAudio.getWritePointer (0), -0.5f, takeAudio.getNumSamples());
    const auto takeFile = temp / "take.wav";
    ASSERT_TRUE (writeWav24 (takeAudio, rate, takeFile));

    Take take { takeFile.getFullPathName(), 20.0, 20.0, 5.0, rate, 1, true };
    const auto song = juce::String ("0123456789abcdef0123456789abcdef");
    const auto path = writeRecordedCue (oldFile.getFullPathName(), take, temp / "cues", song);
    ASSERT_TRUE (path.isNotEmpty());
    EXPECT_TRUE (juce::File (path).getFileName().startsWith ("regencia-" + song + "-"));
    EXPECT_EQ (soxi ("-b", juce::File (path)), "24");
    EXPECT_EQ (soxi ("-c", juce::File (path)), "1");

    double r = 0;
    const auto cue = readWavMono (juce::File (path), r);
    double oldRate = 0;
    // The reference is the old file read back, not the buffer it was written from, because storing
    // 24 bits already rounds the float samples.
    const auto oldRead = readWavMono (oldFile, oldRate);
    ASSERT_EQ (cue->getNumSamples(), old.getNumSamples());

    // The take covers samples 960000 up to but not including 1200000, and each fade lasts 240
    // samples, 5 ms at 48 kHz.
    const int s = (int) (20 * rate), e = (int) (25 * rate), k = 240;
    bool outsideExact = true;

    for (int i = 0; i < cue->getNumSamples(); ++i)
        if ((i < s || i >= e) && ! common::exactlyEqual (cue->getSample (0, i), oldRead->getSample (0, i)))
            outsideExact = false;

    EXPECT_TRUE (outsideExact) << "0..20 s and 25..60 s are the old cue, bit for bit";
    EXPECT_FLOAT_EQ (cue->getSample (0, s), 0.0f) << "fade in starts at silence";
    // Halfway through the fade the gain is 120 / 240, so -0.5 becomes -0.25. The old cue is not
    // mixed in under the fade: the span belongs to the take alone from its first sample.
    EXPECT_NEAR (cue->getSample (0, s + k / 2), -0.25f, 1e-4);
    EXPECT_NEAR (cue->getSample (0, s + k), -0.5f, 1e-4);
    // The fade out mirrors the fade in: one sample before the end the gain is 1 / 240, about
    // -0.0021.
    EXPECT_NEAR (cue->getSample (0, e - 1), -0.5f / k, 1e-4) << "fade out ends near silence";

    // A first recording past its start is preceded by silence; a bad id cannot steer the name.
    const auto fresh = writeRecordedCue ({}, take, temp / "cues", song);
    // With no old cue the file ends where the take ends: 20 s of silence plus 5 s of take, 1200000
    // samples.
    EXPECT_EQ (readWavMono (juce::File (fresh), r)->getNumSamples(), e);
    // The last id has the full 32 characters, with a slash as the final one, so a check of the
    // length alone would let it through.
    for (auto bad : { "../../evil", "", "0123456789abcdef0123456789abcde/" })
    {
        SCOPED_TRACE (bad);
        EXPECT_TRUE (writeRecordedCue ({}, take, temp / "cues", bad).isEmpty());
    }
}

TEST (RecordedCue, ATakeThatCannotBeReadGivesNoFile)
{
    test::TempFolder temp;
    const auto song = juce::String ("0123456789abcdef0123456789abcdef");
    const auto notWav = temp / "notes.wav";
    ASSERT_TRUE (notWav.replaceWithText ("not audio"));

    // Four ways to fail: no path, a missing file, a file that is not audio, and a folder.
    for (const auto& path : { juce::String(), (temp / "never-written.wav").getFullPathName(), notWav.getFullPathName(), temp.folder.getFullPathName() })
    {
        SCOPED_TRACE (path);
        double rate = 12345.0;
        EXPECT_EQ (readWavMono (juce::File (path), rate), nullptr);
        EXPECT_EQ (rate, 12345.0) << "the rate is left as it was";

        const Take take { path, 1.0, 1.0, 1.0, 48000.0, 1, false };
        EXPECT_TRUE (writeRecordedCue ({}, take, temp / "cues", song).isEmpty());
    }

    // The output folder itself may exist after a failure, but it must hold no file.
    EXPECT_FALSE ((temp / "cues").exists() && (temp / "cues").getNumberOfChildFiles (juce::File::findFiles) > 0);
}

TEST (RecordedCue, SongGetsOneRecordedCueSub)
{
    Song song;
    setRecordedCue (song, "/a/one.wav");
    // The second call must reuse the track and sub that the first one created and change only the
    // file, or the counts below would be 2.
    setRecordedCue (song, "/a/two.wav");
    ASSERT_EQ (song.tracks.size(), 1u);
    EXPECT_EQ (song.tracks[0].name, juce::String::fromUTF8 (u8"Regência"));
    EXPECT_EQ (song.tracks[0].instrument, "Guia");
    ASSERT_EQ (song.tracks[0].subs.size(), 1u);
    EXPECT_TRUE (song.tracks[0].subs[0].monitor);
    EXPECT_EQ (findRecordedCueFile (song), "/a/two.wav");
    EXPECT_EQ (song.tracks[0].id.length(), 32);
    // A recorded cue counts as a cue track, which is what turns the automatic cues off for this
    // song.
    EXPECT_TRUE (CueGenerator::hasCueTrack (song));
}

} // namespace tra

namespace tra
{

TEST (CueGeneration, SpeechThatFailedToStartIsTriedAgainWhenTheNextSongNeedsItsCues)
{
    // espeak-ng starts once per process and keeps the data folder it started with: the case
    // runs in a process of its own, where nothing has spoken yet.
    const char* childFlag = "TRA_TEST_SPEECH_RETRY_CHILD";

    // The parent has no flag: it starts this same executable filtered to this one case, checks the
    // outcome and returns. The child inherits the flag and goes on to the real test below; setting
    // it before the launch is what stops the child from launching another.
    if (getenv (childFlag) == nullptr)
    {
        setenv (childFlag, "1", 1);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        int exitCode = -1;
        const auto output = test::runTool ({ juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                             juce::String ("--gtest_filter=") + info->test_suite_name() + "." + info->name() },
                                           &exitCode);
        unsetenv (childFlag);
        EXPECT_EQ (exitCode, 0) << output;
        // The exit code is not enough, since a filter that matches nothing also ends with 0; the
        // count shows that the case really ran.
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
        return;
    }

    // espeak-ng reads its data from $ESPEAK_DATA_PATH/espeak-ng-data: at the first song that
    // folder is there but empty (the data is not installed yet), then the data is installed.
    juce::File systemData;

    // There is no break, so the last folder that exists wins.
    for (const auto* path : { "/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/aarch64-linux-gnu/espeak-ng-data", "/usr/share/espeak-ng-data" })
        if (juce::File (path).isDirectory())
            systemData = juce::File (path);

    ASSERT_NE (systemData, juce::File()) << "espeak-ng-data is expected on this machine";

    test::TempFolder temp;
    const auto data = temp.folder.getChildFile ("espeak/espeak-ng-data");
    ASSERT_TRUE (data.createDirectory());
    // This has to come before the first speech in the process. The variable names the parent,
    // because espeak-ng-data is looked up inside it.
    setenv ("ESPEAK_DATA_PATH", data.getParentDirectory().getFullPathName().toRawUTF8(), 1);

    AudioEngine engine;
    juce::PropertiesFile::Options options;
    options.folderName = temp.folder.getFullPathName();
    juce::PropertiesFile settings (temp / "cues.settings", options);
    settings.setValue ("autoRegencia", true);
    CueGenerator generator (&engine, &settings);

    // A text no earlier run has spoken, so that no cached clip stands in for the synthesis.
    const auto text = "Verso " + juce::Uuid().toString().substring (0, 8);
    const auto song = songWithMarkers (120, 4, { { 10.0, text.toRawUTF8() } });

    auto cuesOfLoad = [&]
    {
        // Both loads use the same song id, so the old list is cleared first; otherwise the wait
        // below would be met at once by the list of the previous load.
        engine.setCueList ({}, {});
        generator.prepareForSong (song);
        EXPECT_TRUE (generator.waitForJobs (20000));
        // Finished jobs are not yet an installed list: the result still has to arrive through the
        // message loop.
        EXPECT_TRUE (test::pumpUntil ([&]
                                      { auto l = engine.getCueList(); return l != nullptr && l->songId == song.id; },
                                      20000));
        return engine.getCueList()->clips.size();
    };

    // A cue that cannot be spoken is left out, but the list is still installed under the song's
    // id.
    EXPECT_EQ (cuesOfLoad(), 0u) << "no voice data, no clip";
    EXPECT_FALSE (CueGenerator::clipCacheFile (text).existsAsFile());

    // The empty folder is removed first so that the link can take its place under the same path.
    ASSERT_TRUE (data.deleteRecursively());
    ASSERT_TRUE (systemData.createSymbolicLink (data, true));
    EXPECT_EQ (cuesOfLoad(), 1u) << "the data is there now: the next load speaks the cue";
    EXPECT_TRUE (CueGenerator::clipCacheFile (text).existsAsFile());
}

TEST (CueGeneration, OnlyTheNewestSongsListIsInstalled)
{
    AudioEngine engine;
    test::TempFolder temp;
    juce::PropertiesFile::Options options;
    options.folderName = temp.folder.getFullPathName();
    juce::PropertiesFile settings (temp / "cues.settings", options);
    settings.setValue ("autoRegencia", true);
    settings.setValue ("autoRegenciaVolume", 5.0);

    CueGenerator generator (&engine, &settings);
    auto songA = songWithMarkers (120, 4, { { 10.0, "Verso" }, { 20.0, u8"Refrão" } });
    songA.id = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    // At 120 bpm a bar is 2 s, so the cues fall at 2 and 10; "Cedo" is too near the start to get
    // one, leaving two clips.
    auto songB = songWithMarkers (120, 4, { { 4.0, "Intro" }, { 12.0, "Ponte" }, { 0.1, "Cedo" } });
    songB.id = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

    generator.prepareForSong (songA);
    // No messages are pumped between the two loads, so anything A posts can only arrive once B is
    // the newest song.
    generator.prepareForSong (songB);
    EXPECT_EQ (engine.getAutoRegenciaVolume(), 2.0f) << "the volume is clamped to 0..2";
    ASSERT_TRUE (generator.waitForJobs (20000));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { auto l = engine.getCueList(); return l != nullptr && l->songId == songB.id; },
                                  20000));
    // The wait above ends as soon as B's list is there; this gives a late result from A time to
    // show itself.
    test::pumpFor (100);

    const auto list = engine.getCueList();
    EXPECT_EQ (list->songId, songB.id) << "A's late result must not replace B's";
    ASSERT_EQ (list->clips.size(), 2u);
    EXPECT_DOUBLE_EQ (list->clips[0].time, 2.0);
    EXPECT_DOUBLE_EQ (list->clips[1].time, 10.0);
    // Clips keep the rate of the speech and carry it with them, so whoever plays them has to
    // convert.
    EXPECT_EQ (list->clips[0].sampleRate, 22050.0);

    // A's clips are ready and its result already posted when B is loaded: the posted result
    // finds a newer generation on arrival and installs nothing.
    generator.prepareForSong (songA);
    ASSERT_TRUE (generator.waitForJobs (20000));
    // With cues off, B gets its empty list at once and no later list of its own could cover up one
    // wrongly installed for A.
    settings.setValue ("autoRegencia", false);
    generator.prepareForSong (songB);
    test::pumpFor (200);
    EXPECT_EQ (engine.getCueList()->songId, songB.id);
    EXPECT_TRUE (engine.getCueList()->clips.empty());
    settings.setValue ("autoRegencia", true);

    // Off, or a song with its own cue track: an empty list at once.
    settings.setValue ("autoRegencia", false);
    generator.prepareForSong (songA);
    // Checked without waiting or pumping: the empty list must be in place when prepareForSong
    // returns.
    EXPECT_EQ (engine.getCueList()->songId, songA.id);
    EXPECT_TRUE (engine.getCueList()->clips.empty());

    // Cues are on again, so the empty list below can only be due to the recorded cue track.
    settings.setValue ("autoRegencia", true);
    setRecordedCue (songB, "/a/regencia.wav");
    generator.prepareForSong (songB);
    EXPECT_EQ (engine.getCueList()->songId, songB.id);
    EXPECT_TRUE (engine.getCueList()->clips.empty());
}

} // namespace tra

namespace tra
{

TEST (RecordedCue, EveryRecordingIsANewFile)
{
    test::TempFolder temp;
    // 4800 samples are the 0.1 s that the take declares at 48 kHz; silence will do, as only the
    // file names matter here.
    juce::AudioBuffer<float> audio (1, 4800);
    audio.clear();
    ASSERT_TRUE (writeWav24 (audio, 48000.0, temp / "take.wav"));
    const Take take { (temp / "take.wav").getFullPathName(), 1.0, 1.0, 0.1, 48000.0, 1, true };
    const juce::String song ("0123456789abcdef0123456789abcdef");

    juce::StringArray paths;

    // The array refuses duplicates, so a reused path shows up as a count below 5, and so would
    // repeated failures, which all return the same empty path.
    for (int i = 0; i < 5; ++i)
        paths.addIfNotAlreadyThere (writeRecordedCue ({}, take, temp / "cues", song));

    EXPECT_EQ (paths.size(), 5) << "recordings within one millisecond still get files of their own";
}

} // namespace tra
