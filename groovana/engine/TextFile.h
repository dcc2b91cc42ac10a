#pragma once

// Safe replacement of the drum machine's text files (JSON documents, read-me).
// Includes: juce_core only. Threads: any.

#include <juce_core/juce_core.h>

namespace groovana
{

/** Creates the parent folder, writes the text with CRLF line ends and no byte-order mark into a
    hidden temporary file beside the target, then moves it over the target. On any failure the
    target keeps its previous contents and the result is false. With ownerOnly the file is
    readable and writable by its owner only (mode 0600 where the system has modes) before any
    text is written into it. */
bool replaceFileWithText (const juce::File& file, const juce::String& text, bool ownerOnly = false);

/** The text with every "\r\n" read as "\n". */
juce::String withUnixLineEnds (const juce::String& text);

} // namespace groovana
