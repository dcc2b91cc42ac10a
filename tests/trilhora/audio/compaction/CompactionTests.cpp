// Compacting a VS to MP3 and FLAC, checked with soxi/ffprobe and by decoding the results.
#include "TestSupport.h"
#include "common/input/AudioReaders.h"
#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/Compaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <numeric>
#include <sys/resource.h>

namespace tra
{
namespace
{
// Writes a WAV whose samples come from a function of channel and sample index. The file is
// complete once the writer is destroyed at the return, so callers can read it straight away.
juce::File writeTestWav (const juce::File& file, double rate, int channels, int bits, double seconds, const std::function<float (int channel, int sample)>& signal)
{
    // Cut to whole samples. The block-wise MP3 test repeats this expression to know the source's
    // length, so the two must stay the same.
    const int length = (int) (rate * seconds);
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, signal (c, i));

    file.getParentDirectory().createDirectory();
    // FileOutputStream opens an existing file at its end, so an old one would have the new data
    // appended.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        common::createWriterFor (wav, new juce::FileOutputStream (file), rate, (unsigned int) channels, bits, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

// A half-scale tone of 440 Hz on the first channel and 110 Hz more on each further one, so the
// channels differ.
juce::File writeSine (const juce::File& file, double rate = 48000.0, int channels = 2, int bits = 24, double seconds = 1.0)
{
    return writeTestWav (file, rate, channels, bits, seconds, [rate] (int c, int i)
                         { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (440.0 + 110.0 * c) * i / rate); });
}

juce::String soxi (const juce::String& option, const juce::File& file)
{
    return test::runTool ({ "soxi", option, file.getFullPathName() }).trim();
}

// One property of the first audio stream. The output options strip section marks and key names,
// which leaves the bare value to compare.
juce::String ffprobeStream (const juce::String& entry, const juce::File& file)
{
    return test::runTool ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=" + entry, "-of", "default=noprint_wrappers=1:nokey=1", file.getFullPathName() })
        .trim();
}

/** The channel mode of every MPEG-1 Layer III frame header of the file, walking frame to
        frame from the first header (0 stereo, 1 joint stereo, 2 dual, 3 mono); empty when the
        file does not start with a frame or a header breaks the chain before the end. */
std::vector<int> mp3FrameModes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    const size_t size = bytes.getSize();
    // Indexed by the header's four bit-rate bits. The zeros at both ends stand for values from
    // which no frame length can be worked out.
    static const int kbps[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    static const int rates[] = { 44100, 48000, 32000, 0 };
    std::vector<int> modes;

    for (size_t at = 0; at < size;)
    {
        // The mask leaves out the lowest bit, which tells whether a checksum follows, so 0xfa and
        // 0xfb both pass. Fewer than four bytes left over at the end also break the chain.
        if (at + 4 > size || b[at] != 0xff || (b[at + 1] & 0xfe) != 0xfa) // MPEG-1 Layer III
            return {};

        // A third byte of 0xe4 gives index 14, 320 kbit/s, and rate index 1, 48000 Hz.
        const int bitRate = kbps[b[at + 2] >> 4] * 1000, rate = rates[(b[at + 2] >> 2) & 3];

        if (bitRate == 0 || rate == 0)
            return {};

        // The channel mode is the top two bits of the fourth byte.
        modes.push_back (b[at + 3] >> 6);
        // A frame's length in bytes, plus one when the padding bit is set: 144 * 320000 / 48000 =
        // 960, and at 44100 it is 1044 or 1045. An error here would land between frames and fail
        // the next header test.
        at += (size_t) (144 * bitRate / rate + ((b[at + 2] >> 1) & 1));
    }

    return modes;
}

// One track with one sub per entry, in order; a path given twice becomes two subs of the same
// file.
Song songWithFiles (const juce::StringArray& files)
{
    Song song;
    Track track;

    for (auto& f : files)
    {
        Sub sub;
        sub.file = f;
        track.subs.push_back (sub);
    }

    song.tracks.push_back (track);
    return song;
}

struct Compaction : ::testing::Test
{
    // The readers come from these formats, so they are registered before each test body runs.
    Compaction() { common::registerAudioFormats (formats); }

    juce::AudioFormatManager formats;
    test::TempFolder temp;
};
} // namespace

