#include "TestSupport.h"
#include "common/input/AudioReaders.h"
#include "common/input/HostileAudioFixtures.h"
#include "common/util/AudioWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using namespace tra::test;

struct Formats
{
    Formats() { common::registerAudioFormats (manager); }
    juce::AudioFormatManager manager;
};
} // namespace

TEST (AudioReaders, RefusesHeadersThatPromiseMoreThanTheFileHolds)
{
    tra::test::TempFolder temp;
    Formats formats;

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    // Each of these sent JUCE's reader into an endless loop or a huge read.
    const Case cases[] = {
        { "wide.wav", wavHeader (2000, 24, 0xfffffff0u) },
        { "wide-empty.wav", wavHeader (2000, 24, 0) },
        { "long.wav", wavHeader (2, 16, 400000000u) },
        { "wide.aiff", aiffHeader (2000, 24, 1000) },
        { "long.aiff", aiffHeader (2, 16, 100000000u, 400000008u) },
    };

    for (const auto& c : cases)
    {
        const auto file = temp / c.name;
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (common::openAudioReader (formats.manager, file), nullptr) << c.name;
    }
}

TEST (AudioReaders, OpensSoundFilesAndRefusesWhatIsNoRegularFile)
{
    tra::test::TempFolder temp;
    Formats formats;

    // A short stereo WAV written by JUCE opens and reads.
    const auto good = temp / "good.wav";
    {
        juce::AudioBuffer<float> buffer (2, 1000);
        buffer.clear();
        buffer.setSample (1, 500, 0.5f);
        juce::WavAudioFormat wav;
        auto stream = good.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, 1000);
    }

    auto reader = common::openAudioReader (formats.manager, good);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1000);
    juce::AudioBuffer<float> back (2, 1000);
    ASSERT_TRUE (reader->read (&back, 0, 1000, 0, true, true));
    EXPECT_NEAR (back.getSample (1, 500), 0.5f, 1.0e-4f);

    // A FIFO blocks whoever opens it for reading until a writer comes: never opened.
    const auto fifo = temp / "pipe.wav";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (common::openAudioReader (formats.manager, fifo), nullptr);

    EXPECT_EQ (common::openAudioReader (formats.manager, temp / "missing.wav"), nullptr);
    EXPECT_EQ (common::openAudioReader (formats.manager, temp.folder), nullptr);
}

TEST (AudioReaders, DecodesMp3AndRefusesDamagedOnes)
{
    tra::test::TempFolder temp;
    Formats formats;

    // A 14-byte file that made JUCE's own decoder write past its arrays.
    const auto tiny = temp / "tiny.mp3";
    const unsigned char bytes[14] = { 0xff, 0xfb, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    tiny.replaceWithData (bytes, sizeof (bytes));
    EXPECT_EQ (common::openAudioReader (formats.manager, tiny), nullptr);

    // One second of a 440 Hz tone encoded by an outside encoder: the decoded length is the
    // encoded one (the encoder's delay and padding are dropped) and the tone is there.
    const auto tone = temp / "tone.mp3";
    int exitCode = -1;
    tra::test::runTool ({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=44100:d=1", "-c:a", "libmp3lame", "-b:a", "192k", tone.getFullPathName() }, &exitCode);
    ASSERT_EQ (exitCode, 0);

    auto reader = common::openAudioReader (formats.manager, tone);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "MP3 file");
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 44100);

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> whole (2, length);
    ASSERT_TRUE (reader->read (&whole, 0, length, 0, true, true));
    EXPECT_NEAR (whole.getRMSLevel (0, 1000, length - 2000), 0.5f * 0.7071f, 0.02f);

    // In time with the source: the encoder's delay is not left in front.
    for (int i = 2000; i < 40000; i += 997)
        EXPECT_NEAR (whole.getSample (1, i), 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) i / 44100.0f), 0.05f) << i;

    // A read that starts elsewhere seeks to the same samples.
    juce::AudioBuffer<float> part (2, 256);
    ASSERT_TRUE (reader->read (&part, 0, 256, 20000, true, true));

    for (int i = 0; i < 256; i += 17)
        EXPECT_NEAR (part.getSample (0, i), whole.getSample (0, 20000 + i), 1.0e-3f) << i;
}
