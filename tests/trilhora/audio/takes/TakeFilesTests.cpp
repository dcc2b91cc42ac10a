// The studio's file work: version names, edits with their ramps, take merges, peaks, tap tempo.
#include "PcmSupport.h"
#include "TestSupport.h"
#include "common/input/AudioReaders.h"
#include "trilhora/audio/TakeFiles.h"
#include "trilhora/model/Library.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace tra
{
namespace
{
// Checks takes and edits by writing small WAV files to a temporary folder, running the function
// under test and measuring the file that comes out. Most inputs hold one level throughout, so a
// sample's value tells which source it came from and how far a ramp has got. Where the audio
// outside an edit must survive, a loud source is compared with the result after both have been
// read by sox or ffmpeg, not by the project's own reader. Times are given in seconds and checked
// as frames, usually at 48 kHz, where 0.1 s is 4800.
juce::AudioBuffer<float> constant (int channels, int length, float value)
{
    juce::AudioBuffer<float> b (channels, length);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, length);

    return b;
}

// GoogleTest builds a new fixture for each test, so the format manager and the temporary folder
// are not shared between tests. The formats are registered in the constructor because the reads
// and edits below go through this manager.
struct TakeFiles : ::testing::Test
{
    TakeFiles() { common::registerAudioFormats (formats); }

    // A failed read is recorded as a test failure, but the test carries on with an empty buffer.
    // Callers that index samples afterwards rely on the file having been readable.
    juce::AudioBuffer<float> read (const juce::File& f, double* rateOut = nullptr)
    {
        double rate = 0;
        auto b = readAudioFileToBuffer (formats, f, rate);
        EXPECT_NE (b, nullptr) << f.getFullPathName();

        if (rateOut != nullptr)
            *rateOut = rate;

        return b != nullptr ? *b : juce::AudioBuffer<float>();
    }

    juce::AudioFormatManager formats;
    test::TempFolder temp;
};
} // namespace

TEST_F (TakeFiles, VersionNamesStayInsideTheFolder)
{
    EXPECT_EQ (nextTakeFileName (temp.folder, " Voz Principal ").getFileName(), "Voz-Principal-v1.wav");
    (temp / "Voz-Principal-v1.wav").replaceWithText ("x");
    // The file put there holds one letter and is no audio, so it is the mere presence of the name
    // that moves the next version on to 2.
    EXPECT_EQ (nextTakeFileName (temp.folder, " Voz Principal ").getFileName(), "Voz-Principal-v2.wav");
    EXPECT_EQ (nextTakeFileName (temp.folder, "").getFileName(), "gravacao-v1.wav");

    // Each of these would leave the folder, or name the folder itself, if it were joined to the
    // path as it stands. No file is created between the calls, so each result is still version 1.
    for (auto hostile : { "../../etc/passwd", "..", "/", "a/b\\c", "." })
    {
        SCOPED_TRACE (hostile);
        const auto f = nextTakeFileName (temp.folder, hostile);
        EXPECT_EQ (f.getParentDirectory(), temp.folder);
        EXPECT_TRUE (f.getFileName().endsWith ("-v1.wav"));
    }

    for (auto hostile : { "..", ".", "", "../x" })
    {
        SCOPED_TRACE (hostile);
        // Testing the parent also rules out the recordings folder itself as the answer to an empty
        // or dot name, since its own parent is one level higher.
        const auto gravacoes = getVsFolder().getChildFile (juce::String::fromUTF8 (u8"Gravações"));
        EXPECT_EQ (recordingsFolder (hostile).getParentDirectory(), gravacoes);
    }
}

