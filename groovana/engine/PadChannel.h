#pragma once

// The per-pad playing settings the drum engine reads, indexed like the piece table. Written by the
// Session when a state is applied, read by the audio thread; every member is an atomic so either
// side may touch it at any time (relaxed loads, read once per trigger).
// Includes: nothing of JUCE. Threads: any.

#include <atomic>

namespace groovana
{

struct PadChannel
{
    std::atomic<int> note { 36 };         // MIDI note that plays the pad
    std::atomic<float> volumeDb { 0.0f }; // pad level; -60 dB and below is silence
    std::atomic<float> pan { 0.0f };      // -1 left .. +1 right
    std::atomic<float> pitch { 0.0f };    // semitones
    std::atomic<float> decay { 1.0f };    // 0..1; 0.999 and above = the sample's own decay
    std::atomic<float> dynamics { 1.0f }; // exponent of the velocity curve
    std::atomic<bool> mute { false };
    std::atomic<bool> solo { false };
    std::atomic<int> chokeNote { -1 }; // a note-on of this note silences the pad; -1 none

    std::atomic<int> triggerCount { 0 };      // bumped at every trigger (the editor flashes the tile)
    std::atomic<float> lastVelocity { 0.0f }; // velocity / 127 of the last trigger
};

} // namespace groovana
