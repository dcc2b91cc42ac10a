/*
    Writes the library file's JSON straight to a stream, field by field, with the bytes that
    juce::JSON gives for the records' toVar trees in JUCE 7's ASCII form (same key order,
    two-space indents, CR LF line ends, escapes and number forms) without building those trees.

    Includes: juce_core only. Threads: any (no shared state).
*/
#pragma once

#include "trilhora/model/Show.h"
#include "trilhora/model/Song.h"

namespace tra
{

/** Writes the whole library document; false when the stream reported a failed write. */
bool writeLibraryJson (juce::OutputStream& out,
                       const std::vector<Song>& songs,
                       const std::vector<Show>& shows,
                       const std::vector<Cifra>& cifras);

} // namespace tra
