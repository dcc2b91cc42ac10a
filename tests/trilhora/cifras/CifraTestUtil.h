// Small helpers shared by the chord-text suites.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tra::test
{

/** A juce::String from UTF-8 source text (accented lyrics, "°", "⁵"). */
inline juce::String u (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

inline juce::String joined (const std::vector<const char*>& lines)
{
    juce::StringArray all;

    for (auto* line : lines)
        all.add (u (line));

    return all.joinIntoString ("\n");
}

/** Column (in characters) of the first occurrence of a word in a line, -1 when absent. */
inline int columnOf (const juce::String& line, const char* word)
{
    return line.indexOf (u (word));
}

} // namespace tra::test
