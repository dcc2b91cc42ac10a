/*
 * Turns an editable loop into constant snapshot members, computed in the constructor's initialiser
 * list because const members cannot be assigned later. Hits pass through the toca filter on the
 * way, while the content flags are taken from the unfiltered parts.
 */
#include "groovana/rhythm/RhythmData.h"

#include <cmath>

namespace groovana
{

namespace
{
std::array<RhythmPart, LoopParts::count> playedParts (const Rhythm& rhythm)
{
    std::array<RhythmPart, LoopParts::count> parts;

    for (int i = 0; i < LoopParts::count; ++i)
        parts[(size_t) i] = rhythm.copyPart (i);

    return parts;
}

std::array<float, numPieces> padGainsOf (const Rhythm& rhythm)
{
    std::array<float, numPieces> gains {};

    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = RhythmData::gainForDb (rhythm.volumesPads[i]);

    return gains;
}

std::array<bool, LoopParts::count> contentOf (const Rhythm& rhythm)
{
    std::array<bool, LoopParts::count> content {};

    // A part whose hits toca filters out still counts as content, as does one without hits whose
    // nota is 0 or above.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = ! (rhythm.padroes[i].notas.empty() && rhythm.padroes[i].nota < 0);

    return content;
}
} // namespace

RhythmData::RhythmData (const Rhythm& rhythm) :
    compasso (rhythm.compasso),
    parts (playedParts (rhythm)),
    padGains (padGainsOf (rhythm)),
    externo (rhythm.externo),
    canal (rhythm.canal),
    forca (rhythm.forca),
    viradaEspera (rhythm.viradaEspera),
    hasContent (contentOf (rhythm))
{
}

float RhythmData::gainForDb (float db) noexcept
{
    // -6 dB gives 10^-0.3, about 0.5; exactly -60 dB already gives 0.
    return db > silentDb ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

} // namespace groovana
