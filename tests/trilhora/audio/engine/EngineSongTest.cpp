// Song loading, the per-file error texts, the song length and the per-sub mix.
#include "EngineTestSupport.h"
#include "common/input/HostileAudioFixtures.h"

#include <sys/stat.h>

namespace tra::test
{

// Of the six subs four fail in different ways and two open. A sub that fails costs one error line
// and its voice, while the load goes on to the next sub.
TEST (EngineSong, LoadReportsMissingAndUnreadableFilesInSubOrderAndPlaysTheRest)
{
    TempFolder temp;
    // At the default 48000 Hz these last 1 s and 2 s. The levels 0.25 and 0.1 differ, so the sum
    // heard later shows that both files sound.
    auto good = writeConstantWav (temp / "baixo.wav", 0.25f, 0.25f, 48000);
    auto longer = writeConstantWav (temp / "teclado.wav", 0.1f, 0.1f, 96000);
    (temp / "guitarra.wav").replaceWithText ("isto não é um arquivo de áudio");
    (temp / "pasta.wav").createDirectory();
    juce::File::getCurrentWorkingDirectory().getChildFile ("relativo.wav").deleteFile();

    auto relative = makeSub ("Relativo", {});
    relative.file = "baixo.wav"; // a bare file name is never looked up in the working folder

    auto song = makeSong ({ makeTrack ("Base", { makeSub ("Baixo", good), makeSub ("Falta", temp / "falta.wav") }),
                            makeTrack ("Cordas", { makeSub ("Guitarra", temp / "guitarra.wav"), makeSub ("Pasta", temp / "pasta.wav"), relative, makeSub ("Teclado", longer) }) });
    song.durationSec = 99.0; // the stored duration is not what counts

    EngineRig rig;
    const auto errors = rig.engine.loadSong (song);

    // One text per failed sub, in the order of the tracks and of the subs inside them. A folder
    // counts as not found although something of that name exists; the format text is for a file
    // that is there but cannot be read as audio.
    const juce::StringArray expected {
        juce::String::fromUTF8 (u8"Base / Falta: arquivo não encontrado"),
        juce::String::fromUTF8 (u8"Cordas / Guitarra: formato não suportado"),
        juce::String::fromUTF8 (u8"Cordas / Pasta: arquivo não encontrado"),
        juce::String::fromUTF8 (u8"Cordas / Relativo: arquivo não encontrado"),
    };
    EXPECT_EQ (errors, expected);
    EXPECT_EQ (rig.engine.getNumVoices(), 2);
    EXPECT_DOUBLE_EQ (rig.engine.getLength(), 2.0); // the longest file
    EXPECT_EQ (rig.engine.getLengthSamples(), 96000);
    EXPECT_EQ (rig.engine.getSongId(), "song");

    // The files that opened play: 0.25 + 0.1 on both PA channels.
    rig.engine.play();
    // The rig sets the count-in to zero, so the song sounds from the first sample. 1024 samples
    // make two device blocks of 512: sample 100 lies in the first and sample 1000 in the second,
    // which shows the level holding across the block edge.
    auto out = rig.render (1024);
    EXPECT_NEAR (out.getSample (0, 100), 0.35f, 1.0e-5f);
    EXPECT_NEAR (out.getSample (1, 1000), 0.35f, 1.0e-5f);
}

TEST (EngineSong, TheExactTwoErrorTextOfOneMissingAndOneUnreadableFile)
{
    TempFolder temp;
    (temp / "y.wav").replaceWithText ("texto");
    // The one good sub has 4800 samples at 48000 Hz, which gives the length of 0.1 s checked
    // below.
    auto song = makeSong ({ makeTrack ("T", { makeSub ("X", temp / "x.wav"), makeSub ("Y", temp / "y.wav"), makeSub ("Z", writeConstantWav (temp / "z.wav", 0.5f, 0.5f, 4800)) }) });

    // No device is started here: voices, length and error texts must be there right after
    // loadSong, before a sample rate is known from audioDeviceAboutToStart.
    AudioEngine engine;
    const auto errors = engine.loadSong (song);
    EXPECT_EQ (errors.joinIntoString (" / "),
               juce::String::fromUTF8 (u8"T / X: arquivo não encontrado / T / Y: formato não suportado"));
    EXPECT_EQ (engine.getNumVoices(), 1);
    EXPECT_DOUBLE_EQ (engine.getLength(), 0.1);
}

TEST (EngineSong, HostileFilesAreUnsupportedAndNeverHangTheLoadOrTheAudition)
{
    // A 44-byte WAV claiming 2000 channels sent the reader into an endless loop (loadSong never
    // returned), and a FIFO named ".wav" blocks whoever opens it.
    TempFolder temp;
    const auto wide = wideWavHeader();
    (temp / "largo.wav").replaceWithData (wide.getData(), wide.getSize());
    // If the FIFO could not be made, its sub would be reported as not found and the text below
    // would differ for the wrong reason, so the test ends here.
    ASSERT_EQ (mkfifo ((temp / "cano.wav").getFullPathName().toRawUTF8(), 0600), 0);

    auto song = makeSong ({ makeTrack ("T", { makeSub ("Largo", temp / "largo.wav"), makeSub ("Cano", temp / "cano.wav"), makeSub ("Bom", writeConstantWav (temp / "bom.wav", 0.5f, 0.5f, 4800)) }) });
    AudioEngine engine;
    const auto errors = engine.loadSong (song);
    EXPECT_EQ (errors.joinIntoString (" / "),
               juce::String::fromUTF8 (u8"T / Largo: formato não suportado / T / Cano: formato não suportado"));
    EXPECT_EQ (engine.getNumVoices(), 1);

    // The audition takes a path directly, not through a loaded song, so it has to turn down the
    // same two files by itself, with false and without blocking.
    EXPECT_FALSE (engine.startPreview (temp / "largo.wav", 0.0, {}));
    EXPECT_FALSE (engine.startPreview (temp / "cano.wav", 0.0, {}));
}

TEST (EngineSong, LoadClampsTempoAndMeterAndUnloadClearsEverything)
{
    TempFolder temp;
    // Both values lie outside the accepted ranges: 500 bpm comes back as 400 and 0 beats per bar
    // as 1. The beat unit of 0 set next also becomes 1.
    auto song = makeSong ({ makeTrack ("T", { makeSub ("A", writeConstantWav (temp / "a.wav", 0.5f, 0.5f, 4800)) }) }, 500.0, 0);
    song.beatUnit = 0;
    song.clickOffsetMs = 250.0;

    AudioEngine engine;
    engine.loadSong (song);
    EXPECT_EQ (engine.getBpm(), 400.0);
    EXPECT_EQ (engine.getBeatsPerBar(), 1);
    EXPECT_EQ (engine.getBeatUnit(), 1);
    EXPECT_EQ (engine.getClickOffsetMs(), 250.0);

    // The other ends of the ranges: 10 bpm is raised to 20 and 40 beats per bar are cut to 32.
    engine.setTempo (10.0, 40, 0.0);
    EXPECT_EQ (engine.getBpm(), 20.0);
    EXPECT_EQ (engine.getBeatsPerBar(), 32);
    EXPECT_EQ (engine.getBeatUnit(), 1); // setTempo leaves the beat unit alone

    engine.setTempo (500.0, 0, 10.0);
    EXPECT_EQ (engine.getBpm(), 400.0);
    EXPECT_EQ (engine.getBeatsPerBar(), 1);
    EXPECT_EQ (engine.getClickOffsetMs(), 10.0);

    // Unloading also empties the id and the length, and a later play() must leave the transport
    // stopped. Outside studio mode there has to be a song to start.
    engine.unloadSong();
    EXPECT_EQ (engine.getNumVoices(), 0);
    EXPECT_TRUE (engine.getSongId().isEmpty());
    EXPECT_EQ (engine.getLength(), 0.0);
    engine.play();
    EXPECT_FALSE (engine.isPlaying()); // nothing loaded
}

TEST (EngineSong, SettersClampAsTheControlsExpect)
{
    AudioEngine engine;
    // Each out-of-range value is stored as the nearest limit: the monitor music level runs from 0
    // to 1.5 and the auto-regência volume from 0 to 2. The count-in has only its lower limit of 0
    // checked here.
    engine.setMonitorMusicLevel (2.0f);
    EXPECT_EQ (engine.getMonitorMusicLevel(), 1.5f);
    engine.setMonitorMusicLevel (-1.0f);
    EXPECT_EQ (engine.getMonitorMusicLevel(), 0.0f);
    engine.setAutoRegenciaVolume (-1.0f);
    EXPECT_EQ (engine.getAutoRegenciaVolume(), 0.0f);
    engine.setAutoRegenciaVolume (3.0f);
    EXPECT_EQ (engine.getAutoRegenciaVolume(), 2.0f);
    engine.setCountInBars (-2);
    EXPECT_EQ (engine.getCountInBars(), 0);
    engine.setClickGain (3.0f);
    EXPECT_EQ (engine.getClickGain(), 3.0f); // stored unclamped
}

/** Four subs with distinct levels, so each one's share of the output can be read back. */
struct EngineMix : public ::testing::Test
{
    // The levels 0.001, 0.01, 0.1 and 0.2 add up to 0.311, and each choice of subs gives its own
    // sum. A result of 0.211, for example, can only mean that B1 is missing.
    void SetUp() override
    {
        song = makeSong ({ makeTrack ("A", { makeSub ("A1", writeConstantWav (temp / "a1.wav", 0.001f, 0.001f, 48000)), makeSub ("A2", writeConstantWav (temp / "a2.wav", 0.01f, 0.01f, 48000)) }),
                           makeTrack ("B", { makeSub ("B1", writeConstantWav (temp / "b1.wav", 0.1f, 0.1f, 48000)), makeSub ("B2", writeConstantWav (temp / "b2.wav", 0.2f, 0.2f, 48000)) }) });
    }

