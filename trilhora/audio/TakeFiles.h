// The studio's file work: where takes are stored and how versions are named, merging a take
// into existing audio, the destructive edit operations, the peak overview, input choices,
// labels of recorded files and tap tempo. Message thread or background jobs; never the
// audio thread. Nothing here throws or shows a message: failures are results.
#pragma once

#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/Take.h"
#include "trilhora/model/Song.h"

#include <functional>
#include <memory>
#include <vector>

namespace tra
{

struct InputChoice
{
    juce::String label;
    int firstChannel = 0;
    int numChannels = 1;
};

struct AudioEdit
{
    enum Kind
    {
        silence = 0,
        keepSelection = 1,
        fadeIn = 2,
        fadeOut = 3,
        volume = 4,
        normalise = 5,
        move = 6,
        duplicateAtCursor = 7
    };

    int kind = silence;
    double start = 0.0; // start >= end means no selection (the whole file)
    double end = 0.0;
    float gainDb = 0.0f;
    double targetTime = 0.0;
};

/** The edit menu's captions, index = kind. */
juce::StringArray audioEditCaptions();

/** Current VS folder / "Gravações" / the song id made a legal file name. */
juce::File recordingsFolder (const juce::String& songId);

/** An absolute path whose folder two levels up is named "Gravações". */
bool isInRecordingsFolder (const juce::String& path);

/** The first free "<base>-vN.wav" in the folder (base from the name, blanks as "-"). */
juce::File nextTakeFileName (const juce::File& folder, const juce::String& name);

/** The sub's audio was rendered from MIDI ("GROOVANA-GERADA-v…" or "…-GERADA-v…"). */
bool isGeneratedFile (const Sub& sub);

/** "Gravado no TRILHORA (versão N)" or "Gravado no TRILHORA". */
juce::String recordedFileLabel (const juce::String& path);

/** Mono entries for every input, then the stereo pairs (0,1), (2,3)... */
std::vector<InputChoice> buildInputChoices (const juce::StringArray& inputNames);

using PeakList = std::shared_ptr<const std::vector<float>>;

/** 200 points per second of the file's largest magnitudes; null when it cannot be read or the
    cancel test said stop. */
PeakList computeFilePeaks (juce::AudioFormatManager& formats,
                           const juce::File& file,
                           double& durationOut,
                           const std::function<bool()>& shouldCancel);

/** Multiplies [from, to) by the gain, fading in and out of it over 5 ms. */
void applyGainWithRamps (juce::AudioBuffer<float>& buffer, int from, int to, float gain, double sampleRate);

/** Copies count samples of source (from sourceStart) into destination (at destStart) with
    5 ms crossfades at both ends. The destination must hold destStart + count samples. */
void copyWithCrossfade (juce::AudioBuffer<float>& destination,
                        int destStart,
                        const juce::AudioBuffer<float>& source,
                        int sourceStart,
                        int count,
                        double sampleRate);

/** Applies the edit to the source and writes the result; the destination path or empty. */
juce::String applyEditToFile (juce::AudioFormatManager& formats,
                              const juce::File& source,
                              const AudioEdit& edit,
                              const juce::File& destination);

/** Whether a reader opens on the file (a rate, a length, channels); what writeTakeFile needs of
    the existing audio it merges into. */
bool canReadAudioFile (juce::AudioFormatManager& formats, const juce::File& file);

/** Merges a take into the existing audio (or alone) and writes it; punchFrom/punchTo limit the
    part of the take used when punchTo > punchFrom >= 0. Both files are read in blocks, so any
    length merges; existing audio that cannot be read fails the merge instead of being left out.
    The destination path or empty. */
juce::String writeTakeFile (juce::AudioFormatManager& formats,
                            const juce::String& existingFile,
                            const Take& take,
                            const juce::File& destination,
                            double punchFrom,
                            double punchTo);

/** Tempo from tap times (ms, oldest first): 0 with fewer than 3 taps, else 20..400. */
double tapTempoBpm (const std::vector<double>& tapTimesMs);

} // namespace tra
