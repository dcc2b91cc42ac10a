/*
    Portuguese for the texts the framework's own components show: the audio and MIDI device
    panel, the file chooser, the default buttons of alert windows and the text fields' menu.
    One table, installed once at start-up by both programs.

    The panel writes its buffer sizes ("512 samples (10.7 ms)") without the translation: while the
    texts are installed, a panel on screen has that word put through the table too.

    Includes: juce_gui_basics, juce_audio_utils. Threads: message thread.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

namespace common
{

/** The translation file of the framework's texts ("language: ..." then "english" = "português"). */
juce::String frameworkTextsPortuguese();

/** Makes the framework's texts Portuguese for the rest of the run (until the mappings are reset). */
void installPortugueseFrameworkTexts();

/** Puts the untranslated words of a device panel (its buffer sizes) through the current
    translation; the installed texts do it by themselves for every panel on screen. */
void translateDevicePanel (juce::Component& panel);

} // namespace common
