// Helpers shared by the model's test suites.
#pragma once

#include <juce_core/juce_core.h>

namespace tra::test
{

/** The property names of a JSON object, in their stored order. */
inline juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;

    if (auto* dynamicObject = object.getDynamicObject())
        for (const auto& property : dynamicObject->getProperties())
            keys.add (property.name.toString());

    return keys;
}

} // namespace tra::test
