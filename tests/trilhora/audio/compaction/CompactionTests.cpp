// Compacting a VS to MP3 and FLAC, checked with soxi/ffprobe and by decoding the results.
#include "TestSupport.h"
#include "common/input/AudioReaders.h"
#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/Compaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace tra
{
namespace
{
juce::File writeTestWav (const juce::File& file, double rate, int channels, int bits, double seconds, const std::function<float (int channel, int sample)>& signal)
{
    const int length = (int) (rate * seconds);
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, signal (c, i));

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        common::createWriterFor (wav, new juce::FileOutputStream (file), rate, (unsigned int) channels, bits, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

juce::File writeSine (const juce::File& file, double rate = 48000.0, int channels = 2, int bits = 24, double seconds = 1.0)
{
    return writeTestWav (file, rate, channels, bits, seconds, [rate] (int c, int i)
                         { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (440.0 + 110.0 * c) * i / rate); });
}

juce::String soxi (const juce::String& option, const juce::File& file)
{
    return test::runTool ({ "soxi", option, file.getFullPathName() }).trim();
}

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
    static const int kbps[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    static const int rates[] = { 44100, 48000, 32000, 0 };
    std::vector<int> modes;

    for (size_t at = 0; at < size;)
    {
        if (at + 4 > size || b[at] != 0xff || (b[at + 1] & 0xfe) != 0xfa) // MPEG-1 Layer III
            return {};

        const int bitRate = kbps[b[at + 2] >> 4] * 1000, rate = rates[(b[at + 2] >> 2) & 3];

        if (bitRate == 0 || rate == 0)
            return {};

        modes.push_back (b[at + 3] >> 6);
        at += (size_t) (144 * bitRate / rate + ((b[at + 2] >> 1) & 1));
    }

    return modes;
}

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
    Compaction() { common::registerAudioFormats (formats); }

    juce::AudioFormatManager formats;
    test::TempFolder temp;
};
} // namespace

TEST (CompactionRules, Mp3RateFollowsTheSourceRate)
{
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

    EXPECT_TRUE (needsCompacting (wav.getFullPathName(), true));
    EXPECT_TRUE (needsCompacting (wav.getFullPathName(), false));
    EXPECT_TRUE (needsCompacting (flac.getFullPathName(), true)) << "FLAC files are converted to MP3";
    EXPECT_FALSE (needsCompacting (flac.getFullPathName(), false)) << "already FLAC";
    EXPECT_FALSE (needsCompacting ((temp / "c.mp3").getFullPathName(), false));
    EXPECT_FALSE (needsCompacting ((temp / "missing.wav").getFullPathName(), true));
    EXPECT_FALSE (needsCompacting (temp.folder.getFullPathName(), true)) << "a folder";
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
        EXPECT_EQ (soxi ("-s", out), "48000") << "every sample copied";
    }
}

TEST_F (Compaction, Mp3IsConstant320kbpsJointStereoAtTheMp3Rate)
{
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
        ASSERT_FALSE (modes.empty()) << "the frames do not chain from the file's start to its end";
        EXPECT_EQ (std::count (modes.begin(), modes.end(), 1), (std::ptrdiff_t) modes.size()) << "frames not in joint stereo";
        EXPECT_NEAR ((double) mp3.getSize(), 40000.0, 40000.0 * 0.1);
    }

    // A mono source stays one channel.
    const auto mono = writeSine (temp / "mono.wav", 48000.0, 1);
    ASSERT_TRUE (encodeMp3File (formats, mono, temp / "mono.mp3"));
    EXPECT_EQ (ffprobeStream ("channels", temp / "mono.mp3"), "1");
    const auto modes = mp3FrameModes (temp / "mono.mp3");
    ASSERT_FALSE (modes.empty());
    EXPECT_EQ (std::count (modes.begin(), modes.end(), 3), (std::ptrdiff_t) modes.size());
}

TEST_F (Compaction, DecodedMp3LinesUpWithTheSource)
{
    // One click at 0.5 s: after delay compensation it must decode at the same sample.
    const int clickAt = 24000;
    const auto wav = writeTestWav (temp / "click.wav", 48000.0, 1, 24, 1.0, [clickAt] (int, int i)
                                   { return i >= clickAt && i < clickAt + 48 ? 0.8f * std::sin ((float) (i - clickAt) * juce::MathConstants<float>::pi / 48.0f) : 0.0f; });
    const auto mp3 = temp / "click.mp3";
    ASSERT_TRUE (encodeMp3File (formats, wav, mp3));

    double rate = 0;
    auto decoded = readAudioFileToBuffer (formats, mp3, rate);
    ASSERT_NE (decoded, nullptr);
    const auto* data = decoded->getReadPointer (0);
    const auto peak = std::max_element (data, data + decoded->getNumSamples(), [] (float a, float b)
                                        { return std::abs (a) < std::abs (b); }) -
                      data;
    EXPECT_NEAR ((double) peak, clickAt + 24, 3.0);
}

