// Helpers of the plug-in suites: a private home folder (configuration, Documents and the audio
// folder live below it) with a kit written at run time, and a play head with fixed values.
#pragma once

#include "TestSupport.h"
#include "common/util/ExactlyEqual.h"
#include "groovana/engine-data/WavFixtures.h"

#include "groovana/engine/DrumPieces.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace groovana::test
{

/** Moves HOME (and the XDG folders) into a temporary folder for the life of the object. */
struct TempHome
{
    TempHome()
    {
        setenv ("HOME", tmp.folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", configHome().getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_DOCUMENTS_DIR");
    }

    juce::File home() const { return tmp.folder; }
    juce::File configHome() const { return tmp.folder.getChildFile (".config"); }
    juce::File audioFolder() const { return tmp.folder.getChildFile ("Documents/Groovana/Audios"); }
    juce::File groovanaConfig() const { return configHome().getChildFile ("Groovana"); }

    /** A kit whose every drum piece has a short constant sound. */
    void writeKit (const juce::String& kit = "Acustico") const
    {
        for (int p = 0; p < numKitPieces; ++p)
            writeShortWav (audioFolder().getChildFile (kit).getChildFile (pieceTable[(size_t) p].folder).getChildFile ("som.wav"));
    }

    tra::test::TempFolder tmp;
};

/** A play head that reports what it is given. */
struct FixedPlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }

    bool hasPosition = true;
    PositionInfo info;
};

inline bool isFiniteAndNormal (float x) noexcept
{
    return std::isfinite (x) && (common::exactlyEqual (x, 0.0f) || std::abs (x) >= std::numeric_limits<float>::min());
}

inline float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = juce::jmax (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    return peak;
}

} // namespace groovana::test
