// Sample layers: the first byte picks the extension (so every registered format is reached),
// the rest is the file.
#include "FuzzSupport.h"
#include "groovana/engine/SampleLayer.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3" };
    const auto name = juce::String ("layer") + extensions[data[0] % 5];
    juce::String error;
    juce::ignoreUnused (groovana::loadSampleLayer (fuzz::writeScratch (name, data + 1, size - 1).getFullPathName(), error));
    return 0;
}
