/*
    The summary the template editor shows after "Compactar VS" converted at least one file.
    Pure text; any thread.
*/
#pragma once

#include "trilhora/audio/Compaction.h"

namespace tra
{

/** "N arquivo(s) compactado(s) ... Antes: ... MB   ->   Depois: ... MB  (P% menor)" and the line
    about the originals (deleted count, or kept). */
juce::String compactionSummary (const compact::Result& result, bool deleteSourceFiles, int deleted);

} // namespace tra
