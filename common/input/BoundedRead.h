// Answers from outside hosts read with a ceiling: a server that sends without end must not
// fill the memory of the program that asked.
//
// Includes: juce_core only. Threads: any.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace common
{

/** Largest answer of the vendor's web service that the programs read (update checks, the
    catalogue, the drum machine's service). */
constexpr size_t maxServiceAnswerBytes = 4 * 1024 * 1024;

/** Reads the stream to its end into text, as UTF-8. False, with text empty, when it holds more
    than maxBytes, when a read fails, or when keepGoing (asked before every read) says stop. */
bool readAtMost (juce::InputStream& stream, size_t maxBytes, juce::String& text, const std::function<bool()>& keepGoing = {});

} // namespace common