TEST (TakeFileNames, LabelsGeneratedFilesAndInputChoices)
{
    // The version comes from the digits that end the name before its extension. VOZ-v2b ends in a
    // letter and gets no version, while 123 is taken whole although no v stands before it.
    const std::pair<const char*, const char*> labels[] = {
        { "/x/VOZ-v12.wav", u8"Gravado no TRILHORA (versão 12)" },
        { "/x/VOZ-v2b.wav", "Gravado no TRILHORA" },
        { "/x/VOZ.wav", "Gravado no TRILHORA" },
        { "/x/123.wav", u8"Gravado no TRILHORA (versão 123)" },
    };

    for (auto [path, want] : labels)
    {
        SCOPED_TRACE (path);
        EXPECT_EQ (recordedFileLabel (path), juce::String::fromUTF8 (want));
    }

    Sub generated, recorded;
    generated.file = "/a/BATERIA-GERADA-v3.wav";
    recorded.file = "/a/BATERIA-v3.wav";
    EXPECT_TRUE (isGeneratedFile (generated));
    EXPECT_FALSE (isGeneratedFile (recorded));

    // The single inputs come first, then the pairs of neighbours: three inputs give A, B and C at
    // 0 to 2 and A + B at 3. C has no partner, so there is no fifth choice.
    const auto choices = buildInputChoices ({ "A", "B", "C" });
    ASSERT_EQ (choices.size(), 4u);
    EXPECT_EQ (choices[2].label, "C  (mono)");
    EXPECT_EQ (choices[3].label, juce::String::fromUTF8 (u8"A + B  (estéreo)"));
    EXPECT_EQ (choices[3].numChannels, 2);

    // The folder must appear as a whole path component with something before it. The relative path
    // in the last check begins with the same name and is still refused.
    EXPECT_TRUE (isInRecordingsFolder (juce::String::fromUTF8 (u8"/m/Gravações/abc/VOZ-v1.wav")));
    EXPECT_FALSE (isInRecordingsFolder ("/m/Outros/abc/VOZ-v1.wav"));
    EXPECT_FALSE (isInRecordingsFolder (juce::String::fromUTF8 (u8"Gravações/abc/VOZ-v1.wav")));
}

TEST (TakeFileRamps, RampsAre5msOrHalfTheSelection)
{
    auto b = constant (1, 48000, 1.0f);
    // At 48 kHz a 5 ms ramp is 240 samples, and both ramps lie inside the selection: down over
    // 1000 to 1240, up over 10760 to 11000. Sample 10759 is therefore the last one held at the
    // target gain, and 10880 is half way up.
    applyGainWithRamps (b, 1000, 11000, 0.0f, 48000.0);
    EXPECT_FLOAT_EQ (b.getSample (0, 999), 1.0f) << "outside untouched";
    EXPECT_FLOAT_EQ (b.getSample (0, 1000), 1.0f) << "ramp starts at unity";
    EXPECT_NEAR (b.getSample (0, 1120), 0.5f, 1e-6) << "half way through a 240-sample ramp";
    EXPECT_FLOAT_EQ (b.getSample (0, 1240), 0.0f);
    EXPECT_FLOAT_EQ (b.getSample (0, 10759), 0.0f);
    EXPECT_NEAR (b.getSample (0, 10880), 0.5f, 1e-6);

    // Two ramps of 240 samples do not fit into 100, so each gets half of the selection. Sample 75
    // is 25 samples into the first ramp of 50.
    auto small = constant (1, 200, 1.0f);
    applyGainWithRamps (small, 50, 150, 0.0f, 48000.0);
    EXPECT_NEAR (small.getSample (0, 75), 0.5f, 1e-6) << "a 100-sample selection gets 50-sample ramps";
}