    // Loads the song afresh, so edits made to its fields since the last call take effect. It reads
    // the last sample of the block, where a gain ramp of one block has arrived at its target.
    float loadAndRender()
    {
        rig.engine.loadSong (song);
        rig.engine.play();
        auto out = rig.render (512);
        return out.getSample (0, 511);
    }

    // Members are destroyed in reverse order, so the rig and its engine go before the folder that
    // holds the files they read.
    TempFolder temp;
    Song song;
    EngineRig rig;
};

TEST_F (EngineMix, VolumesMultiplyAndMuteAndSoloFollowTheMixerRules)
{
    // Track and sub volume multiply: B1 gives 0.1 x 0.5 = 0.05 and B2 gives 0.2 x 0.5 x 0.5 =
    // 0.05.
    song.tracks[1].volume = 0.5f;
    song.tracks[1].subs[1].volume = 0.5f;
    EXPECT_NEAR (loadAndRender(), 0.001f + 0.01f + 0.05f + 0.05f, 1.0e-5f);

    song.tracks[1].volume = 1.0f;
    song.tracks[1].subs[1].volume = 1.0f;
    // With a solo set anywhere, a sub needs its own solo or its track's to sound. A1 has neither,
    // A2 has its own, B2 has the track's, and mute wins over solo for B1, which leaves 0.01 + 0.2.
    song.tracks[1].solo = true;         // track B soloed
    song.tracks[0].subs[1].solo = true; // ... and A2 itself soloed: still plays
    song.tracks[1].subs[0].mute = true; // a muted sub of a soloed track stays silent
    EXPECT_NEAR (loadAndRender(), 0.01f + 0.2f, 1.0e-5f);

    song.tracks[1].solo = false;
    song.tracks[0].subs[1].solo = false;
    song.tracks[1].subs[0].mute = false;
    song.tracks[0].mute = true;
    EXPECT_NEAR (loadAndRender(), 0.3f, 1.0e-5f);

    // A track's level is that of its loudest sub, not the sum: B1 at 0.1 and B2 at 0.2 read as
    // 0.2. A track index outside the song reads as 0.
    EXPECT_NEAR (rig.engine.getSubLevel (1, 1), 0.2f, 1.0e-5f);
    EXPECT_NEAR (rig.engine.getTrackLevel (1), 0.2f, 1.0e-5f);
    EXPECT_EQ (rig.engine.getTrackLevel (0), 0.0f);
    EXPECT_EQ (rig.engine.getSubLevel (7, 0), 0.0f);
}

TEST_F (EngineMix, AMixerMoveRampsOverOneBlockAndAVoiceOutsideTheSongFallsSilent)
{
    loadAndRender();
    song.tracks[1].subs[1].volume = 0.0f;
    // updateMix changes the gains of voices that are already playing, without a reload. The ramp
    // is linear: halfway through the block B2 has lost 0.1 of its 0.2, so 0.311 has become 0.211.
    rig.engine.updateMix (song);
    auto out = rig.render (512);
    // From 0.311 down to 0.111 over the block: start high, end near the new level.
    EXPECT_NEAR (out.getSample (0, 0), 0.311f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, 256), 0.211f, 1.0e-3f);
    EXPECT_NEAR (out.getSample (0, 511), 0.111f, 1.0e-3f);

