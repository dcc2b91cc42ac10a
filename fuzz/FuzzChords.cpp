// Chord charts as they are pasted: the chart reader, line classification and transposition.
#include "FuzzSupport.h"
#include "trilhora/cifras/ChordKeys.h"
#include "trilhora/cifras/ChordLines.h"
#include "trilhora/cifras/PastedChart.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = fuzz::text (data, size);
    juce::ignoreUnused (tra::parsePastedChart (text));
    // The input's length picks both arguments, so a given input replays the same call: 24 bytes
    // give 5 with false, 7 bytes give -3 with true, and 5 goes only with false, since multiples of
    // 12 are even.
    juce::ignoreUnused (tra::transposeChart (tra::cleanPastedText (text), size % 12 == 0 ? 5 : -3, (size & 1) != 0));

    juce::StringArray lines;
    lines.addLines (text);

    for (const auto& line : lines)
        juce::ignoreUnused (tra::isChordLine (line), tra::isTabLine (line), tra::sectionLabelPrefix (line));

    return 0;
}
