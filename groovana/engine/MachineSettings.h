#pragma once

// Settings that belong to the computer rather than to a preset: folder locations, the hi-hat
// pedal and loop-button MIDI wiring, tempo following ("maquina.json" in the configuration
// folder), and the locations of the drum machine's configuration files.
// Includes: juce_core only. Threads: message thread (files); the presets-folder override may be
// read from any thread.

#include "groovana/engine/HiHatPedalSettings.h"

#include <juce_core/juce_core.h>

#include <array>

namespace groovana
{

struct MachineSettings
{
    static constexpr int numLoopButtons = 16; // 0..12 loop parts, 13 Stop, 14 Tempo-, 15 Tempo+

    MachineSettings();

    juce::String audiosFolder;  // empty = default audio folder
    juce::String presetsFolder; // empty = default presets folder
    HiHatPedalSettings hiHatPedal;
    std::array<int, numLoopButtons> loopButtonNotes; // -1 = none
    std::array<int, numLoopButtons> loopButtonCcs;   // -1 = none
    bool seguirTempoDoHost = true;
};

/** Key of a loop button in "botoesLoop": "A".."H", "V1".."V4", "Final", "Stop", "Tempo-", "Tempo+". */
juce::String loopButtonKey (int button);

/** Reads "maquina.json"; when it is missing or not a JSON object, takes the audio folder and the
    hi-hat pedal over from the last-session file and writes "maquina.json" at once. Never fails. */
MachineSettings readMachineSettings();

/** Writes "maquina.json" (creating the configuration folder); true when it was replaced. */
bool writeMachineSettings (const MachineSettings& settings);

juce::var machineSettingsToVar (const MachineSettings& settings);
MachineSettings machineSettingsFromVar (const juce::var& document); // the document must be an object

/** The environment variable that gives the drum machine a home folder of its own: when it names
    an absolute path, the drum machine's configuration, presets and audio folder lie under it
    (".config/Groovana", "Documents/Groovana") instead of under the user's folders. A host that
    must leave the user's files alone (Trilhora's self-test) sets it while it hosts the drum
    machine. */
constexpr const char* homeFolderVariable = "GROOVANA_HOME";

/** The user's application-data or Documents folder (the type says which), or its counterpart
    under the home folder of homeFolderVariable when that is set. */
juce::File userFolder (juce::File::SpecialLocationType type);

/** <application data>/Groovana (on Linux ~/.config/Groovana). Not created here. */
juce::File configFolder();
juce::File machineSettingsFile(); // configFolder/maquina.json
juce::File lastSessionFile();     // configFolder/configuracao.json

/** The override when set, else <Documents>/Groovana/Presets. Not created here. */
juce::File presetsFolder();
juce::String presetsFolderOverride();
void setPresetsFolderOverride (const juce::String& path);

/** True for a path that names a location on its own (not relative to some current folder). */
bool isAbsolutePathText (const juce::String& path);

} // namespace groovana
