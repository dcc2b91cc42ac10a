// What the fuzz targets share: the input as JUCE text, and a private scratch folder for the
// readers that take a file.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace fuzz
{

inline juce::String text (const uint8_t* data, size_t size)
{
    return juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) (1 << 24)));
}

/** A folder of this process, removed at exit. */
inline const juce::File& scratch()
{
    static const juce::TemporaryFile folder ("fuzz");
    static const bool made = folder.getFile().createDirectory().wasOk();
    juce::ignoreUnused (made);
    return folder.getFile();
}

/** The bytes as the file of that name in the scratch folder. */
inline juce::File writeScratch (const juce::String& name, const uint8_t* data, size_t size)
{
    const auto file = scratch().getChildFile (name);
    file.replaceWithData (data, size);
    return file;
}

} // namespace fuzz
