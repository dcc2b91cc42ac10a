// The framework's own components speak Portuguese once the program installs its texts.
#include "UiTestSupport.h"

#include "trilhora/ui/FrameworkTexts.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace tra
{

TEST (UiFrameworkTexts, DeviceSelectorAndAlertButtonsArePortuguese)
{
    installPortugueseFrameworkTexts();

    const std::pair<const char*, const char*> texts[] = {
        { "Device:", u8"Dispositivo:" },
        { "Active output channels:", u8"Canais de saída ativos:" },
        { "Sample rate:", u8"Taxa de amostragem:" },
        { "Audio buffer size:", u8"Tamanho do buffer:" },
        { "Test", u8"Testar" },
        { "Cancel", u8"Cancelar" },
        { "No", u8"Não" },
    };

    for (auto [english, portuguese] : texts)
    {
        SCOPED_TRACE (english);
        EXPECT_EQ (juce::translate (english), juce::String::fromUTF8 (portuguese));
    }

    // The selector builds its labels through the translation.
    juce::AudioDeviceManager manager;
    test::openFakeDevice (manager, 4);
    juce::AudioDeviceSelectorComponent selector (manager, 0, 8, 2, 64, false, false, true, false);
    selector.setSize (600, 400);
    juce::StringArray labels;

    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            labels.add (label->getText());

        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (selector);
    EXPECT_TRUE (labels.contains (juce::String::fromUTF8 (u8"Taxa de amostragem:"))) << labels.joinIntoString (" | ");

    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (juce::translate ("Device:"), "Device:");
}

} // namespace tra