TEST_F (TakeFiles, EditsOnFiles)
{
    const auto src = temp / "src.wav";
    ASSERT_TRUE (writeWav24 (constant (2, 48000, 0.25f), 48000.0, src));

    // The output name depends on the edit's kind alone, so the second volume edit below writes
    // over the file of the first. The edit is taken by value, which lets a caller change its own
    // copy and run it again.
    auto edited = [&] (AudioEdit e)
    {
        const auto out = temp / ("out" + juce::String (e.kind) + ".wav");
        EXPECT_EQ (applyEditToFile (formats, src, e, out), out.getFullPathName());
        return read (out);
    };

    {
        AudioEdit e { AudioEdit::normalise, 0.1, 0.5 };
        auto b = edited (e);
        // The selection is samples 4800 to 24000, given here as a start and a length. The peak has
        // to reach -1 dB, about 0.891, from 0.25, and is measured in the part between the ramps.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (b.getMagnitude (0, 4800, 19200)), -1.0f, 0.01f);
        EXPECT_NEAR (b.getSample (0, 100), 0.25f, 1e-4) << "outside the selection untouched";
    }
    {
        AudioEdit e { AudioEdit::volume, 0.1, 0.5, -100.0f };
        // -100 dB has to give true silence: a plain factor of 0.00001 would leave 0.0000025, which
        // is above the tolerance. The measured range starts at 5040, just after the ramp down, and
        // ends at 23040, before the ramp up begins at 23760.
        EXPECT_NEAR (edited (e).getMagnitude (0, 5040, 18000), 0.0f, 1e-6);
        e.gainDb = 6.0f;
        EXPECT_NEAR (edited (e).getSample (0, 12000), 0.25f * 1.9953f, 1e-3);
    }
    {
        AudioEdit e { AudioEdit::duplicateAtCursor, 0.0, 0.5, 0.0f, 0.9 };
        // The copy starts at 0.9 s, sample 43200, and is 24000 samples long, so it ends at 67200
        // in a file that had 48000.
        EXPECT_EQ (edited (e).getNumSamples(), 43200 + 24000) << "a copy past the end lengthens the file";
    }
    {
        // The target lies before the start of the file. The length must stay as it was, and the
        // old place, samples 24000 to 28800, must still be emptied; 26400 is its middle.
        AudioEdit e { AudioEdit::move, 0.5, 0.6, 0.0f, -0.05 };
        const auto b = edited (e);
        EXPECT_EQ (b.getNumSamples(), 48000);
        EXPECT_NEAR (b.getSample (0, 26400), 0.0f, 1e-6) << "the moved selection is silent";
    }

    const auto silent = temp / "silent.wav";
    ASSERT_TRUE (writeWav24 (constant (1, 4800, 0.0f), 48000.0, silent));
    // With a peak of zero there is no gain that reaches the target. The refusal shows as an empty
    // path, and no output file is left behind.
    EXPECT_TRUE (applyEditToFile (formats, silent, { AudioEdit::normalise }, temp / "n.wav").isEmpty()) << "silence is not amplified";
    EXPECT_FALSE ((temp / "n.wav").exists());
}

TEST_F (TakeFiles, TakeMergesIntoExistingAudio)
{
    const auto existing = temp / "existing.wav";
    ASSERT_TRUE (writeWav24 (constant (2, 96000, 0.5f), 48000.0, existing));

    // A 44.1 kHz mono take of 1 s placed at 0.5 s is resampled to the file's 48 kHz.
    const auto takeFile = temp / "take.wav";
    // The take has the opposite sign to the existing audio, so each sample checked below shows
    // plainly which of the two it came from.
    ASSERT_TRUE (writeWav24 (constant (1, 44100, -0.5f), 44100.0, takeFile));
    Take take { takeFile.getFullPathName(), 0.5, 0.5, 1.0, 44100.0, 1, true };

    const auto out = temp / "merged.wav";
    // A punch range of -1 to -1 means no punch: the whole take goes in.
    ASSERT_EQ (writeTakeFile (formats, existing.getFullPathName(), take, out, -1, -1), out.getFullPathName());
    double rate = 0;
    const auto merged = read (out, &rate);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (merged.getNumChannels(), 2);
    EXPECT_EQ (merged.getNumSamples(), 96000);
    EXPECT_NEAR (merged.getSample (0, 10000), 0.5f, 1e-4);
    EXPECT_NEAR (merged.getSample (1, 48000), -0.5f, 1e-3) << "the mono take feeds both channels, resampled to 48000 samples";
    // The take covers samples 24000 to 72000 once resampled. Copied without resampling, its 44100
    // samples would end at 68100, and this one, 71000, would still hold the old 0.5.
    EXPECT_NEAR (merged.getSample (0, 24000 + 47000), -0.5f, 1e-3);
    EXPECT_NEAR (merged.getSample (0, 24000 + 48100), 0.5f, 1e-4) << "existing audio after the take";

    // A take starting 10 ms before the song loses its first 480 samples; punch limits it.
    Take early { takeFile.getFullPathName(), 0.0, -0.01, 1.0, 44100.0, 1, true };
    ASSERT_TRUE (writeWav24 (constant (1, 48000, -0.5f), 48000.0, takeFile));
    const auto alone = temp / "alone.wav";
    // An empty path means there is no earlier audio, so the result holds the take alone, from the
    // start of the song. The 10 ms before it are 480 samples at 48 kHz.
    ASSERT_FALSE (writeTakeFile (formats, {}, early, alone, -1, -1).isEmpty());
    EXPECT_EQ (read (alone).getNumSamples(), 48000 - 480);

    const auto punched = temp / "punched.wav";
    // The punch is samples 12000 to 24000, while the take reaches from before the song to 47520.
    // Without the limit the samples checked at 6000 and 30000 would both read -0.5.
    ASSERT_FALSE (writeTakeFile (formats, existing.getFullPathName(), early, punched, 0.25, 0.5).isEmpty());
    const auto p = read (punched);
    EXPECT_NEAR (p.getSample (0, 6000), 0.5f, 1e-4) << "before the punch";
    EXPECT_NEAR (p.getSample (0, 18000), -0.5f, 1e-4) << "inside the punch";
    EXPECT_NEAR (p.getSample (0, 30000), 0.5f, 1e-4) << "after the punch";
    EXPECT_TRUE (writeTakeFile (formats, existing.getFullPathName(), early, temp / "none.wav", 3.0, 4.0).isEmpty()) << "punch outside the take";
}

