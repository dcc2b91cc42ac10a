// The framework's own components speak Portuguese once the program installs the shared texts:
// nothing the file chooser or the audio and MIDI device panel shows is left in English.
#include "FileChooserSupport.h"
#include "UiTestSupport.h"

#include "common/platform/FrameworkTexts.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace tra
{

namespace
{
/** Every text a user can read on the component and its children: labels, button texts,
    tooltips, combo box items and the text shown when nothing is chosen. */
juce::StringArray visibleTexts (juce::Component& root)
{
    juce::StringArray texts;

    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            texts.add (label->getText());

        if (auto* button = dynamic_cast<juce::Button*> (&c))
            texts.add (button->getButtonText());

        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&c))
            texts.add (tip->getTooltip());

        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        {
            texts.add (box->getTextWhenNothingSelected());

            for (int i = 0; i < box->getNumItems(); ++i)
                texts.add (box->getItemText (i));
        }

        for (auto* child : c.getChildren())
            collect (*child);
    };

    collect (root);
    texts.removeEmptyStrings();
    return texts;
}

bool containsWord (const juce::String& text, const juce::String& word)
{
    for (int at = text.indexOf (word); at >= 0; at = text.indexOf (at + 1, word))
    {
        const bool startsWord = at == 0 || ! juce::CharacterFunctions::isLetter (text[at - 1]);
        const int end = at + word.length();
        const bool endsWord = end >= text.length() || ! juce::CharacterFunctions::isLetter (text[end]);

        if (startsWord && endsWord)
            return true;
    }

    return false;
}

/** The English texts a panel could show: every source text of the table that has a Portuguese
    form of its own, and the words the framework writes without the translation. */
juce::StringArray englishTexts()
{
    juce::StringArray english { "samples", "Hide", "Show", "file", "folder" };
    const juce::LocalisedStrings table (common::frameworkTextsPortuguese(), false);

    for (auto& key : table.getMappings().getAllKeys())
        if (table.translate (key) != key)
            english.add (key.trimCharactersAtEnd (":."));

    return english;
}

void expectNoEnglish (juce::Component& root)
{
    const auto texts = visibleTexts (root);
    ASSERT_FALSE (texts.isEmpty());

    for (auto& english : englishTexts())
        for (auto& text : texts)
            EXPECT_FALSE (containsWord (text, english)) << "\"" << text << "\" holds \"" << english << "\"";
}
} // namespace

TEST (UiFrameworkTexts, FileChooserAndDevicePanelShowNoEnglish)
{
    test::ScopedLookAndFeel lookAndFeel;
    common::installPortugueseFrameworkTexts();
    EXPECT_EQ (juce::translate ("Cancel"), "Cancelar");

    // The framework's own file chooser, to open a file, to save one and to choose a folder.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    for (int mode : { juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                      juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                      juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectDirectories })
    {
        SCOPED_TRACE (mode);
        juce::FileBrowserComponent browser (mode, home, nullptr, nullptr);
        juce::FileChooserDialogBox dialog (juce::String::fromUTF8 (u8"Escolha os arquivos de áudio"), {}, browser, true, juce::Colours::black);
        dialog.setSize (800, 600);
        expectNoEnglish (dialog);
    }

    // The device panel as each program shows it: Trilhora's audio outputs, Groovana's with MIDI.
    juce::AudioDeviceManager manager;
    test::openFakeDevice (manager, 4);

    for (bool midi : { false, true })
    {
        SCOPED_TRACE (midi ? "MIDI" : "audio");
        juce::AudioDeviceSelectorComponent panel (manager, 0, midi ? 0 : 8, 2, midi ? 2 : 64, midi, midi, ! midi, false);
        panel.setSize (700, 500);
        common::translateDevicePanel (panel);
        expectNoEnglish (panel);

        const auto texts = visibleTexts (panel);
        EXPECT_TRUE (texts.contains (juce::String::fromUTF8 (u8"Taxa de amostragem:"))) << texts.joinIntoString (" | ");
        EXPECT_TRUE (std::any_of (texts.begin(), texts.end(), [] (auto& t)
                                  { return t.contains (" amostras ("); }))
            << texts.joinIntoString (" | ");
    }

    // A panel on screen gets its buffer sizes translated without being asked.
    {
        juce::AudioDeviceSelectorComponent panel (manager, 0, 0, 2, 2, true, true, false, false);
        panel.setSize (700, 500);
        panel.addToDesktop (0);
        panel.setVisible (true);
        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          const auto texts = visibleTexts (panel);
                                          return std::any_of (texts.begin(), texts.end(), [] (auto& t) { return t.contains (" amostras ("); }); },
                                      3000));
        panel.removeFromDesktop();
    }

    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (juce::translate ("Device:"), "Device:");
}

TEST (UiFrameworkTexts, FileChooserShowsDatesAndTheFileCaptionInPortuguese)
{
    TraLookAndFeel lookAndFeel;
    test_support::expectChooserInPortuguese (lookAndFeel, "trilhora-file-chooser");
}

TEST (UiFrameworkTexts, FileListDatesTakeTheMonthsOfTheTable)
{
    common::installPortugueseFrameworkTexts();
    const char* months[] = { "jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez" };

    for (int month = 0; month < 12; ++month)
        EXPECT_EQ (common::translateFileTime (juce::Time (2024, month, 3, 8, 7).formatted ("%d %b '%y %H:%M")), juce::String ("03 ") + months[month] + " '24 08:07");

    EXPECT_EQ (common::translateFileTime ("Mayday 5"), "Mayday 5");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (common::translateFileTime ("03 Apr '24 08:07"), "03 Apr '24 08:07");
}

} // namespace tra