TEST_F (Compaction, Mp3FromBlocksIsTheMp3OfTheWholeFile)
{
    // The file is encoded block by block; the bytes must be those of the whole file read,
    // resampled and trimmed by the encoder delay at once.
    struct Case
    {
        double rate;
        int channels;
        double seconds;
    };
    const Case cases[] = { { 96000.0, 2, 3.37 }, { 22050.0, 1, 2.9 }, { 48000.0, 4, 1.51 }, { 44100.0, 2, 0.01 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels");
        const auto name = juce::String ((int) c.rate) + "-" + juce::String (c.channels);
        const auto wav = writeTestWav (temp / (name + ".wav"), c.rate, c.channels, 24, c.seconds, [&c] (int ch, int i)
                                       { return 0.4f * (float) std::sin (i * (0.013 + 0.004 * ch) * 48000.0 / c.rate) + 0.001f * (float) (i % 7); });
        const auto streamed = temp / (name + "-stream.mp3");
        ASSERT_TRUE (encodeMp3File (formats, wav, streamed));

        double fileRate = 0.0;
        auto whole = readAudioFileToBuffer (formats, wav, fileRate);
        ASSERT_NE (whole, nullptr);
        const auto rate = mp3SampleRateFor (fileRate);

        if (std::abs (fileRate - rate) > 1.0)
            whole = resampleBuffer (*whole, fileRate, rate);

        const auto delay = measureMp3EncoderDelay (formats, rate, whole->getNumChannels());
        ASSERT_GT (delay, 0);
        const auto length = whole->getNumSamples();
        juce::AudioBuffer<float> trimmed (whole->getNumChannels(), delay < length ? length - delay : length);

        for (int ch = 0; ch < trimmed.getNumChannels(); ++ch)
            trimmed.copyFrom (ch, 0, *whole, ch, delay < length ? delay : 0, trimmed.getNumSamples());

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
    juce::MemoryBlock a, b;
    (temp / "one.mp3").loadFileAsData (a);
    (temp / "two.mp3").loadFileAsData (b);
    EXPECT_TRUE (a == b) << "the dither restarts for every encoding";
}

TEST_F (Compaction, FailedDelayMeasurementIsNotRemembered)
{
    juce::AudioFormatManager noMp3Decoder;
    noMp3Decoder.registerFormat (new juce::WavAudioFormat(), true);

    // 32 kHz mono is a key no other test measures first.
    EXPECT_EQ (measureMp3EncoderDelay (noMp3Decoder, 32000.0, 1), 0) << "the probe cannot be decoded";
    EXPECT_GT (measureMp3EncoderDelay (formats, 32000.0, 1), 0) << "measured again once a decoder exists";
}

TEST_F (Compaction, SongFilesConvertOnceWithFreeNames)
{
    const auto a = writeSine (temp.folder.getChildFile ("src/song.wav"));
    const auto b = writeSine (temp.folder.getChildFile ("src/bass.wav"), 44100.0, 1, 16);
    const auto out = temp / "out";
    out.createDirectory();
    (out.getChildFile ("song.mp3")).replaceWithText ("taken");

    auto song = songWithFiles (juce::StringArray { a.getFullPathName(), b.getFullPathName(), a.getFullPathName() });
    const auto result = compactLibrary (formats, song, true, out, {});

    EXPECT_FALSE (result.cancelled);
    EXPECT_EQ (result.converted, 2) << "the same file in two subs converts once";
    EXPECT_EQ (result.failed, 0);
    ASSERT_EQ (result.files.size(), 2u);
    EXPECT_EQ (result.files[0].second, (out.getChildFile ("song(2).mp3")).getFullPathName());
    EXPECT_EQ (result.files[1].second, (out.getChildFile ("bass.mp3")).getFullPathName());
    EXPECT_EQ (result.bytesBefore, a.getSize() + b.getSize());
    EXPECT_EQ (result.bytesAfter, (out.getChildFile ("song(2).mp3")).getSize() + (out.getChildFile ("bass.mp3")).getSize());
    EXPECT_EQ (ffprobeStream ("sample_rate", out.getChildFile ("bass.mp3")), "44100");
}

TEST_F (Compaction, CancelStopsBetweenFiles)
{
    juce::StringArray files;

    for (int i = 0; i < 5; ++i)
        files.add (writeSine (temp / ("f" + juce::String (i) + ".wav"), 48000.0, 1, 16, 0.2).getFullPathName());

    std::vector<double> calls;
    const auto result = compactLibrary (formats, songWithFiles (files), false, temp / "out", [&calls] (double p)
                                        {
                                            // Stop when asked before the third file.
                                            calls.push_back (p);
                                            return calls.size() < 3; });

    EXPECT_TRUE (result.cancelled);
    EXPECT_EQ (result.converted, 2);
    EXPECT_EQ (calls, (std::vector<double> { 0.0, 0.2, 0.4, 1.0 }));
}

TEST_F (Compaction, FailedConversionCountsAndLeavesNoFile)
{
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
        ASSERT_GT (wholeSize, 70000);

        for (const juce::int64 limit : { wholeSize - 1000, wholeSize - 40000, wholeSize / 2 })
        {
            SCOPED_TRACE (limit);
            const bool written = tra::test::withFileSizeLimit (limit, [&]
                                                               { return convert (out); });

            EXPECT_FALSE (written);
            EXPECT_FALSE (out.exists());
        }

        ASSERT_TRUE (convert (out));
        EXPECT_EQ (out.getSize(), wholeSize);
    }
}

} // namespace tra
