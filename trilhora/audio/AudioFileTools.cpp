#include "trilhora/audio/AudioFileTools.h"
#include "common/input/AudioReaders.h"
#include "common/util/AudioWriter.h"

namespace tra
{

std::unique_ptr<juce::AudioBuffer<float>> readAudioFileToBuffer (juce::AudioFormatManager& formats,
                                                                 const juce::File& file,
                                                                 double& sampleRateOut)
{
    auto reader = common::openAudioReader (formats, file);

    if (reader == nullptr)
        return nullptr;

    const auto length = reader->lengthInSamples;
    const auto rate = reader->sampleRate;

    if (length <= 0 || rate <= 0.0 || length > (juce::int64) (rate * 60.0 * maxWholeFileMinutes))
        return nullptr;

    sampleRateOut = rate;
    const int channels = juce::jlimit (1, 2, (int) reader->numChannels);
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (channels, (int) length);
    buffer->clear();

    if (! reader->read (buffer.get(), 0, (int) length, 0, true, channels > 1))
        return nullptr;

    return buffer;
}

bool writeWav24 (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(),
                                                                         sampleRate,
                                                                         (unsigned int) juce::jmax (1, buffer.getNumChannels()),
                                                                         24,
                                                                         {},
                                                                         0));
    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return false;
    }

    auto* rawStream = stream.release(); // the writer owns it now

    bool ok = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

    // The last buffered bytes only reach the disk on the flush: a disk that fills up there
    // must not pass for a written file.
    rawStream->flush();
    ok = ok && rawStream->getStatus().wasOk();
    writer.reset();

    const auto dataBytes = (juce::int64) buffer.getNumSamples() * juce::jmax (1, buffer.getNumChannels()) * 3;
    ok = ok && file.getSize() >= dataBytes + 44;

    if (! ok)
        file.deleteFile();

    return ok;
}

std::unique_ptr<juce::AudioBuffer<float>> resampleBuffer (const juce::AudioBuffer<float>& source,
                                                          double fromRate,
                                                          double toRate)
{
    const int inLength = source.getNumSamples();
    const int outLength = (int) ((double) inLength * toRate / fromRate) + 1;
    const int channels = source.getNumChannels();
    auto out = std::make_unique<juce::AudioBuffer<float>> (channels, outLength);
    out->clear();

    const double ratio = fromRate / toRate;
    // The interpolator reads ahead of its output; pad the input with zeros past its end.
    const int padded = (int) std::ceil (outLength * ratio) + 8;
    std::vector<float> input ((size_t) juce::jmax (padded, inLength), 0.0f);

    for (int c = 0; c < channels; ++c)
    {
        std::fill (input.begin(), input.end(), 0.0f);
        std::copy (source.getReadPointer (c), source.getReadPointer (c) + inLength, input.begin());

        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        interpolator.process (ratio, input.data(), out->getWritePointer (c), outLength);
    }

    return out;
}

} // namespace tra
