#pragma once

// The whole drum-machine state as one record and one JSON document: preset files (*.groovana),
// the last-session file of the standalone program and the plug-in state.
// Includes: juce_core only. Threads: any (operations touch only their arguments).

#include "groovana/engine/DrumPieces.h"
#include "groovana/engine/HiHatPedalSettings.h"

#include <juce_core/juce_core.h>

#include <array>

namespace groovana
{

struct PresetState
{
    PresetState(); // every pad's note = its piece's default note

    juce::String presetName;
    juce::String kit;
    juce::String categoria;
    juce::String ritmo;
    int section = PieceGroup::kit;
    float masterDb = 0.0f;
    std::array<PadSettings, numPieces> pads;

    // Read from older documents, never written.
    juce::String audioDevice;
    juce::String audiosFolder;
    HiHatPedalSettings hiHatPedal;
    bool hiHatPedalPresent = false;
};

/** Sane ranges of the levels read from files (values outside are clamped; non-finite numbers
    fall back to the default). */
struct LevelRanges
{
    static constexpr float minDb = -60.0f; // at or below: silence
    static constexpr float maxPadDb = 12.0f;
    static constexpr float maxMasterDb = 12.0f;
    static constexpr float minDynamics = 0.0f;
    static constexpr float maxDynamics = 3.0f;
    static constexpr float maxPitch = 48.0f; // semitones, either way
};

/** A number of a document as int in lo..hi (doubles are clamped before converting; a missing or
    non-finite value gives the fallback, itself clamped). */
int clampedInt (const juce::var& value, int lo, int hi, int fallback);

/** Section word of the document: "bateria", "percussao", "efeitos". */
juce::String sectionToText (int section);
int sectionFromText (const juce::String& text);

juce::var presetToVar (const PresetState& state);
juce::String presetToJson (const PresetState& state);

/** False (out untouched) when the value is not an object; else out is replaced and true. */
bool readPreset (const juce::var& document, PresetState& out);
bool presetFromJson (const juce::String& text, PresetState& out);
bool readPresetFile (const juce::File& file, PresetState& out);

/** Creates the parent folder and replaces the file through a temporary file (CRLF, no BOM). */
bool writePresetFile (const PresetState& state, const juce::File& file);

void readPadSettings (const juce::var& pad, PadSettings& inout);
bool readHiHatPedal (const juce::var& object, HiHatPedalSettings& inout);
juce::var hiHatPedalToVar (const HiHatPedalSettings& settings);

} // namespace groovana
