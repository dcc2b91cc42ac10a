/*
 * Builds the Portuguese summary text of a compaction run from the counts and byte totals it is
 * given, adding the error, percentage and not-replaced parts only when they apply.
 */
#include "trilhora/editor/CompactionReport.h"

namespace tra
{

juce::String compactionSummary (const compact::Result& result, bool deleteSourceFiles, int deleted, const juce::StringArray& notReplaced)
{
    // Bytes in a binary megabyte (1024 x 1024): 5242880 bytes are shown as 5.0 MB.
    constexpr double mb = 1048576.0;
    juce::String text;
    text << result.converted << " arquivo(s) compactado(s)";

    if (result.failed >= 1)
        text << " (" << result.failed << " com erro, ficaram como estavam)";

    text << ".\n\nAntes: " << juce::String ((double) result.bytesBefore / mb, 1) << " MB   ->   Depois: "
         << juce::String ((double) result.bytesAfter / mb, 1) << " MB";

    // A total of zero before the run would make this a division by zero, so the percentage is left
    // out then.
    if (result.bytesBefore > 0)
        text << "  (" << juce::String ((1.0 - (double) result.bytesAfter / (double) result.bytesBefore) * 100.0) << "% menor)";

    if (deleteSourceFiles)
        text << "\n"
             << deleted << " original(is) apagado(s) da pasta de VS.";
    else
        text << "\nOs originais foram mantidos.";

    if (! notReplaced.isEmpty())
        text << juce::String::fromUTF8 (u8"\nNão foi possível trocar no template (os originais ficaram como estavam): ")
             << notReplaced.joinIntoString (", ") << ".";

    return text;
}

} // namespace tra
