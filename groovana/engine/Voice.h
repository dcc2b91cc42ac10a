#pragma once

// One sample voice of the drum engine. Audio thread only. The layer pointer is owned by the
// engine's current kit: voices are all stopped before a kit is retired, so a voice never outlives
// the data it plays and never owns (or frees) a layer.
// Includes: our SampleLayer. Threads: audio thread.

#include "groovana/engine/SampleLayer.h"

namespace groovana
{

struct Voice
{
    const SampleLayer* layer = nullptr;
    int pad = -1;          // -1 free
    double position = 0.0; // in source samples
    double rate = 1.0;     // source samples per output sample
    float gainL = 0.0f;
    float gainR = 0.0f;
    float envelope = 1.0f;
    float decayFactor = 1.0f; // per-sample multiplier of the envelope
    float fade = 1.0f;        // mute/solo ramp
    juce::uint32 age = 0;     // order of starting
    bool active = false;

    void stop() noexcept
    {
        active = false;
        pad = -1;
        layer = nullptr;
    }
};

} // namespace groovana
