// MP3 decoding through libmpg123, in place of JUCE's own MP3 decoder (which reads past its
// arrays on some damaged files). Reading only: no writer. Gapless information in the file
// (the encoder's delay and padding) is honoured, so lengths are the encoded lengths.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace common
{

class Mpg123AudioFormat : public juce::AudioFormat
{
public:
    Mpg123AudioFormat();
    ~Mpg123AudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    // Reading only. JUCE 8.0.9 made the writer factory take options instead of loose values.
#if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 9))
    std::unique_ptr<juce::AudioFormatWriter> createWriterFor (std::unique_ptr<juce::OutputStream>&,
                                                              const juce::AudioFormatWriterOptions&) override;
#else
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override;
#endif

    using juce::AudioFormat::createWriterFor;
};

} // namespace common
