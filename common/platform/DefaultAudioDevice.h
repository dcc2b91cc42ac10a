/*
    The audio device type a program starts on when the user has chosen none yet, the same for
    both programs: the platform's usual one. On Linux that is JACK when a JACK server answers
    (the JACK type then lists its ports as devices), else ALSA.

    Includes: juce_audio_devices. Threads: message thread (the device manager's).
*/
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace common
{

/** The type to start on among the manager's types: "JACK" when it lists an output device, else
    "ALSA", else the first type there is; empty when the manager has no types. */
juce::String defaultAudioDeviceType (juce::AudioDeviceManager& manager);

/** Makes defaultAudioDeviceType the manager's current type, opening its default devices, unless
    it already is (the manager starts on the first type that lists a device). With treatAsChosen
    a switch counts as the user's choice: the manager's state then carries it. */
void selectDefaultAudioDeviceType (juce::AudioDeviceManager& manager, bool treatAsChosen);

} // namespace common