TEST (CompactionRules, Mp3RateFollowsTheSourceRate)
{
    // The result is the highest of 48000, 44100 and 32000 that is not above the source, not the
    // nearest: 40000 is closer to 44100 and still gives 32000. A source below 32000 is raised to
    // it.
    const std::pair<double, int> cases[] = { { 96000, 48000 }, { 48000, 48000 }, { 46000, 44100 }, { 44100, 44100 }, { 40000, 32000 }, { 22050, 32000 }, { 32000, 32000 } };

    for (auto [in, out] : cases)
    {
        SCOPED_TRACE (in);
        EXPECT_EQ (mp3SampleRateFor (in), out);
    }
}

TEST_F (Compaction, QualifyingFiles)
{
    const auto wav = writeSine (temp / "a.wav");
    const auto flac = temp / "b.flac";
    ASSERT_TRUE (writeFlacFile (formats, wav, flac));
    (temp / "c.mp3").replaceWithText ("x");

    // The second argument is the target: true for MP3, false for FLAC. A WAV qualifies for either.
    EXPECT_TRUE (needsCompacting (wav.getFullPathName(), true));
    EXPECT_TRUE (needsCompacting (wav.getFullPathName(), false));
    EXPECT_TRUE (needsCompacting (flac.getFullPathName(), true)) << "FLAC files are converted to MP3";
    EXPECT_FALSE (needsCompacting (flac.getFullPathName(), false)) << "already FLAC";
    EXPECT_FALSE (needsCompacting ((temp / "c.mp3").getFullPathName(), false));
    EXPECT_FALSE (needsCompacting ((temp / "missing.wav").getFullPathName(), true));
    EXPECT_FALSE (needsCompacting (temp.folder.getFullPathName(), true)) << "a folder";
    // A path that is not absolute does not qualify, so the result cannot depend on the current
    // folder.
    EXPECT_FALSE (needsCompacting ("relative/a.wav", true));
    EXPECT_FALSE (needsCompacting ({}, true));
}

TEST_F (Compaction, FlacKeepsTheBitDepthClassAndTheFirstTwoChannels)
{
    struct Case
    {
        int bits;
        int channels;
        const char* wantBits;
        const char* wantChannels;
    };
    // FLAC is written in 16 or 24 bits: 8 is raised to 16, and 32 is lowered to 24. Of six
    // channels two remain, and mono stays mono.
    const Case cases[] = { { 24, 2, "24", "2" }, { 32, 2, "24", "2" }, { 16, 2, "16", "2" }, { 8, 1, "16", "1" }, { 16, 6, "16", "2" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bits) + " bits, " + juce::String (c.channels) + " channels");
        const auto wav = writeSine (temp / ("in-" + juce::String (c.bits) + "-" + juce::String (c.channels) + ".wav"), 48000.0, c.channels, c.bits);
        const auto out = temp / ("out-" + juce::String (c.bits) + "-" + juce::String (c.channels) + ".flac");
        ASSERT_TRUE (writeFlacFile (formats, wav, out));
        EXPECT_EQ (soxi ("-b", out), c.wantBits);
        EXPECT_EQ (soxi ("-c", out), c.wantChannels);
        EXPECT_EQ (soxi ("-r", out), "48000");
        // One second at 48000 Hz, so the count shows that neither end was cut or padded.
        EXPECT_EQ (soxi ("-s", out), "48000") << "every sample copied";
    }
}

