/*
 * Picks a device type by name in order of preference, then switches the manager only when its
 * current type differs, so devices are not reopened needlessly.
 */
#include "common/platform/DefaultAudioDevice.h"

namespace common
{

juce::String defaultAudioDeviceType (juce::AudioDeviceManager& manager)
{
    const auto& types = manager.getAvailableDeviceTypes(); // scanned once by the manager

    // Passing false asks for output devices, so a JACK type that lists only inputs is passed over.
    for (auto* type : types)
        if (type->getTypeName() == "JACK" && ! type->getDeviceNames (false).isEmpty())
            return type->getTypeName();

    for (auto* type : types)
        if (type->getTypeName() == "ALSA")
            return type->getTypeName();

    return types.isEmpty() ? juce::String() : types.getFirst()->getTypeName();
}

void selectDefaultAudioDeviceType (juce::AudioDeviceManager& manager, bool treatAsChosen)
{
    const auto type = defaultAudioDeviceType (manager);
    if (type.isNotEmpty() && manager.getCurrentAudioDeviceType() != type)
        manager.setCurrentAudioDeviceType (type, treatAsChosen);
}

} // namespace common