TEST_F (TakeFiles, PeaksAndTapTempo)
{
    const auto f = temp / "p.wav";
    auto b = constant (2, 48000, 0.1f);
    // The loud sample is negative and sits in the second channel alone, so a peak must use
    // absolute values and look at both channels. One second gives 200 peaks of 240 samples each,
    // which puts sample 24100 in peak 100.
    b.setSample (1, 24100, -0.9f);
    ASSERT_TRUE (writeWav24 (b, 48000.0, f));
    double duration = 0;
    const auto peaks = computeFilePeaks (formats, f, duration, {});
    ASSERT_NE (peaks, nullptr);
    EXPECT_DOUBLE_EQ (duration, 1.0);
    ASSERT_EQ (peaks->size(), 200u);
    EXPECT_NEAR ((*peaks)[100], 0.9f, 1e-3);
    EXPECT_NEAR ((*peaks)[10], 0.1f, 1e-3);
    // A cancelled run returns null, not the peaks gathered so far.
    EXPECT_EQ (computeFilePeaks (formats, f, duration, []
                                 { return true; }),
               nullptr)
        << "cancelled";

    // Two taps give one interval, which is not enough for a tempo; the answer is 0 until there is
    // a third.
    EXPECT_EQ (tapTempoBpm ({ 0, 500 }), 0.0);
    EXPECT_EQ (tapTempoBpm ({ 0, 500, 1000 }), 120.0);
    // The last eight taps are 500 ms apart, which is 120 BPM. Counting the first tap too would
    // stretch the mean interval to 1687.5 ms, about 36 BPM.
    EXPECT_EQ (tapTempoBpm ({ 0, 10000, 10500, 11000, 11500, 12000, 12500, 13000, 13500 }), 120.0) << "only the last eight";
    // Taps 10 ms apart would be 6000 BPM; the result stops at 400.
    EXPECT_EQ (tapTempoBpm ({ 0, 10, 20 }), 400.0);
}

// A disk that fills up while the last bytes go out: the writer must not report a short file as written.
TEST_F (TakeFiles, AWavThatCouldNotBeWrittenWholeIsReportedAndRemoved)
{
    const auto f = temp / "full.wav";
    const auto audio = constant (2, 48000, 0.25f);
    const juce::int64 wholeSize = 44 + 48000 * 2 * 3; // at least the header and the 24-bit stereo frames

    // The limits stop the write at different points. A shortfall of 1000 bytes may come to light
    // only when the last buffered bytes are flushed, after the earlier writes have reported
    // success.
    for (const juce::int64 limit : { wholeSize - 1000, wholeSize - 40000, wholeSize / 2 })
    {
        SCOPED_TRACE (limit);
        const bool written = tra::test::withFileSizeLimit (limit, [&]
                                                           { return writeWav24 (audio, 48000.0, f); });

        EXPECT_FALSE (written);
        EXPECT_FALSE (f.exists());
    }

    // The same audio goes to the same path once the limit is gone, which shows that the limit
    // caused the failures above and that a failed attempt does not block a later one.
    ASSERT_TRUE (writeWav24 (audio, 48000.0, f));
    EXPECT_GE (f.getSize(), wholeSize);
}

