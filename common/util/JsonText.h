/*
    JSON text as both JUCE versions write it for our files and peers: JUCE 8 writes non-ASCII
    characters as raw UTF-8 by default, JUCE 7 as \u escapes. Our stored files and phone documents
    keep JUCE 7's ASCII form under either.

    Includes: juce_core. Threads: any.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

#if JUCE_MAJOR_VERSION >= 8
inline juce::JSON::FormatOptions jsonFormat (bool allOnOneLine, int maximumDecimalPlaces)
{
    return juce::JSON::FormatOptions()
        .withSpacing (allOnOneLine ? juce::JSON::Spacing::singleLine : juce::JSON::Spacing::multiLine)
        .withMaxDecimalPlaces (maximumDecimalPlaces)
        .withEncoding (juce::JSON::Encoding::ascii);
}
#endif

/** juce::JSON::toString with non-ASCII characters escaped. */
inline juce::String jsonToString (const juce::var& value, bool allOnOneLine = false, int maximumDecimalPlaces = 15)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::JSON::toString (value, jsonFormat (allOnOneLine, maximumDecimalPlaces));
#else
    return juce::JSON::toString (value, allOnOneLine, maximumDecimalPlaces);
#endif
}

/** juce::JSON::writeToStream with non-ASCII characters escaped. */
inline void writeJson (juce::OutputStream& out, const juce::var& value, bool allOnOneLine = false, int maximumDecimalPlaces = 15)
{
#if JUCE_MAJOR_VERSION >= 8
    juce::JSON::writeToStream (out, value, jsonFormat (allOnOneLine, maximumDecimalPlaces));
#else
    juce::JSON::writeToStream (out, value, allOnOneLine, maximumDecimalPlaces);
#endif
}

} // namespace common
