/*
    JSON text as both JUCE versions write it for our files and peers: JUCE 8 writes non-ASCII
    characters as raw UTF-8 by default (JUCE 7: \u escapes) and cuts doubles to the given decimal
    places (JUCE 7: as many as the value needs). Our stored files and phone documents keep
    JUCE 7's form under either.

    Includes: juce_core. Threads: any.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

#if JUCE_MAJOR_VERSION >= 8
// JUCE 7 writes every double with its own adaptive precision (enough digits to read the same
// value back) and ignores the decimal-places argument; JUCE 8 applies that argument to all
// doubles unless it is 0, which gives JUCE 7's form.
inline juce::JSON::FormatOptions jsonFormat (bool allOnOneLine)
{
    return juce::JSON::FormatOptions()
        .withSpacing (allOnOneLine ? juce::JSON::Spacing::singleLine : juce::JSON::Spacing::multiLine)
        .withMaxDecimalPlaces (0)
        .withEncoding (juce::JSON::Encoding::ascii);
}
#endif

/** juce::JSON::toString with non-ASCII characters escaped. */
inline juce::String jsonToString (const juce::var& value, bool allOnOneLine = false, int maximumDecimalPlaces = 15)
{
#if JUCE_MAJOR_VERSION >= 8
    juce::ignoreUnused (maximumDecimalPlaces);
    return juce::JSON::toString (value, jsonFormat (allOnOneLine));
#else
    return juce::JSON::toString (value, allOnOneLine, maximumDecimalPlaces);
#endif
}

/** juce::JSON::writeToStream with non-ASCII characters escaped. */
inline void writeJson (juce::OutputStream& out, const juce::var& value, bool allOnOneLine = false, int maximumDecimalPlaces = 15)
{
#if JUCE_MAJOR_VERSION >= 8
    juce::ignoreUnused (maximumDecimalPlaces);
    juce::JSON::writeToStream (out, value, jsonFormat (allOnOneLine));
#else
    juce::JSON::writeToStream (out, value, allOnOneLine, maximumDecimalPlaces);
#endif
}

} // namespace common
