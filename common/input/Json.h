// JSON text from files, hosts and the network, parsed with a nesting limit. JUCE's parser
// recurses once per level, so a short text of many nested arrays would overflow the stack;
// these refuse such a text before JUCE sees it, as if it did not parse.
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

/** Deepest nesting of arrays and objects that the parses below accept. Our own files nest
    a handful of levels; the limit leaves room for that many times over. */
constexpr int jsonDepthLimit = 64;

/** True when no array or object in the text nests deeper than maxDepth. Strings in either
    quote style (JUCE reads '...' values as strings too) are skipped with their escapes, so
    brackets inside them do not count and a quote character inside one does not end it. */
bool jsonDepthWithin (const juce::String& text, int maxDepth = jsonDepthLimit);

/** Like juce::JSON::parse (text, result): the root must be an object or an array. A text
    nested too deep fails with a message and leaves result void. */
juce::Result parseJson (const juce::String& text, juce::var& result, int maxDepth = jsonDepthLimit);

/** Like juce::JSON::parse (text): any value; void when the text does not parse or nests too deep. */
juce::var parseJson (const juce::String& text, int maxDepth = jsonDepthLimit);

/** The whole file as text, parsed as parseJson (text) does; void when it cannot be read. */
juce::var parseJsonFile (const juce::File& file, int maxDepth = jsonDepthLimit);

} // namespace common
