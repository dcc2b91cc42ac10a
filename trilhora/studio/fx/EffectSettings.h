// The studio's effect chain for one sub-track as one plain record, the eleven named presets, the
// preset suggested by a track's instrument and a sub-track's name, and the summary of an apply.
// Pure functions, any thread. No GUI header: the self-test and the benchmarks use it windowless.
#pragma once

#include <juce_core/juce_core.h>

namespace tra::fx
{

/** The chain's switches and values, in chain order; ranges are the panel's controls. */
struct Settings
{
    bool lowCutOn = true;
    float lowCutHz = 80.0f; // 20..400
    bool gateOn = false;
    float gateThresholdDb = -50.0f; // -80..-20
    bool eqOn = true;
    float eqLowDb = 0.0f; // low shelf at 100 Hz, -12..12
    float eqLowMidDb = 0.0f;
    float eqLowMidHz = 400.0f; // 100..2000
    float eqHighMidDb = 0.0f;
    float eqHighMidHz = 2500.0f; // 800..10000
    float eqHighDb = 0.0f;       // high shelf at 8 kHz
    bool compOn = true;
    float compThresholdDb = -18.0f; // -40..0
    float compRatio = 3.0f;         // 1..10
    float compAttackMs = 10.0f;     // 1..100
    float compReleaseMs = 120.0f;   // 20..500
    float compMakeupDb = 0.0f;      // -12..12
    bool delayOn = false;
    int delayDivision = 1;     // 0 1/4, 1 1/8, 2 dotted 1/8, 3 1/16
    float delayRepeats = 0.3f; // feedback 0..0.85
    float delayAmount = 0.12f; // mix 0..0.6
    bool reverbOn = false;
    float reverbRoomSize = 0.4f; // 0..1
    float reverbAmount = 0.12f;  // 0..0.6
    bool limiterOn = true;
    float limiterCeilingDb = -1.0f; // -6..0
};

/** "Sem efeito (só limpar)", "Voz guia", ... "Bateria / percussão", in list order. */
juce::StringArray presetNames();

/** The values of a preset (name compared upper-cased); the defaults for any other name. */
Settings presetSettings (const juce::String& name);

/** The preset offered for a track's instrument and a sub-track's name. */
juce::String presetFor (const juce::String& instrument, const juce::String& subName);

/** "Efeitos: <preset text or personalizado>" + " (no trecho selecionado)" for a selection. */
juce::String applySummary (const juce::String& presetText, bool selectionOnly);

} // namespace tra::fx