namespace
{
/** Every sample of a file as the integers its reader gives (left-aligned in 32 bits),
        interleaved; empty when it cannot be read. */
std::vector<int> integerSamples (juce::AudioFormatManager& formats, const juce::File& file)
{
    // A reader with floating-point data is refused: its buffers would hold the bit patterns of
    // floats, and comparing those as integers means nothing.
    auto reader = common::openAudioReader (formats, file);

    if (reader == nullptr || reader->usesFloatingPointData)
        return {};

    const int channels = (int) reader->numChannels, length = (int) reader->lengthInSamples;
    // Sized once and not changed after that, since the pointers taken below lead into these
    // vectors.
    std::vector<std::vector<int>> planes ((size_t) channels, std::vector<int> ((size_t) length));
    std::vector<int*> pointers;

    for (auto& p : planes)
        pointers.push_back (p.data());

    if (! reader->read (pointers.data(), channels, 0, length, false))
        return {};

    std::vector<int> interleaved;

    // Sample by sample and then channel by channel, the order ffmpeg's raw output has, so the two
    // can be compared directly.
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved.push_back (planes[(size_t) c][(size_t) i]);

    return interleaved;
}

/** A WAV of the given integer samples (interleaved stereo, in the file's own bit depth). */
juce::File writeIntegerWav (const juce::File& file, int bits, const std::vector<int>& interleaved)
{
    // Two values, left and right, make one sample position.
    const int length = (int) interleaved.size() / 2;
    std::vector<int> left ((size_t) length), right ((size_t) length);

    for (int i = 0; i < length; ++i)
    {
        // Left-aligned in 32 bits as the writer expects: in 16 bits the factor is 65536, so -32768
        // becomes -2147483648, which still fits. A multiplication also works for negative values,
        // where a left shift was undefined before C++20.
        left[(size_t) i] = interleaved[(size_t) i * 2] * (1 << (32 - bits));
        right[(size_t) i] = interleaved[(size_t) i * 2 + 1] * (1 << (32 - bits));
    }

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, new juce::FileOutputStream (file), 48000.0, 2, bits, {}, 0));
    // The writer takes a list of channel pointers ended by a null.
    const int* channels[] = { left.data(), right.data(), nullptr };
    EXPECT_TRUE (writer->write (channels, length));
    return file;
}
} // namespace

TEST_F (Compaction, FlacIsBitExact)
{
    // Every 16-bit value (and in reverse on the other channel), and a 24-bit sweep over the
    // whole range, densely around half scale where a float path rounds down: FLAC decoded by
    // the project's reader, by flac and by ffmpeg gives back the source's integers.
    std::vector<int> all16, sweep24;

    for (int v = -32768; v <= 32767; ++v)
    {
        all16.push_back (v);
        // -1 - v mirrors the range onto itself: -32768 gives 32767. A plain -v would give 32768,
        // which 16 bits cannot hold.
        all16.push_back (-1 - v);
    }

    const auto add24 = [&sweep24] (int v)
    {
        sweep24.push_back (v);
        // The lowest value has no positive counterpart in 24 bits, so it is paired with the
        // highest.
        sweep24.push_back (v == -8388608 ? 8388607 : -v);
    };

    // The step is odd, so the sweep runs through all values of the low eight bits and not just a
    // few of them. The bound keeps v inside 24 bits.
    for (int v = -8388608; v <= 8388607 - 127; v += 127)
        add24 (v);

    // 1 << 22 is 4194304, half of the 24-bit full scale of 8388608; here each single value is
    // tried.
    for (int v = (1 << 22) - 2000; v <= (1 << 22) + 2000; ++v)
        add24 (v);

    // The sweep's steps need not land on the top value, so it is added by itself.
    add24 (8388607);

    for (const auto& [bits, values] : { std::pair<int, const std::vector<int>*> { 16, &all16 }, { 24, &sweep24 } })
    {
        SCOPED_TRACE (bits);
        const auto wav = writeIntegerWav (temp / ("values" + juce::String (bits) + ".wav"), bits, *values);
        const auto source = integerSamples (formats, wav);
        // Shows that the WAV was read in full. An empty source would make the comparisons below
        // prove nothing.
        ASSERT_EQ (source.size(), values->size());

        const auto flacFile = temp / ("values" + juce::String (bits) + ".flac");
        ASSERT_TRUE (writeFlacFile (formats, wav, flacFile));
        EXPECT_EQ (soxi ("-b", flacFile), juce::String (bits));

        const auto countChanged = [&source] (const std::vector<int>& decoded)
        {
            // A different length is reported as -1, so a cut file cannot pass as unchanged, and
            // the sum below does not run past the end of the source.
            if (decoded.size() != source.size())
                return (std::ptrdiff_t) -1;

            // Adds 1 for each position that differs: 1 2 3 against 1 5 3 gives 0 + 1 + 0 = 1.
            return (std::ptrdiff_t) std::inner_product (decoded.begin(), decoded.end(), source.begin(), (size_t) 0, std::plus<>(), std::not_equal_to<>());
        };

        EXPECT_EQ (countChanged (integerSamples (formats, flacFile)), 0) << "the project's reader";

        int exitCode = -1;
        const auto byFlac = temp / ("by-flac" + juce::String (bits) + ".wav");
        test::runTool ({ "flac", "-s", "-d", "-f", "-o", byFlac.getFullPathName(), flacFile.getFullPathName() }, &exitCode);
        ASSERT_EQ (exitCode, 0) << "flac -d";
        EXPECT_EQ (countChanged (integerSamples (formats, byFlac)), 0) << "flac";

        const auto byFfmpeg = temp / ("by-ffmpeg" + juce::String (bits) + ".raw");
        // Raw 32-bit samples are left-aligned like the reader's integers, so 16-bit and 24-bit
        // sources compare without scaling, and no WAV reader of the project takes part.
        test::runTool ({ "ffmpeg", "-v", "error", "-y", "-i", flacFile.getFullPathName(), "-f", "s32le", "-c:a", "pcm_s32le", byFfmpeg.getFullPathName() }, &exitCode);
        ASSERT_EQ (exitCode, 0) << "ffmpeg";
        juce::MemoryBlock raw;
        byFfmpeg.loadFileAsData (raw);
        // Four bytes per sample; they are copied as they are, which relies on a little-endian
        // machine.
        std::vector<int> decoded (raw.getSize() / 4);
        std::memcpy (decoded.data(), raw.getData(), decoded.size() * 4);
        EXPECT_EQ (countChanged (decoded), 0) << "ffmpeg";
    }
}