namespace
{
/** Frames [from, to) of a and b (interleaved, the same channel count) differ by no more than
    tolerance (0: the same values). */
::testing::AssertionResult sameFrames (const std::vector<float>& a, const std::vector<float>& b, int channels, juce::int64 from, juce::int64 to, float tolerance = 0.0f)
{
    // This guards the indexing below. Extra frames after the range are accepted, so callers that
    // need equal lengths compare the sizes themselves. An empty range passes, which the sweep over
    // the edit cases relies on.
    if ((juce::int64) a.size() < to * channels || (juce::int64) b.size() < to * channels)
        return ::testing::AssertionFailure() << "files shorter than frame " << to;

    int differing = 0;
    juce::int64 first = -1;

    // The index counts single samples, not frames; the message divides it by the channel count, so
    // sample 7 of a stereo file is reported as frame 3.
    for (auto i = from * channels; i < to * channels; ++i)
        if (std::abs (a[(size_t) i] - b[(size_t) i]) > tolerance)
        {
            if (first < 0)
                first = i;
            ++differing;
        }

    if (differing == 0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << differing << " samples differ in frames [" << from << ", " << to << "), the first at frame "
                                         << first / channels << ": " << a[(size_t) first] << " became " << b[(size_t) first];
}

/** A loud source of one format and its samples as sox (PCM) or ffmpeg (float) reads them. */
struct LoudFile
{
    LoudFile (const juce::File& f, test::LoudFormat formatIn, int channelCount, int frameCount) :
        file (f), format (formatIn), channels (channelCount), frames (frameCount)
    {
        test::writeLoudWav (file, format, channels, frames);
        // The source is read back from disk with the same tool that will read the results, so
        // whatever that tool does in converting samples happens on both sides of the comparison.
        samples = read (file);
    }

    // The reader is chosen by the source's format even when the file passed in is a result.
    std::vector<float> read (const juce::File& f) const { return test::loudSamples (f, format); }

    /** A result's frames [from, to) are the source's, as near as the format allows. */
    ::testing::AssertionResult keeps (const std::vector<float>& result, juce::int64 from, juce::int64 to) const
    {
        return sameFrames (samples, result, channels, from, to, test::allowedChange (format));
    }

    /** The codec of a result: 24-bit PCM, or float when the source is float past full scale. */
    juce::String resultCodec() const { return format == test::LoudFormat::floatPast ? "pcm_f32le" : "pcm_s24le"; }

    juce::File file;
    test::LoudFormat format;
    int channels, frames;
    std::vector<float> samples;
};
} // namespace

// Every edit changes its own stretch only: the samples of a loud 16- or 24-bit file outside it
// come back as the same integers (read back by sox), after one edit and after eight in a row; those
// of a float file move by one 24-bit step at most (read back by ffmpeg), and past full scale the
// result is float, so none is clipped.
TEST_F (TakeFiles, EveryEditKeepsTheAudioOutsideItsStretchSampleForSample)
{
    struct Case
    {
        const char* name;
        AudioEdit edit;
        // The stretches must be in rising order and must not overlap, because the loop below
        // checks the gaps between them. An empty list demands that the whole file stays the same,
        // as for a gain of 0 dB.
        std::vector<std::pair<int, int>> changed; // frames the edit may change (end -1: to the file's end)
    };

    // 2 s at 48 kHz; the selection is 0.5 to 0.8 s (frames 24000 to 38400), ramps of 240.
    const Case cases[] {
        { "silence", { AudioEdit::silence, 0.5, 0.8 }, { { 24000, 38400 } } },
        { "volume -6 dB (cut)", { AudioEdit::volume, 0.5, 0.8, -6.0f }, { { 24000, 38400 } } },
        { "volume 0 dB", { AudioEdit::volume, 0.5, 0.8, 0.0f }, {} },
        { "fade in", { AudioEdit::fadeIn, 0.5, 0.8 }, { { 0, 38400 } } },
        { "fade out", { AudioEdit::fadeOut, 0.5, 0.8 }, { { 24000, -1 } } },
        { "normalise", { AudioEdit::normalise, 0.5, 0.8 }, { { 24000, 38400 } } },
        { "move", { AudioEdit::move, 0.5, 0.8, 0.0f, 1.1 }, { { 24000, 38400 }, { 52800, 67200 } } },
        { "duplicate", { AudioEdit::duplicateAtCursor, 0.5, 0.8, 0.0f, 1.4 }, { { 67200, 81600 } } },
        { "keep only", { AudioEdit::keepSelection, 0.5, 0.8 }, { { 0, 24240 }, { 38160, -1 } } },
    };

    for (const auto format : test::allLoudFormats)
    {
        const auto name = test::loudFormatName (format);
        const LoudFile source (temp / ("loud-" + name.replaceCharacter (' ', '-') + ".wav"), format, 2, 96000);
        // Two channels of 96000 frames must have come back, or the comparisons below would have
        // too little to compare with.
        ASSERT_EQ (source.samples.size(), 2u * 96000u) << name;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (name + ", " + c.name);
            // Each case uses the same path, so an edit also has to replace an output file that
            // already exists.
            const auto out = temp / "edit.wav";
            ASSERT_EQ (applyEditToFile (formats, source.file, c.edit, out), out.getFullPathName());
            EXPECT_EQ (test::ffprobeCodec (out), source.resultCodec());
            const auto edited = source.read (out);
            ASSERT_EQ (edited.size(), source.samples.size());

            juce::int64 from = 0;

            // Checks the gap before each stretch, then steps over it. The move changes 24000 to
            // 38400 and 52800 to 67200, so frames 0 to 24000, 38400 to 52800 and 67200 to 96000
            // are compared. An end of -1 leaves an empty last gap.
            for (auto [a, b] : c.changed)
            {
                EXPECT_TRUE (source.keeps (edited, from, a));
                from = b < 0 ? source.frames : b;
            }

            EXPECT_TRUE (source.keeps (edited, from, source.frames));
        }

        // Eight edits in a row, each over the file the one before wrote.
        SCOPED_TRACE (name + ", eight edits");
        auto current = source.file;

        // The edits cover 0.05 s each, 0.1 s apart, from frame 24000 to frame 60000. The tolerance
        // is the same as for one edit, so rounding must not build up from one rewrite to the next.
        for (int k = 0; k < 8; ++k)
        {
            const auto next = temp / ("chain-" + juce::String (k) + ".wav");
            ASSERT_FALSE (applyEditToFile (formats, current, { AudioEdit::volume, 0.5 + 0.1 * k, 0.55 + 0.1 * k, -3.0f }, next).isEmpty());
            current = next;
        }

        const auto chained = source.read (current);
        EXPECT_TRUE (source.keeps (chained, 0, 24000));
        EXPECT_TRUE (source.keeps (chained, 62400, source.frames));
    }
}

