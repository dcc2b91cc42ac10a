#pragma once

// How the editor reaches the standalone program's audio device manager and processor player.
// The framework's own lookup of its standalone holder only finds a holder inside its own window
// class; our standalone program has its own window, so it registers the holder's parts here
// while they live. Nothing is registered in the plug-in.
// Includes: juce_audio_devices, juce_audio_utils. Threads: message thread.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace groovana
{

struct StandaloneHost
{
    juce::AudioDeviceManager& deviceManager;
    juce::AudioProcessorPlayer& player;
    juce::MidiOutput* routedOutput = nullptr; // the MIDI output last given to the player (it has no getter)
};

/** The standalone program's holder parts, or nullptr (plug-in, or before/after the holder). */
StandaloneHost* getStandaloneHost() noexcept;

/** Registers (or, with nullptr, unregisters) the holder's parts; the caller keeps ownership. */
void setStandaloneHost (StandaloneHost* host) noexcept;

} // namespace groovana
