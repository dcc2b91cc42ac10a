// Takes: the file format (checked with soxi and sox), which inputs feed which channels, capture
// only while the song plays, the latency correction of the start, a jump ending the take, the
// failures of startRecording, and a writer queue that overflows keeping the take's timing.
#include "RecordingTestSupport.h"
#include "common/util/ExactlyEqual.h"
#include "trilhora/audio/TakeWriting.h"

namespace tra::test
{

namespace
{
// The values pass through a 24-bit file unchanged and depend on channel and sample index, so a
// take can be compared exactly, and a shifted sample or a wrong input shows up.
InputSignal exactSignal()
{
    return [] (int c, juce::int64 i)
    { return exact24 (c, i); };
}

/** Index of the first sample of channel 0 that differs from expected (from first), or -1. */
int firstMismatch (const juce::AudioBuffer<float>& take, int channel, const std::function<float (int)>& expected)
{
    // Compares the channel asked for, not just channel 0. An empty take also gives -1, so the
    // tests assert the number of samples first.
    for (int i = 0; i < take.getNumSamples(); ++i)
        if (! common::exactlyEqual (take.getSample (channel, i), (float) expected (i)))
            return i;

    return -1;
}
} // namespace

//==============================================================================
TEST (RecordingTake, AMonoInputRecordedIntoTwoChannelsGivesA24BitWavWithTwoEqualChannels)
{
    TempFolder temp;
    RecordingRig rig (1);
    // Input 0 and two channels on a device with one input: there is no second input to read, so
    // the first one has to fill both.
    rig.engine.setRecordInput (0, 2);
    // The folder does not exist yet and its name is not ASCII, so startRecording has to create it
    // and carry the path through intact.
    const auto file = (temp / juce::String::fromUTF8 (u8"Gravações")).getChildFile ("voz-v1.wav");

    ASSERT_TRUE (rig.engine.startRecording (file, true));
    EXPECT_TRUE (rig.engine.isRecording());
    // Recording is armed first and the song started after it, so the take begins with the song's
    // first sample.
    rig.engine.play();
    rig.render (48000, [] (int, juce::int64 i)
                { return 0.5f * std::sin ((float) i * 0.05f); });
    const auto take = rig.engine.stopRecording();

    EXPECT_TRUE (take.valid);
    EXPECT_EQ (take.file, file.getFullPathName());
    EXPECT_EQ (take.channels, 2);
    EXPECT_EQ (take.sampleRate, 48000.0);
    EXPECT_DOUBLE_EQ (take.length, 1.0);
    EXPECT_EQ (take.droppedSamples, 0);
    EXPECT_FALSE (rig.engine.isRecording());

    // An outside program reads the header, so a mistake shared by the engine's writer and reader
    // would not go unnoticed.
    EXPECT_EQ (soxi ("-c", file), "2");
    EXPECT_EQ (soxi ("-b", file), "24");
    EXPECT_EQ (soxi ("-r", file), "48000");
    EXPECT_EQ (soxi ("-s", file), "48000");
    EXPECT_EQ (soxi ("-e", file), "Signed Integer PCM");

    // Left minus right, measured by sox: nothing at all.
    const auto stat = runTool ({ "sox", file.getFullPathName(), "-n", "remix", "1,2v-1", "stat" });
    // The remix adds channel 2 times -1 to channel 1, so equal channels cancel to zero.
    EXPECT_TRUE (stat.contains ("Maximum amplitude:     0.000000")) << stat;

    const auto audio = readTake (file);
    ASSERT_EQ (audio.getNumSamples(), 48000);
    // Two silent channels would pass the difference check as well; the 0.5 sine has to be there.
    EXPECT_GT (audio.getMagnitude (0, 0, 48000), 0.49f);
}

TEST (RecordingTake, TheChannelsComeFromTheChosenInputAndTheNextOne)
{
    struct Case
    {
        // What is asked of the engine and how many inputs the device has. The expected values
        // below are the inputs that should end up in the take, with -1 for no second channel.
        int channel, numChannels, deviceInputs;
        int expectedFirst, expectedSecond; // device inputs
    };

    // Inputs past the last one fall back to it: channel 6 of 4 inputs reads input 3, and channel 5
    // of 2 reads input 1. The same goes for the second of a pair, so channel 3 with two channels
    // reads 3 and 3.
    for (auto c : { Case { 0, 1, 4, 0, -1 }, Case { 2, 2, 4, 2, 3 }, Case { 3, 2, 4, 3, 3 }, Case { 6, 2, 4, 3, 3 }, Case { 5, 1, 2, 1, -1 } })
    {
        SCOPED_TRACE ("channel " + juce::String (c.channel) + " x" + juce::String (c.numChannels) + " on " + juce::String (c.deviceInputs) + " inputs");
        TempFolder temp;
        RecordingRig rig (c.deviceInputs);
        rig.engine.setRecordInput (c.channel, c.numChannels);
        ASSERT_TRUE (rig.engine.startRecording (temp / "t.wav", true));
        rig.engine.play();
        // 2000 is not a multiple of 256, so the take ends with a short block of 208 samples, which
        // must not be padded or lost.
        rig.render (2000, exactSignal(), 256);
        const auto take = rig.engine.stopRecording();
        const auto audio = readTake (temp / "t.wav");

        ASSERT_EQ (audio.getNumChannels(), c.numChannels);
        ASSERT_EQ (audio.getNumSamples(), 2000);
        EXPECT_EQ (firstMismatch (audio, 0, [&] (int i)
                                  { return exact24 (c.expectedFirst, i); }),
                   -1);

        if (c.numChannels == 2)
        {
            EXPECT_EQ (firstMismatch (audio, 1, [&] (int i)
                                      { return exact24 (c.expectedSecond, i); }),
                       -1);
        }
    }
}

TEST (RecordingTake, TheInputChoiceIsClampedAsTheControlsExpect)
{
    // No device is open, so only the fixed limits apply: the channel is at least 0 and the count
    // is 1 or 2. The fallback to the last input of a device has no part here.
    AudioEngine engine;

    engine.setRecordInput (3, 5);
    EXPECT_EQ (engine.getRecordInputChannel(), 3);
    EXPECT_EQ (engine.getRecordChannels(), 2);

    engine.setRecordInput (-1, 0);
    EXPECT_EQ (engine.getRecordInputChannel(), 0);
    EXPECT_EQ (engine.getRecordChannels(), 1);

    engine.setRecordInput (4, 2);
    // Choosing the channel alone also puts the count back to mono: it was 2 just before and is 1
    // after.
    engine.setRecordInputChannel (-3);
    EXPECT_EQ (engine.getRecordInputChannel(), 0);
    EXPECT_EQ (engine.getRecordChannels(), 1);

    engine.setRecordInputChannel (2);
    EXPECT_EQ (engine.getRecordInputChannel(), 2);
}

TEST (RecordingTake, OnlyTheSongsPlayingTimeIsCapturedNotTheStopOrTheCountIn)
{
    // 120 bpm, 4/4, one bar: 96000 samples of count-in, ending in the middle of a 512 block.
    TempFolder temp;
    RecordingRig rig (1);
    rig.engine.setCountInBars (1);
    ASSERT_TRUE (rig.engine.startRecording (temp / "t.wav", false));

    rig.render (5000, exactSignal()); // stopped: armed, nothing captured
    rig.engine.play();
    // The rig's input index runs on across renders, so this is the index of the first sample after
    // play, 5000 here. The comparison at the end needs it to find its place in the input.
    const auto playedFrom = rig.rendered;
    // A bar of four beats of 0.5 s is 96000 samples, or 187.5 blocks of 512, so the song begins
    // inside a block and the capture has to start at that sample. The other 48000 are the song's
    // first second.
    rig.render (96000 + 48000, exactSignal());
    rig.engine.pause();
    // Goes on long after the fade, to show that a paused song adds nothing more to the take.
    rig.render (3000, exactSignal());
    const auto take = rig.engine.stopRecording();

    // The song still plays the block after the pause, fading out, and the take holds it.
    const int fadeBlock = rig.device.blockSize;
    EXPECT_TRUE (take.valid);
    EXPECT_DOUBLE_EQ (take.start, 0.0);
    // With blocks of 512 this is 48512 samples, about 1.0107 s.
    EXPECT_DOUBLE_EQ (take.length, (48000.0 + fadeBlock) / 48000.0);

    const auto audio = readTake (temp / "t.wav");
    ASSERT_EQ (audio.getNumSamples(), 48000 + fadeBlock);
    // The first expected input index is 5000 + 96000 = 101000, past both the stopped time and the
    // count-in.
    EXPECT_EQ (firstMismatch (audio, 0, [&] (int i)
                              { return exact24 (0, playedFrom + 96000 + i); }),
               -1)
        << "the take starts with the input of the song's first sample";
}

TEST (RecordingTake, TheStartIsCorrectedByTheDevicesRoundTripLatency)
{
    // rawStart is the corrected time as calculated and may be negative; start is the same time
    // held at zero or later.
    struct Case
    {
        double songTime;
        int outLatency, inLatency;
        double start, rawStart;
    };

    // 240 + 240 samples at 48 kHz are 0.01 s: from 2.0 the take starts at 1.99, and from 0.0 the
    // raw start is -0.01 while the start stays at 0. With 96 + 0 samples the shift is 0.002 s.
    for (auto c : { Case { 0.0, 240, 240, 0.0, -0.01 }, Case { 2.0, 240, 240, 1.99, 1.99 }, Case { 1.0, 96, 0, 0.998, 0.998 }, Case { 0.5, 0, 0, 0.5, 0.5 } })
    {
        SCOPED_TRACE ("song time " + juce::String (c.songTime) + ", latency " + juce::String (c.outLatency) + "+" + juce::String (c.inLatency));
        TempFolder temp;
        RecordingRig rig (2, 512, c.outLatency, c.inLatency);
        // The seek comes before recording is armed, since a jump during a take ends it.
        rig.engine.seek (c.songTime);
        ASSERT_TRUE (rig.engine.startRecording (temp / "t.wav", true));
        rig.engine.play();
        rig.render (4800, exactSignal());
        const auto take = rig.engine.stopRecording();

        EXPECT_TRUE (take.valid);
        EXPECT_NEAR (take.start, c.start, 1e-9);
        EXPECT_NEAR (take.rawStart, c.rawStart, 1e-9);
        // Latency moves the start and leaves the length alone, also in the case where the start is
        // held at 0: 4800 samples are 0.1 s each time.
        EXPECT_DOUBLE_EQ (take.length, 0.1);
        EXPECT_EQ (rig.engine.getOutputLatencySamples(), c.outLatency);
        // Samples divided by 48 are milliseconds at 48 kHz, so 480 samples give 10 ms.
        EXPECT_NEAR (rig.engine.getRoundTripLatencyMs(), (c.outLatency + c.inLatency) / 48.0, 1e-9);
    }
}

TEST (RecordingTake, ASeekWhileRecordingEndsTheTakeThereAndStopStillReturnsIt)
{
    TempFolder temp;
    RecordingRig rig (1);
    ASSERT_TRUE (rig.engine.startRecording (temp / "t.wav", true));
    rig.engine.play();
    rig.render (24000, exactSignal());
    rig.engine.seek (10.0);
    // The jump takes effect when the next audio is rendered, so until then the take still counts
    // as running.
    EXPECT_TRUE (rig.engine.isRecording());
    rig.render (4096, exactSignal());
    EXPECT_FALSE (rig.engine.isRecording()) << "the jump ends the capture by itself";
    // More audio after the capture has ended: the take must stay at its 24000 samples although the
    // song plays on from 10 s.
    rig.render (4096, exactSignal());

    const auto take = rig.engine.stopRecording();
    EXPECT_TRUE (take.valid);
    EXPECT_DOUBLE_EQ (take.length, 0.5);
    EXPECT_DOUBLE_EQ (take.start, 0.0);

    const auto audio = readTake (temp / "t.wav");
    ASSERT_EQ (audio.getNumSamples(), 24000);
    EXPECT_EQ (firstMismatch (audio, 0, [] (int i)
                              { return exact24 (0, i); }),
               -1);
}

TEST (RecordingTake, ATakeThatNeverSawTheSongPlayIsNotValid)
{
    TempFolder temp;
    RecordingRig rig (1);

    // Stopping with nothing started is allowed and gives an empty result: no file, not valid, and
    // the engine's default of one channel.
    const auto nothing = rig.engine.stopRecording();
    EXPECT_TRUE (nothing.file.isEmpty());
    EXPECT_FALSE (nothing.valid);
    EXPECT_EQ (nothing.channels, 1);

    ASSERT_TRUE (rig.engine.startRecording (temp / "t.wav", true));
    rig.render (4096, exactSignal());
    const auto take = rig.engine.stopRecording();

    EXPECT_FALSE (take.valid);
    // The path is filled in even for an invalid take, so the caller knows which file to remove.
    EXPECT_EQ (take.file, (temp / "t.wav").getFullPathName());
    EXPECT_EQ (take.start, 0.0);
    EXPECT_EQ (take.rawStart, 0.0);
    EXPECT_EQ (take.length, 0.0);
    EXPECT_TRUE ((temp / "t.wav").existsAsFile()) << "the caller deletes it";
}

TEST (RecordingTake, StartRecordingFailsWithoutInputOrWithoutAWritableFileAndStopsTheRunningTake)
{
    TempFolder temp;

    {
        RecordingRig rig (0);
        EXPECT_FALSE (rig.engine.hasActiveInput());
        EXPECT_TRUE (rig.engine.getActiveInputNames().isEmpty());
        EXPECT_FALSE (rig.engine.startRecording (temp / "a.wav", true));
        // The refusal comes without leaving an empty file behind.
        EXPECT_FALSE ((temp / "a.wav").exists());
        EXPECT_TRUE (rig.engine.startRecording (temp / "b.wav", false)) << "a cue can be armed without input";
    }

    {
        AudioEngine engine; // no device at all
        EXPECT_FALSE (engine.hasActiveInput());
        EXPECT_EQ (engine.getOutputLatencySamples(), 0);
        EXPECT_EQ (engine.getRoundTripLatencyMs(), 0.0);
        EXPECT_FALSE (engine.startRecording (temp / "c.wav", true));
    }

    RecordingRig rig (2);
    // Switches off the first of two inputs, so the names must follow the active inputs and not
    // simply the first ones of the device.
    rig.device.activeInputs.setBit (0, false);
    EXPECT_EQ (rig.engine.getActiveInputNames(), juce::StringArray ({ "in2" }));
    EXPECT_TRUE (rig.engine.hasActiveInput());

    ASSERT_TRUE (rig.engine.startRecording (temp / "first.wav", true));
    rig.engine.play();
    rig.render (1024, exactSignal());

    (temp / "blocked").replaceWithText ("a file where a folder should be");
    // The parent of this path is a plain file, so neither the folder nor the take can be created.
    // This holds even for a user with every permission, unlike a read-only folder.
    EXPECT_FALSE (rig.engine.startRecording ((temp / "blocked").getChildFile ("t.wav"), true));
    EXPECT_FALSE (rig.engine.isRecording()) << "the earlier take was stopped first";
    // All 1024 samples can be read although stopRecording was not called: the failed start
    // finished the earlier file, header included, before it tried the new one.
    EXPECT_EQ (readTake (temp / "first.wav").getNumSamples(), 1024) << "and its file was closed whole";
    EXPECT_FALSE (rig.engine.stopRecording().valid);
}

TEST (RecordingTake, StartingAgainReplacesAnExistingFileAndBeginsANewTake)
{
    TempFolder temp;
    const auto file = temp / "t.wav";
    // Text and not audio, so anything left of it in the file would keep the take from reading back
    // correctly.
    file.replaceWithText ("old contents");

    RecordingRig rig (1);
    ASSERT_TRUE (rig.engine.startRecording (file, true));
    rig.engine.play();
    rig.render (2048, exactSignal());
    // Starts again on the same file with the first take still running. The song is not stopped, so
    // no second play is needed.
    ASSERT_TRUE (rig.engine.startRecording (file, true));
    rig.render (1024, exactSignal());
    const auto take = rig.engine.stopRecording();

    // The new take starts where the song had got to, 2048 samples or about 0.043 s in, and not at
    // 0.
    EXPECT_NEAR (take.start, 2048.0 / 48000.0, 1e-12);
    const auto audio = readTake (file);
    ASSERT_EQ (audio.getNumSamples(), 1024);
    // Sample 0 of the file is input sample 2048, so nothing of the first take is left in front.
    EXPECT_EQ (firstMismatch (audio, 0, [] (int i)
                              { return exact24 (0, 2048 + i); }),
               -1);
}

//==============================================================================
TEST (RecordingTake, InputTheWriterCannotTakeIsWrittenAsSilenceSoTheTakeKeepsItsTiming)
{
    // Device blocks of 40000 give buses of 80000 samples: one callback of 80000 samples is a
    // single chunk, more than the writer's queue of 65536 can ever hold.
    TempFolder temp;
    RecordingRig rig (1, 40000);
    const auto file = temp / "t.wav";
    ASSERT_TRUE (rig.engine.startRecording (file, true));
    rig.engine.play();

    // 5120 samples that fit in the queue, so the loss has good audio before it to be compared.
    rig.render (10 * 512, exactSignal(), 512);
    // The chunk is refused as a whole and not cut to what would fit, so all 80000 samples are
    // lost, as the loop over the zeros checks.
    rig.render (80000, exactSignal(), 80000);

    for (int i = 0; i < 40; ++i)
    {
        // Small blocks once more, to show that recording recovers. The first ones may still meet a
        // full queue, which is why the loss is only given a lower bound further down.
        rig.render (512, exactSignal(), 512);
        juce::Thread::sleep (5); // the writer's thread drains the queue meanwhile
    }

    const auto take = rig.engine.stopRecording();
    // 5120 + 80000 + 20480 = 105600 samples, or 2.2 s: the lost time counts in full.
    const int total = 10 * 512 + 80000 + 40 * 512;

    EXPECT_DOUBLE_EQ (take.length, total / 48000.0);
    EXPECT_GE (take.droppedSamples, 80000);
    EXPECT_TRUE (take.valid) << "complete and in time, with the loss counted";

    const auto audio = readTake (file);
    ASSERT_EQ (audio.getNumSamples(), total) << "the file covers the whole time of the take";

    // Each sample is either the input's own, or zero for lost input, or wrong. Audio that had slid
    // forward to close the gap would be counted as wrong.
    int zeros = 0, wrong = 0;

    for (int i = 0; i < total; ++i)
    {
        const float v = audio.getSample (0, i);

        if (common::exactlyEqual (v, 0.0f))
            ++zeros;
        else if (! common::exactlyEqual (v, (float) exact24 (0, i)))
            ++wrong;
    }

    EXPECT_EQ (wrong, 0) << "every kept sample is at its own time";
    // Ties the reported loss to the file sample by sample. It relies on the input itself having no
    // zero in this range, as such a sample would be counted as lost.
    EXPECT_EQ (zeros, take.droppedSamples);
    // Asserts and does not just expect, so a broken take stops at the first bad index instead of
    // reporting thousands.
    for (int i = 0; i < 5120; ++i)
        ASSERT_EQ (audio.getSample (0, i), exact24 (0, i)) << "before the loss, at " << i;

    for (int i = 5120; i < 5120 + 80000; ++i)
        ASSERT_EQ (audio.getSample (0, i), 0.0f) << "at " << i;

    // By the last 512 samples the queue has had about 200 ms to drain, so these must be real
    // input, at the position they would have had without the loss.
    for (int i = total - 512; i < total; ++i)
        ASSERT_EQ (audio.getSample (0, i), exact24 (0, i)) << "the last block is back in place, at " << i;
}

} // namespace tra::test

