/*
    The summary the template editor shows after "Compactar VS" converted at least one file.
    Pure text; any thread.
*/
#pragma once

#include "trilhora/audio/Compaction.h"

namespace tra
{

/** "N arquivo(s) compactado(s) ... Antes: ... MB   ->   Depois: ... MB  (P% menor)", the line
    about the originals (deleted count, or kept) and, when some converted file could not be put in
    the template's place, a line naming those files. */
juce::String compactionSummary (const compact::Result& result, bool deleteSourceFiles, int deleted, const juce::StringArray& notReplaced = {});

} // namespace tra
