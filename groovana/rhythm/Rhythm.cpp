/*
 * Supplies the operations on loop records that need no file access: reading a part through the
 * loop's toca filter, listing the pads in use, naming parts and ordering hits. The stored parts in
 * padroes stay complete, because filtering happens on the copy that copyPart returns.
 */
#include "groovana/rhythm/Rhythm.h"

#include <algorithm>

namespace groovana
{

Rhythm::Rhythm()
{
    volumesPads.fill (0.0f);
}

RhythmPart Rhythm::copyPart (int index) const
{
    if (index < 0 || index >= LoopParts::count)
        return {};

    const auto& source = padroes[(size_t) index];
    RhythmPart result;
    // Bar count and nota pass through unfiltered, so a part whose hits are all removed below still
    // keeps its length.
    result.compassos = source.compassos;
    result.nota = source.nota;
    result.notas.reserve (source.notas.size());

    for (const auto& hit : source.notas)
    {
        const auto group = groupOfPad (hit.pad);

        // A pad in neither the kit nor the percussion group is dropped by both filters, so it
        // passes only when neither is active.
        if (toca == tocaKit && group != PieceGroup::kit)
            continue;

        if (toca == tocaPercussion && group != PieceGroup::percussion)
            continue;

        result.notas.push_back (hit);
    }

    sortHits (result);
    return result;
}

std::vector<int> Rhythm::usedPads() const
{
    std::array<bool, numPieces> used {};

    for (const auto& part : padroes)
        for (const auto& hit : part.notas)
            if (isValidPad (hit.pad))
                used[(size_t) hit.pad] = true;

    std::vector<int> result;

    for (int pad = 0; pad < numPieces; ++pad)
        if (used[(size_t) pad])
            result.push_back (pad);

    return result;
}

juce::String partDisplayName (int part, bool numbered)
{
    if (LoopParts::isGroove (part))
        return "Levada " + (numbered ? juce::String (part + 1) : partLabel (part));

    // Part 9 gives 9 - 8 + 1, hence "Virada 2".
    if (LoopParts::isFill (part))
        return "Virada " + juce::String (part - LoopParts::firstFill + 1);

    return "Final";
}

bool isDrumLoopPart (int part) noexcept
{
    switch (part)
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 8:
        case 9:
        case 10:
        case 12:
            return true;
        default:
            return false;
    }
}

void sortHits (RhythmPart& part)
{
    // Hits at the same t keep their insertion order, so sorting again changes nothing.
    std::stable_sort (part.notas.begin(), part.notas.end(), [] (const RhythmHit& a, const RhythmHit& b)
                      { return a.t < b.t; });
}

double gridStepBeats (int choice) noexcept
{
    switch (choice)
    {
        case 1:
            return 0.5;
        case 2:
            return 0.25;
        case 3:
            return 1.0 / 3.0;
        case 4:
            return 1.0 / 6.0;
        default:
            return 0.0;
    }
}

} // namespace groovana