TEST_F (TakeFiles, KeepOnlySilencesAllOutsideAndASelectionPastTheEndIsRefused)
{
    const auto src = temp / "src.wav";
    ASSERT_TRUE (writeWav24 (constant (2, 48000, 0.5f), 48000.0, src));

    const auto kept = temp / "kept.wav";
    // The selection is samples 12000 to 24000, and its ramps lie inside it, so the silence outside
    // can be checked for exact zeros right up to both edges.
    ASSERT_FALSE (applyEditToFile (formats, src, { AudioEdit::keepSelection, 0.25, 0.5 }, kept).isEmpty());
    const auto b = read (kept);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (b.getMagnitude (c, 0, 12000), 0.0f) << "before the selection, to its first sample";
        EXPECT_EQ (b.getMagnitude (c, 24000, 24000), 0.0f) << "after it, to the file's last sample";
        EXPECT_EQ (b.getSample (c, 12000), 0.0f) << "the ramp starts inside, from silence";
        EXPECT_NEAR (b.getSample (c, 12120), 0.25f, 1e-3) << "half way up a 240-sample ramp";
        EXPECT_EQ (b.getSample (c, 18000), 0.5f);
        // This is 119 samples into the ramp down, where the level is about 0.252; neighbouring
        // samples differ by about 0.002, so the tolerance covers roughly one sample of offset.
        EXPECT_NEAR (b.getSample (c, 23879), 0.25f, 3e-3) << "half way down the last one";
    }

    // A selection that starts at or after the file's end holds nothing: fading in or keeping
    // it would silence the whole take, so nothing is written.
    for (const int kind : { (int) AudioEdit::fadeIn, (int) AudioEdit::keepSelection, (int) AudioEdit::silence })
    {
        SCOPED_TRACE (kind);
        const auto out = temp / "past.wav";
        // A start of 1.0 s is exactly the file's end, the first position that holds no audio; the
        // next line starts well past it.
        EXPECT_TRUE (applyEditToFile (formats, src, { kind, 1.0, 1.5 }, out).isEmpty());
        EXPECT_TRUE (applyEditToFile (formats, src, { kind, 2.0, 3.0 }, out).isEmpty());
        EXPECT_FALSE (out.exists());
    }
}

