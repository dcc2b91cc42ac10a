/*
    Portuguese for the texts the framework's own components show: the audio and MIDI device
    panel, the file chooser, the default buttons of alert windows and the text fields' menu.
    One table, installed once at start-up by both programs.

    The panel writes its buffer sizes ("512 samples (10.7 ms)") without the translation: while the
    texts are installed, a panel on screen has that word put through the table too.

    The file list writes its dates without the table too ("12 Apr '24 10:30"), and the file
    chooser gives the caption of its file name box a fixed width that a Portuguese caption
    outgrows: the look and feel both programs derive from mends the two.

    Includes: juce_gui_basics, juce_audio_utils. Threads: message thread.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace common
{

/** The translation file of the framework's texts ("language: ..." then "english" = "português"). */
juce::String frameworkTextsPortuguese();

/** Makes the framework's texts Portuguese for the rest of the run (until the mappings are reset). */
void installPortugueseFrameworkTexts();

/** Puts the untranslated words of a device panel (its buffer sizes) through the current
    translation; the installed texts do it by themselves for every panel on screen. */
void translateDevicePanel (juce::Component& panel);

/** A date as the framework's file list writes it ("12 Apr '24 10:30") with its English month
    put through the current translation ("12 abr '24 10:30"); anything else unchanged. */
juce::String translateFileTime (const juce::String& frameworkText);

/** The framework's fourth-generation look with the file chooser in whole Portuguese: the file
    list's dates with the months of the table, and the caption before the file name box
    ("arquivo:") as wide as its text. Both programs' look and feels derive from it. */
class FrameworkTextsLookAndFeel : public juce::LookAndFeel_V4
{
public:
    using juce::LookAndFeel_V4::LookAndFeel_V4;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file, const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*, juce::FilePreviewComponent*, juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton) override;
};

} // namespace common