TEST_F (Compaction, Mp3IsConstant320kbpsJointStereoAtTheMp3Rate)
{
    // The source's rate and the one the MP3 must have; 96000 is outside MPEG-1 and is halved.
    const std::pair<double, const char*> cases[] = { { 48000.0, "48000" }, { 44100.0, "44100" }, { 96000.0, "48000" } };

    for (auto [rate, want] : cases)
    {
        SCOPED_TRACE (rate);
        const auto wav = writeSine (temp / ("s" + juce::String ((int) rate) + ".wav"), rate);
        const auto mp3 = temp / ("s" + juce::String ((int) rate) + ".mp3");
        ASSERT_TRUE (encodeMp3File (formats, wav, mp3));
        EXPECT_EQ (ffprobeStream ("codec_name", mp3), "mp3");
        EXPECT_EQ (ffprobeStream ("sample_rate", mp3), want);
        EXPECT_EQ (ffprobeStream ("bit_rate", mp3), "320000");
        EXPECT_EQ (ffprobeStream ("channels", mp3), "2");
        EXPECT_EQ (ffprobeStream ("channel_layout", mp3), "stereo");

        // Every frame is a 320 kbit/s joint-stereo frame, so the file is as large as the
        // constant rate makes it (one second of audio plus the encoder's delay and padding).
        const auto modes = mp3FrameModes (mp3);
        // An empty list is caught first: below, 0 joint-stereo frames out of 0 would count as
        // equal.
        ASSERT_FALSE (modes.empty()) << "the frames do not chain from the file's start to its end";
        EXPECT_EQ (std::count (modes.begin(), modes.end(), 1), (std::ptrdiff_t) modes.size()) << "frames not in joint stereo";
        // 320000 bits per second are 40000 bytes, and a tenth either way allows 36000 to 44000 for
        // the extra frames.
        EXPECT_NEAR ((double) mp3.getSize(), 40000.0, 40000.0 * 0.1);
    }

    // A mono source stays one channel.
    const auto mono = writeSine (temp / "mono.wav", 48000.0, 1);
    ASSERT_TRUE (encodeMp3File (formats, mono, temp / "mono.mp3"));
    EXPECT_EQ (ffprobeStream ("channels", temp / "mono.mp3"), "1");
    const auto modes = mp3FrameModes (temp / "mono.mp3");
    ASSERT_FALSE (modes.empty());
    // Mode 3 is a single channel, so each frame is mono and not two equal channels.
    EXPECT_EQ (std::count (modes.begin(), modes.end(), 3), (std::ptrdiff_t) modes.size());
}