    auto smaller = song;
    smaller.tracks.pop_back(); // track B no longer exists for its voices
    rig.engine.updateMix (smaller);
    // This block is spent on the ramp to silence of track B; the next one is measured, with only
    // 0.001 + 0.01 left.
    rig.render (512);
    out = rig.render (512);
    EXPECT_NEAR (out.getSample (0, 100), 0.011f, 1.0e-5f);
}

TEST_F (EngineMix, RegionsRaiseTheirSpanWithTheEnvelope)
{
    Region region;
    region.start = 0.0;
    region.end = 1.0;
    region.gainDb = 6.0f;
    region.fadeMs = 1.0;
    song.tracks[1].subs[1].regions = { region };
    song.tracks[0].mute = true;
    song.tracks[1].subs[0].mute = true;

    rig.engine.loadSong (song);
    rig.engine.play();
    // The fade of 1 ms is 48 samples, so 4800 samples are well past it and still inside the region
    // of 1 s. A gain of 6 dB is a factor of 10^(6/20) = 10^0.3, about 1.995, which lifts 0.2 to
    // about 0.399.
    rig.render (4800); // past the fade-in
    auto out = rig.render (512);
    EXPECT_NEAR (out.getSample (0, 300), 0.2f * std::pow (10.0f, 0.3f), 1.0e-4f);
}

TEST_F (EngineMix, MonitorSubsGoToTheMonitorPairOnly)
{
    song.tracks[1].subs[1].monitor = true;
    // The PA takes outputs 0 and 1, the monitor pair 2 and 3. The click goes to the monitor pair
    // too, so it is switched off to leave B2's 0.2 alone there, while the PA keeps 0.001 + 0.01 +
    // 0.1.
    rig.engine.setOutputs (0, 2);
    rig.engine.setClickEnabled (false);
    EXPECT_NEAR (loadAndRender(), 0.111f, 1.0e-5f);
    auto out = rig.render (512);
    EXPECT_NEAR (out.getSample (0, 100), 0.111f, 1.0e-5f);
    EXPECT_NEAR (out.getSample (2, 100), 0.2f, 1.0e-5f);
    EXPECT_NEAR (out.getSample (3, 100), 0.2f, 1.0e-5f);
}

} // namespace tra::test
