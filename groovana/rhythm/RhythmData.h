#pragma once

// The loop snapshot the audio thread plays: built once per edit from a Rhythm on the message
// thread (or an export's thread), never changed afterwards, shared by reference count. Hits are
// filtered and sorted and pad levels turned into linear gains here, so the sequencer only walks.
// Includes: juce_core and our rhythm records. Threads: built off the audio thread, read anywhere;
// the drum engine retires snapshots so the last reference is released off the audio thread.

#include "groovana/rhythm/Rhythm.h"

namespace groovana
{

class RhythmData : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RhythmData>;

    static constexpr float silentDb = -60.0f; // at or below: gain 0

    explicit RhythmData (const Rhythm& rhythm);

    const int compasso;
    const std::array<RhythmPart, LoopParts::count> parts;
    const std::array<float, numPieces> padGains;
    const bool externo;
    const int canal;
    const int forca;
    const bool viradaEspera;
    const std::array<bool, LoopParts::count> hasContent;

    /** Bars × beats per bar of a part; 0 for an index outside 0..12. */
    double partLengthBeats (int part) const noexcept
    {
        return part >= 0 && part < LoopParts::count ? (double) parts[(size_t) part].compassos * compasso : 0.0;
    }

    bool partHasContent (int part) const noexcept
    {
        return part >= 0 && part < LoopParts::count && hasContent[(size_t) part];
    }

    /** 10^(dB/20) above -60 dB, else 0. */
    static float gainForDb (float db) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RhythmData)
};

} // namespace groovana