namespace
{
/** A 1 ms half-sine click starting at each time (seconds), at the file's rate. */
float clicksAt (const std::vector<double>& times, double rate, int i)
{
    // The click's length in samples: 48 at 48000 Hz, 44.1 at 44100 Hz.
    const double width = 0.001 * rate;

    for (const double t : times)
    {
        // Measured from the exact start and not a rounded one: 0.8317 s at 44100 Hz is sample
        // 36677.97. The click thus keeps its true time at every rate.
        const double x = (double) i - t * rate;

        if (x >= 0.0 && x < width)
            return 0.8f * (float) std::sin (x * juce::MathConstants<double>::pi / width);
    }

    return 0.0f;
}

/** The first channel of an audio file as ffmpeg decodes it, into float samples. */
std::unique_ptr<juce::AudioBuffer<float>> decodeWithFfmpeg (juce::AudioFormatManager& formats, const juce::File& file, const juce::File& wav)
{
    int exitCode = -1;
    // Float output, so ffmpeg does not round the decoded samples to integers or clip them on the
    // way.
    test::runTool ({ "ffmpeg", "-v", "error", "-y", "-i", file.getFullPathName(), "-c:a", "pcm_f32le", wav.getFullPathName() }, &exitCode);

    if (exitCode != 0)
        return {};

    // The reader reports the rate here; this helper has no use for it, as callers know the MP3's
    // rate.
    double rate = 0.0;
    return readAudioFileToBuffer (formats, wav, rate);
}

/** Where the click of the half-sine at time t peaks in a decoded buffer at rate r: the largest
        sample within 20 samples of where it should be. */
int peakNear (const juce::AudioBuffer<float>& b, double t, double r)
{
    // The peak lies half a click, 0.5 ms, after the start: for 0.5 s at 48000 Hz that is sample
    // 24024.
    const int expected = (int) std::lround ((t + 0.0005) * r);
    int best = expected;
    // Below any absolute value, so the first sample looked at is taken even in silence.
    float bestValue = -1.0f;

    // Kept inside the buffer. For the click at 0 at 48000 Hz the peak is expected at 24, so
    // samples 4 to 44 are searched. The closest clicks are 300 samples apart, so a neighbour is
    // not picked up.
    for (int i = juce::jmax (0, expected - 20); i <= juce::jmin (b.getNumSamples() - 1, expected + 20); ++i)
        if (std::abs (b.getSample (0, i)) > bestValue)
            bestValue = std::abs (b.getSample (0, best = i));

    return best;
}
} // namespace

TEST_F (Compaction, DecodedMp3HoldsEverySampleOfTheSourceInPlace)
{
    // Clicks from the first sample on, decoded by the project's reader and by ffmpeg (both
    // read the Info frame's delay and padding): the source's length, every click at its sample.
    struct Case
    {
        double rate;
        int bits, channels;
        int length; // samples at the source's rate
        int mp3Rate;
    };
    // The last two lengths are not whole seconds, so the end does not fall on a convenient
    // boundary. At 96000 Hz, 96777 samples even come to half a sample at the MP3's rate.
    const Case cases[] = { { 44100.0, 16, 2, 44100 * 2, 44100 },
                           { 48000.0, 24, 1, 48000 * 2, 48000 },
                           { 96000.0, 24, 2, 96000 * 2, 48000 },
                           { 44100.0, 16, 2, 44100 + 12345, 44100 },
                           { 96000.0, 24, 1, 96000 + 777, 48000 } };

    for (const auto& c : cases)
    {
        const auto name = juce::String ((int) c.rate) + "-" + juce::String (c.bits) + "-" + juce::String (c.length);
        SCOPED_TRACE (name);
        const double r = c.mp3Rate;
        // Samples 0, 300 and 1000 of the MP3 rate, and later ones.
        std::vector<double> times = { 0.0, 300.0 / r, 1000.0 / r, 0.5, 0.8317 };

        // The shorter sources end before this click, and looking for it there would fail.
        if (c.length / c.rate > 1.6)
            times.push_back (1.5001);

        const auto wav = writeTestWav (temp / (name + ".wav"), c.rate, c.channels, c.bits, c.length / c.rate, [&] (int, int i)
                                       { return clicksAt (times, c.rate, i); });
        const auto mp3 = temp / (name + ".mp3");
        ASSERT_TRUE (encodeMp3File (formats, wav, mp3));

        double readRate = 0.0;
        auto ours = readAudioFileToBuffer (formats, mp3, readRate);
        auto ffmpeg = decodeWithFfmpeg (formats, mp3, temp / (name + "-ffmpeg.wav"));
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (ffmpeg, nullptr);

        // A part of a sample counts as a whole one: 96777 * 48000 / 96000 = 48388.5 gives 48389.
        // The small amount taken off keeps a rounding error from raising an exact length by one.
        const auto expectedLength = (int) std::ceil (c.length * r / c.rate - 1e-9);

        for (const auto* decoded : { ours.get(), ffmpeg.get() })
        {
            SCOPED_TRACE (decoded == ours.get() ? "the project's reader" : "ffmpeg");
            EXPECT_EQ (decoded->getNumSamples(), expectedLength) << "the source's length";

            for (const double t : times)
            {
                const int at = peakNear (*decoded, t, r);
                // One sample of tolerance, since a peak may fall between samples: the first is at
                // 22.05 at 44100 Hz.
                EXPECT_NEAR ((double) at, (t + 0.0005) * r, 1.0) << "the click at " << t << " s";
                // The search returns some position even in silence, so the position alone proves
                // little. The click was written with a peak of 0.8 and must keep most of it.
                EXPECT_GT (std::abs (decoded->getSample (0, at)), 0.6f) << "the click at " << t << " s is there";
            }
        }
    }
}