namespace tra::test
{

TEST (RecordingTake, AFullDiskStopsTheTakeAndKeepsAValidWavOfWhatFitted)
{
    // 24-bit stereo at 48 kHz is 288000 bytes a second: a 1 MiB limit holds about 3.6 s.
    TempFolder temp;
    const auto file = temp / "cheio.wav";
    RecordingRig rig (2);
    rig.engine.setRecordInput (0, 2);
    // Lives outside the block below because the take is examined after the file size limit is
    // gone.
    Take take;

    {
        // Stands in for a full disk by limiting how large a file may grow. The block ends it
        // before the file is read back and before the next take, which needs room.
        ScopedFileSizeLimit limit (1 << 20);
        // Without the limit the loop would record its 10 s undisturbed and the checks below would
        // fail for a misleading reason.
        ASSERT_TRUE (limit.active);
        ASSERT_TRUE (rig.engine.startRecording (file, true));
        rig.engine.play();

        // Up to 10 s of input, at a pace the writer keeps up with, until the engine stops.
        for (int i = 0; i < 100 && rig.engine.isRecording(); ++i)
        {
            // Each pass is 0.1 s of audio, so the limit is met after some 36 of the 100 passes and
            // the loop then ends early.
            rig.render (4800, exactSignal());
            juce::Thread::sleep (5);
        }

        EXPECT_FALSE (rig.engine.isRecording()) << "the recording stopped by itself";
        // Read before stopRecording, so the failure can be seen while the take has not been
        // collected yet.
        EXPECT_TRUE (rig.engine.takeWriteFailed());
        take = rig.engine.stopRecording();
    }

    EXPECT_TRUE (take.diskFull);
    EXPECT_TRUE (take.valid) << "what was written is kept";
    // 1048576 bytes at 288000 a second are about 3.64 s. The range leaves room below that for
    // audio that was still buffered when the write failed.
    EXPECT_GT (take.length, 3.0);
    EXPECT_LT (take.length, 3.7);
    EXPECT_LE (file.getSize(), 1 << 20);
    // Whole seconds, cut and not rounded, so a take of 3.6 s still reads 0:03.
    EXPECT_EQ (diskFullText (take.length), juce::String::fromUTF8 (u8"Disco cheio: a gravação parou em 0:03."));

    // soxi agrees with the take, and every sample on the disk is the input's.
    EXPECT_EQ (soxi ("-s", file), juce::String (juce::roundToInt (take.length * 48000.0)));
    EXPECT_EQ (soxi ("-c", file), "2");
    const auto audio = readTake (file);
    // The length of the take and the frames in the file must agree exactly: a length counted from
    // the input received would be longer than what was written.
    ASSERT_EQ (audio.getNumSamples(), juce::roundToInt (take.length * 48000.0));
    // Checks the second channel, which would be the one to suffer if the file had been cut in the
    // middle of a stereo frame.
    EXPECT_EQ (firstMismatch (audio, 1, [] (int i)
                              { return exact24 (1, i); }),
               -1);

    // The next take on a disk with room is whole again.
    ASSERT_TRUE (rig.engine.startRecording (temp / "depois.wav", true));
    // No play here: the full disk ended the recording but not the song, so the new take captures
    // at once.
    rig.render (4800, exactSignal());
    const auto next = rig.engine.stopRecording();
    EXPECT_FALSE (next.diskFull);
    EXPECT_TRUE (next.valid);
}

TEST (RecordingTake, DiskFullTextsInMinutesAndSeconds)
{
    // Seconds are cut down, so 59.99 stays 0:59 and does not become 1:00; 754.5 is 12 minutes and
    // 34.5 seconds, shown as 12:34. A negative length is shown as 0:00.
    const std::pair<double, const char*> cases[] = { { 0.0, "0:00" }, { 59.99, "0:59" }, { 61.0, "1:01" }, { 754.5, "12:34" }, { -3.0, "0:00" } };

    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ (diskFullText (seconds), juce::String::fromUTF8 (u8"Disco cheio: a gravação parou em ") + shown + ".") << seconds;
}

} // namespace tra::test
