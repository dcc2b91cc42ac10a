// The offline effect chain: low cut, noise gate, four-band equaliser, compressor with make-up
// gain, tempo delay, reverb and limiter over a buffer in place (optionally with a tail), and the
// same over a sub-track file, whole or a time range crossfaded into the untouched rest.
// Runs on the calling thread and touches no shared state; nothing of it runs live on stage.
// No GUI header: the self-test and the benchmarks use it windowless.
#pragma once

#include "trilhora/studio/fx/EffectSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace tra::fx
{

constexpr int maxBlockSamples = 2048;

/** Seconds of the delay at the tempo: a quarter note, an eighth, a dotted eighth or a sixteenth. */
double delaySeconds (double bpm, int division) noexcept;

/** Seconds the reverb and delay ring on after the input ends (0 when both are off). */
double tailSeconds (const Settings& settings, double bpm) noexcept;

/** Processes the buffer in place in blocks of at most 2048 samples; withTail lengthens it by
    tailSeconds first. Two calls with the same input give the same output. */
void render (juce::AudioBuffer<float>& buffer, double sampleRate, const Settings& settings, double bpm, bool withTail);

/** Runs the chain over the source (a negative rangeStart: the whole file, with tail; else only
    [rangeStart, rangeEnd), crossfaded over 5 ms into the rest) and writes a 24-bit WAV (32-bit
    float for floating-point audio past full scale, resultFormatFor). The destination's path, or
    empty on any failure. */
juce::String applyToFile (juce::AudioFormatManager& formats,
                          const juce::File& source,
                          const Settings& settings,
                          double bpm,
                          const juce::File& destination,
                          double rangeStart,
                          double rangeEnd);

} // namespace tra::fx