TEST_F (Compaction, ResampledAudioStaysInPlace)
{
    // A click's peak lands at its own time at the new rate, for the rates takes and MP3s meet.
    const std::pair<double, double> rates[] = { { 96000.0, 48000.0 }, { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 22050.0, 32000.0 } };

    for (auto [from, to] : rates)
    {
        SCOPED_TRACE (juce::String (from) + " -> " + juce::String (to));
        // One second of mono, so the sample count equals the rate.
        juce::AudioBuffer<float> source (1, (int) from);

        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (0, i, clicksAt ({ 0.0, 0.25, 0.5 }, from, i));

        const auto out = resampleBuffer (source, from, to);
        ASSERT_NE (out, nullptr);
        // The resampler gives one sample beyond the converted length: 48001 for one second at
        // 48000 Hz. Callers that need the exact length have to trim it.
        EXPECT_EQ (out->getNumSamples(), (int) (from * to / from) + 1);

        // The sample nearest to the true peak is at most half a sample away, so no shift by a
        // whole sample passes.
        for (const double t : { 0.25, 0.5 })
            EXPECT_NEAR ((double) peakNear (*out, t, to), (t + 0.0005) * to, 0.5 + 1e-9) << t;
    }
}

TEST_F (Compaction, Mp3FromBlocksIsTheMp3OfTheWholeFile)
{
    // The file is encoded block by block; the bytes must be those of the whole file read and
    // resampled at once.
    struct Case
    {
        double rate;
        int channels;
        double seconds;
    };
    // Resampling down and up, more than two channels without resampling, and 441 samples, which is
    // less than one MP3 frame of 1152.
    const Case cases[] = { { 96000.0, 2, 3.37 }, { 22050.0, 1, 2.9 }, { 48000.0, 4, 1.51 }, { 44100.0, 2, 0.01 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels");
        const auto name = juce::String ((int) c.rate) + "-" + juce::String (c.channels);
        // The angle is scaled by the rate, so the tone has the same pitch in every case. The small
        // sawtooth adds fine detail, and the channels differ, so a mistake where two blocks meet
        // or a channel swap changes the bytes.
        const auto wav = writeTestWav (temp / (name + ".wav"), c.rate, c.channels, 24, c.seconds, [&c] (int ch, int i)
                                       { return 0.4f * (float) std::sin (i * (0.013 + 0.004 * ch) * 48000.0 / c.rate) + 0.001f * (float) (i % 7); });
        const auto streamed = temp / (name + "-stream.mp3");
        ASSERT_TRUE (encodeMp3File (formats, wav, streamed));

        double fileRate = 0.0;
        auto whole = readAudioFileToBuffer (formats, wav, fileRate);
        ASSERT_NE (whole, nullptr);
        const auto rate = mp3SampleRateFor (fileRate);

        // Rates within 1 Hz count as equal and are not resampled. The reference has to take the
        // same path as the encoder under test, or its bytes differ.
        if (std::abs (fileRate - rate) > 1.0)
            whole = resampleBuffer (*whole, fileRate, rate);

        // The decoder takes the encoder's delay off itself (the Info frame names it): nothing
        // of the source is dropped, and the file lasts as long as the source.
        EXPECT_EQ (measureMp3EncoderDelay (formats, rate, whole->getNumChannels()), 0);
        const auto sourceLength = (int) (c.rate * c.seconds);
        // The length rounded up, as for the decoded MP3: 63945 samples at 22050 Hz become 92800 at
        // 32000 Hz.
        const auto length = std::abs (fileRate - rate) > 1.0 ? (int) std::ceil ((double) sourceLength * rate / fileRate - 1e-9) : sourceLength;
        // The copy below reads this many samples from the whole buffer, so it must hold at least
        // as many.
        ASSERT_LE (length, whole->getNumSamples());
        // Drops the resampler's extra sample, 92801 to 92800 in that example; encoding it would
        // change the reference.
        juce::AudioBuffer<float> trimmed (whole->getNumChannels(), length);

        for (int ch = 0; ch < trimmed.getNumChannels(); ++ch)
            trimmed.copyFrom (ch, 0, *whole, ch, 0, length);

        const auto reference = temp / (name + "-whole.mp3");
        ASSERT_TRUE (encodeMp3Buffer (trimmed, rate, reference));

        juce::MemoryBlock a, b;
        streamed.loadFileAsData (a);
        reference.loadFileAsData (b);
        EXPECT_EQ (a.getSize(), b.getSize());
        EXPECT_TRUE (a == b) << "the block-wise encoding differs from the whole-file one";
    }
}

TEST_F (Compaction, SameBufferEncodesToTheSameFile)
{
    juce::AudioBuffer<float> buffer (2, 48000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; ++i)
            buffer.setSample (c, i, 0.3f * std::sin ((float) i * 0.05f));

    ASSERT_TRUE (encodeMp3Buffer (buffer, 48000, temp / "one.mp3"));
    ASSERT_TRUE (encodeMp3Buffer (buffer, 48000, temp / "two.mp3"));
    // Compared byte by byte: two constant-rate files of the same length have the same size even
    // when their audio differs.
    juce::MemoryBlock a, b;
    (temp / "one.mp3").loadFileAsData (a);
    (temp / "two.mp3").loadFileAsData (b);
    EXPECT_TRUE (a == b) << "the dither restarts for every encoding";
}

TEST_F (Compaction, FailedDelayMeasurementIsNotRemembered)
{
    // Knows WAV alone, so the measurement's MP3 probe finds no reader. This call has to come
    // first: a good measurement remembered for the same rate and channels would hide the failure.
    juce::AudioFormatManager noMp3Decoder;
    // The manager takes ownership of the format passed to it.
    noMp3Decoder.registerFormat (new juce::WavAudioFormat(), true);
    // The framework's own decoder ignores the Info frame: it shows the encoder's delay.
    juce::AudioFormatManager delayShowingDecoder;
    delayShowingDecoder.registerFormat (new juce::MP3AudioFormat(), true);

    // 32 kHz mono is a key no other case of this process measures first.
    EXPECT_EQ (measureMp3EncoderDelay (noMp3Decoder, 32000.0, 1), 0) << "the probe cannot be decoded";
    EXPECT_GT (measureMp3EncoderDelay (delayShowingDecoder, 32000.0, 1), 0) << "measured again once a decoder exists";
}

TEST_F (Compaction, SongFilesConvertOnceWithFreeNames)
{
    const auto a = writeSine (temp.folder.getChildFile ("src/song.wav"));
    const auto b = writeSine (temp.folder.getChildFile ("src/bass.wav"), 44100.0, 1, 16);
    const auto out = temp / "out";
    out.createDirectory();
    (out.getChildFile ("song.mp3")).replaceWithText ("taken");

    // The first file stands in two subs, to show that work and byte counts go by file and not by
    // sub.
    auto song = songWithFiles (juce::StringArray { a.getFullPathName(), b.getFullPathName(), a.getFullPathName() });
    const auto result = compactLibrary (formats, song, true, out, {});

    EXPECT_FALSE (result.cancelled);
    EXPECT_EQ (result.converted, 2) << "the same file in two subs converts once";
    EXPECT_EQ (result.failed, 0);
    ASSERT_EQ (result.files.size(), 2u);
    // song.mp3 was already in the folder, so the next free name is used and the existing file is
    // left alone. The results keep the order in which the sources first appear in the song.
    EXPECT_EQ (result.files[0].second, (out.getChildFile ("song(2).mp3")).getFullPathName());
    EXPECT_EQ (result.files[1].second, (out.getChildFile ("bass.mp3")).getFullPathName());
    // The repeated source counts once here too, so the space saved is not overstated.
    EXPECT_EQ (result.bytesBefore, a.getSize() + b.getSize());
    EXPECT_EQ (result.bytesAfter, (out.getChildFile ("song(2).mp3")).getSize() + (out.getChildFile ("bass.mp3")).getSize());
    EXPECT_EQ (ffprobeStream ("sample_rate", out.getChildFile ("bass.mp3")), "44100");
}

TEST_F (Compaction, CancelStopsBetweenFiles)
{
    juce::StringArray files;

    // Five files, so each one is a fifth of the progress.
    for (int i = 0; i < 5; ++i)
        files.add (writeSine (temp / ("f" + juce::String (i) + ".wav"), 48000.0, 1, 16, 0.2).getFullPathName());

    std::vector<double> calls;
    // The output folder does not exist yet; the two conversions that succeed show that it is made
    // on the way.
    const auto result = compactLibrary (formats, songWithFiles (files), false, temp / "out", [&calls] (double p)
                                        {
                                            // Stop when asked before the third file.
                                            calls.push_back (p);
                                            // The first two calls see sizes 1 and 2 and go on; the
                                            // third sees 3 and stops, with two files finished.
                                            return calls.size() < 3; });

    EXPECT_TRUE (result.cancelled);
    EXPECT_EQ (result.converted, 2);
    // Progress is reported before each file as the share already done: 0/5, 1/5, 2/5. The closing
    // 1.0 comes after a cancel too, so it does not mean that everything was converted; the
    // cancelled flag tells that.
    EXPECT_EQ (calls, (std::vector<double> { 0.0, 0.2, 0.4, 1.0 }));
}

TEST_F (Compaction, FailedConversionCountsAndLeavesNoFile)
{
    // The name makes it a candidate, while the content cannot be opened as audio. It therefore
    // counts as failed and is not passed over in silence.
    const auto notAudio = temp / "noise.wav";
    notAudio.replaceWithText ("not audio at all");
    const auto result = compactLibrary (formats, songWithFiles (juce::StringArray { notAudio.getFullPathName() }), false, temp / "out", {});

    EXPECT_EQ (result.failed, 1);
    EXPECT_EQ (result.converted, 0);
    EXPECT_FALSE ((temp.folder.getChildFile ("out/noise.flac")).exists());
}

// Compaction runs when the disk is nearly full, and the caller deletes each source that was
// converted: a FLAC whose last bytes found no room must count as failed and be removed.
TEST_F (Compaction, AFileThatCouldNotBeWrittenWholeFails)
{
    // Noise hardly compresses, so the FLAC stays large enough for the limits below, and the fixed
    // seed gives the same samples on each run.
    juce::Random random (7);
    const auto wav = writeTestWav (temp / "noise.wav", 48000.0, 2, 24, 2.0, [&random] (int, int)
                                   { return random.nextFloat() - 0.5f; });

    for (const bool toMp3 : { false, true })
    {
        SCOPED_TRACE (toMp3 ? "mp3" : "flac");
        const auto convert = [&] (const juce::File& to)
        { return toMp3 ? encodeMp3File (formats, wav, to) : writeFlacFile (formats, wav, to); };

        const auto out = temp / (toMp3 ? "noise.mp3" : "noise.flac");
        ASSERT_TRUE (convert (out));
        const auto wholeSize = out.getSize();
        // The largest amount taken off below is 40000, so the limits stay well above zero and
        // inside the file.
        ASSERT_GT (wholeSize, 70000);

        // The first limit cuts off just the end, which may not show until buffered data is written
        // out at closing; the other two stop the writing much earlier.
        for (const juce::int64 limit : { wholeSize - 1000, wholeSize - 40000, wholeSize / 2 })
        {
            SCOPED_TRACE (limit);
            const bool written = tra::test::withFileSizeLimit (limit, [&]
                                                               { return convert (out); });

            EXPECT_FALSE (written);
            // In the first pass the whole file from the conversion above was still there. It must
            // be gone too, or the caller could take it for the result.
            EXPECT_FALSE (out.exists());
        }

        // With the limit lifted the same conversion works again and gives the same size, so the
        // failures left nothing behind that affects later ones.
        ASSERT_TRUE (convert (out));
        EXPECT_EQ (out.getSize(), wholeSize);
    }
}

} // namespace tra
