/*
 * Holds a Portuguese translation table in JUCE's translation-file format and installs it as the
 * process-wide mapping that juce::translate consults.
 */
#include "trilhora/ui/FrameworkTexts.h"

namespace tra
{

juce::String frameworkTextsPortuguese()
{
    // A phrase is looked up by its whole text, so each key must equal the English string the
    // framework asks for, down to colons and dots; a phrase without an entry comes back unchanged.
    // The u8 prefix encodes the accents as UTF-8, which fromUTF8 expects.
    return juce::String::fromUTF8 (u8R"texts(language: Portuguese (Brazil)
countries: br pt

"Audio device type:" = "Tipo de dispositivo:"
"Device:" = "Dispositivo:"
"Output:" = "Saída:"
"Input:" = "Entrada:"
"Test" = "Testar"
"Plays a test tone" = "Toca um tom de teste"
"Active output channels:" = "Canais de saída ativos:"
"Active input channels:" = "Canais de entrada ativos:"
"Sample rate:" = "Taxa de amostragem:"
"Audio buffer size:" = "Tamanho do buffer:"
"Control Panel" = "Painel de controle"
"Opens the device's own control panel" = "Abre o painel de controle do próprio dispositivo"
"Reset Device" = "Reiniciar dispositivo"
"Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel" = "Reinicia a interface de áudio (às vezes é preciso depois de mudar as propriedades do dispositivo no painel dele)"
"Show advanced settings..." = "Mostrar opções avançadas..."
"(no audio output channels found)" = "(nenhum canal de saída de áudio encontrado)"
"(no audio input channels found)" = "(nenhum canal de entrada de áudio encontrado)"
"Error when trying to open audio device!" = "Erro ao abrir o dispositivo de áudio!"
"none" = "nenhum"
"OK" = "OK"
"Cancel" = "Cancelar"
"Yes" = "Sim"
"No" = "Não"
)texts");
}

void installPortugueseFrameworkTexts()
{
    // setCurrentMappings takes ownership of the raw pointer and deletes the mapping it replaces.
    // The false keeps key matching case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (frameworkTextsPortuguese(), false));
}

} // namespace tra
