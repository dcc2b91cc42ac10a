/*
    The files the phone server hands out, compiled into the program: the controller page, the
    band page and the icon (pages/ holds their sources).

    Includes: juce_core. Threads: any.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace tra::remotePages
{

juce::MemoryBlock controllerPage();
juce::MemoryBlock bandPage();
juce::MemoryBlock icon();

} // namespace tra::remotePages