// A punch changes the punched stretch only, at 16 and 24 bits and over float audio (past full
// scale too); over audio that cannot be read it writes nothing at all instead of the take over
// silence.
TEST_F (TakeFiles, APunchKeepsEverythingOutsideItAndRefusesAudioItCannotRead)
{
    const auto takeFile = temp / "take.wav";
    ASSERT_TRUE (writeWav24 (constant (1, 48000, -0.3f), 48000.0, takeFile));
    // The take sounds from 0.4 to 1.4 s and the punch is 0.5 to 0.9 s, so there is take audio on
    // both sides of the punch that must not leak into the result.
    const Take take { takeFile.getFullPathName(), 0.4, 0.4, 1.0, 48000.0, 1, true };

    for (const auto format : test::allLoudFormats)
    {
        SCOPED_TRACE (test::loudFormatName (format));
        const LoudFile source (temp / "sub.wav", format, 2, 96000);
        const auto out = temp / "punched.wav";
        ASSERT_EQ (writeTakeFile (formats, source.file.getFullPathName(), take, out, 0.5, 0.9), out.getFullPathName());
        EXPECT_EQ (test::ffprobeCodec (out), source.resultCodec());

        const auto punched = source.read (out);
        EXPECT_TRUE (source.keeps (punched, 0, 24000));
        EXPECT_TRUE (source.keeps (punched, 43200, source.frames));
        ASSERT_EQ (punched.size(), source.samples.size());
        // Samples are interleaved, so this is the first channel of frame 30000. The expected value
        // is -0.3 rounded to a 24-bit step, as the take file stores it, which allows an exact
        // comparison even when the result is float.
        EXPECT_EQ (punched[2 * 30000], (float) pcm24Sample (-0.3f) / 8388608.0f) << "the take inside the punch";
    }

    for (const auto* content : { "not audio at all", "RIFF\x10\0\0\0WAVEfmt " })
    {
        SCOPED_TRACE (content);
        const auto broken = temp / "broken.wav";
        broken.replaceWithText (content);
        EXPECT_FALSE (canReadAudioFile (formats, broken));
        const auto out = temp / "over-broken.wav";
        // A path to a file that cannot be read is not treated like an empty path, which would let
        // the take be written alone.
        EXPECT_TRUE (writeTakeFile (formats, broken.getFullPathName(), take, out, 0.5, 0.9).isEmpty());
        EXPECT_FALSE (out.exists());
        EXPECT_EQ (broken.loadFileAsString(), content) << "the sub-track's file is left as it was";
    }
}

// A sub-track as long as a whole show (an hour) takes a punch in the middle; what lies before
// and after it is the same audio, as sox reads it.
TEST_F (TakeFiles, AnHourLongSubTrackTakesAPunchInTheMiddle)
{
    // This is 172,800,000 frames, which still fits in an int, as do the 518,400,000 bytes they
    // take at 24 bits in mono.
    constexpr int frames = 60 * 60 * 48000;
    const auto source = test::writePcmWav (temp / "hora.wav", 24, 1, frames, [] (int c, int i)
                                           { return test::loudSample (24, c, i); });
    const auto takeFile = temp / "take.wav";
    ASSERT_TRUE (writeWav24 (constant (1, 2 * 48000, 0.4f), 48000.0, takeFile));
    const Take take { takeFile.getFullPathName(), 1800.0, 1800.0, 2.0, 48000.0, 1, true };

    const auto out = temp / "hora-punch.wav";
    ASSERT_EQ (writeTakeFile (formats, source.getFullPathName(), take, out, 1800.5, 1801.5), out.getFullPathName());
    // The punch covers frames 86,424,000 to 86,472,000. Digests of the ranges are compared, so the
    // test need not hold two hours of samples in memory.
    EXPECT_EQ (test::soxRangeDigest (out, 0, 86424000), test::soxRangeDigest (source, 0, 86424000));
    EXPECT_EQ (test::soxRangeDigest (out, 86472000), test::soxRangeDigest (source, 86472000));
    // The take starts at frame 86,400,000, so frame 86,430,000 is its frame 30,000. The 30,000
    // frames compared stay clear of both punch edges.
    EXPECT_EQ (test::soxRangeDigest (out, 86430000, 30000), test::soxRangeDigest (takeFile, 30000, 30000)) << "the take inside";
}

} // namespace tra
