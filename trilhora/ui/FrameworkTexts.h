/*
    Portuguese for the texts the framework's own components show (the audio device selector,
    the default buttons of alert windows), installed once at start-up.

    Includes: juce_core. Threads: message thread.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

/** The translation file of the framework's texts ("language: ..." then "english" = "português"). */
juce::String frameworkTextsPortuguese();

/** Makes the framework's texts Portuguese for the rest of the run. */
void installPortugueseFrameworkTexts();

} // namespace tra
