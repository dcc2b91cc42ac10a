// Presets and plug-in states (the same JSON), and the machine settings document.
#include "FuzzSupport.h"
#include "common/input/Json.h"
#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/PresetState.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = fuzz::text (data, size);
    groovana::PresetState state;
    groovana::presetFromJson (text, state);

    const auto document = common::parseJson (text);

    if (document.getDynamicObject() != nullptr)
        juce::ignoreUnused (groovana::machineSettingsFromVar (document));

    return 0;
}
