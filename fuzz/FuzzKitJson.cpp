// "kit.json" of a kit folder whose pieces have one tiny sample each.
#include "FuzzSupport.h"
#include "common/util/AudioWriter.h"
#include "groovana/engine/KitLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
const juce::File& kitFolder()
{
    // Built on the first call and kept for the life of the process, so later inputs reuse the
    // sample and rewrite only kit.json.
    static const juce::File folder = []
    {
        const auto kit = fuzz::scratch().getChildFile ("Kit");
        const auto sample = kit.getChildFile ("Caixa").getChildFile ("a.wav");
        sample.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> buffer (1, 64);
        buffer.clear();
        juce::WavAudioFormat wav;
        auto stream = sample.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), 44100.0, 1, 16, {}, 0));
        // A created writer deletes the stream itself, so the unique_ptr lets go of it; without a
        // writer the unique_ptr still frees it.
        if (writer != nullptr)
            stream.release();
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, 64);
        return kit;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& kit = kitFolder();
    // This must precede the load, which reads the folder from disk. For an empty input
    // replaceWithData deletes the file, so that run loads a kit without kit.json.
    kit.getChildFile ("kit.json").replaceWithData (data, size);
    juce::String error;
    juce::ignoreUnused (groovana::loadKitForSelection ({ "Kit", kit.getFullPathName(), {}, {} }, error));
    return 0;
}
