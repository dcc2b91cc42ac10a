#include "groovana/engine/SampleLayer.h"
#include "common/input/AudioReaders.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>
#include <new>

namespace groovana
{

juce::String cannotOpenAudioMessage (const juce::String& path)
{
    const auto fileName = path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    return juce::String::fromUTF8 (u8"Não foi possível abrir o arquivo de áudio: ") + fileName;
}

std::shared_ptr<SampleLayer> loadSampleLayer (const juce::String& path, juce::String& error)
{
    const auto failure = [&]
    {
        error = cannotOpenAudioMessage (path);
        return std::shared_ptr<SampleLayer>();
    };

    if (! juce::File::isAbsolutePath (path))
        return failure();

    const juce::File file (path);

    if (! file.existsAsFile())
        return failure();

    juce::AudioFormatManager formats;
    common::registerAudioFormats (formats);

    auto reader = common::openAudioReader (formats, file);

    if (reader == nullptr)
        return failure();

    const auto rate = reader->sampleRate;

    // A damaged header can claim any rate and length: 60 s at such a rate would ask for
    // gigabytes before a single sample is read.
    if (rate > SampleLayer::maxSampleRate)
        return failure();

    auto length = juce::jmax ((juce::int64) 0, reader->lengthInSamples);

    if (rate > 0.0)
        length = juce::jmin (length, (juce::int64) (rate * SampleLayer::maxSeconds));
    else
        length = 0; // a file without a rate has no playable length

    length = juce::jmin (length, (juce::int64) std::numeric_limits<int>::max());

    const int channels = reader->numChannels <= 1 ? 1 : SampleLayer::maxChannels;

    auto layer = std::make_shared<SampleLayer>();

    try
    {
        layer->buffer.setSize (channels, (int) length);
    }
    catch (const std::bad_alloc&)
    {
        return failure(); // too long for the memory left: the pad stays silent, the show goes on
    }

    layer->buffer.clear();

    if (length > 0)
        reader->read (&layer->buffer, 0, (int) length, 0, true, channels == 2);

    layer->sampleRate = rate > 0.0 ? rate : 48000.0;
    layer->velMin = 1;
    layer->velMax = 127;
    layer->name = file.getFileName();
    layer->path = path;
    return layer;
}

} // namespace groovana
