/*
    The audio interface of the screenshot run's settings picture: a device type of the run's
    own ("Demonstração") with one interface of 2 inputs and 4 outputs at 48 kHz, named as the
    demonstration it is ("Interface de demonstração (2 entradas, 4 saídas)"), so the picture
    shows the settings screen as a user with such an interface sees it (PA on 1/2, in-ear on
    3/4) on any computer, without opening the computer's own audio. The device never calls its
    callback: nothing is played or recorded through it.

    Includes: juce_audio_devices. Threads: message thread.
*/
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace tra::demo
{

inline constexpr const char* deviceTypeName = "Demonstração";

/** Adds the demo device type to the manager's types, after the computer's own (once): before
    a device panel is made over the manager, so the panel lists it. */
void addDemoDeviceType (juce::AudioDeviceManager& manager);

/** Opens the demo interface (its type added first if needed) with every channel on, 48 kHz and
    256 samples, without making it the manager's chosen device (nothing of it is stored as the
    user's device). False when it could not be opened. */
bool openDemoDevice (juce::AudioDeviceManager& manager);

} // namespace tra::demo
