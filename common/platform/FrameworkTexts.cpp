/*
 * Supplies the translation table for JUCE's own texts and patches the places that bypass it.
 * Installing sets the table as the current mappings and, when a message manager exists, starts a
 * timer that searches the showing windows for device panels and rewrites their buffer sizes. The
 * look and feel handles the file chooser, translating the month in each date and making room for
 * the file name caption. Buffer sizes and dates are looked up when they are needed, so they follow
 * whichever mappings are current.
 */
#include "common/platform/FrameworkTexts.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace common
{

juce::String frameworkTextsPortuguese()
{
    // The left-hand keys must match the framework's English exactly, as the table is installed
    // with case-sensitive keys. "samples" and the month names are also looked up by the functions
    // below.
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
"samples" = "amostras"
"Control Panel" = "Painel de controle"
"Opens the device's own control panel" = "Abre o painel de controle do próprio dispositivo"
"Reset Device" = "Reiniciar dispositivo"
"Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel" = "Reinicia a interface de áudio (às vezes é preciso depois de mudar as propriedades do dispositivo no painel dele)"
"Show advanced settings..." = "Mostrar opções avançadas..."
"(no audio output channels found)" = "(nenhum canal de saída de áudio encontrado)"
"(no audio input channels found)" = "(nenhum canal de entrada de áudio encontrado)"
"Error when trying to open audio device!" = "Erro ao abrir o dispositivo de áudio!"
"none" = "nenhum"
"Active MIDI inputs:" = "Entradas MIDI ativas:"
"No MIDI inputs available" = "Nenhuma entrada MIDI disponível"
"MIDI Output:" = "Saída MIDI:"
"Bluetooth MIDI" = "MIDI por Bluetooth"
"Scan for bluetooth MIDI devices" = "Procurar dispositivos MIDI por Bluetooth"
"file:" = "arquivo:"
"Open" = "Abrir"
"Save" = "Salvar"
"Choose" = "Escolher"
"Go up to parent directory" = "Subir para a pasta de cima"
"New Folder" = "Nova pasta"
"Please enter the name for the folder" = "Digite o nome da pasta"
"Create Folder" = "Criar pasta"
"Couldn't create the folder!" = "Não foi possível criar a pasta!"
"File already exists" = "O arquivo já existe"
"There's already a file called: FLNM" = "Já existe um arquivo chamado: FLNM"
"Are you sure you want to overwrite it?" = "Quer mesmo substituí-lo?"
"Overwrite" = "Substituir"
"Home folder" = "Pasta pessoal"
"Documents" = "Documentos"
"Music" = "Música"
"Pictures" = "Imagens"
"Desktop" = "Área de trabalho"
"Hard Drive" = "Disco rígido"
"CD/DVD drive" = "Unidade de CD/DVD"
"Choose a new directory" = "Escolher outra pasta"
"Choose a new file" = "Escolher outro arquivo"
"(no recently selected files)" = "(nenhum arquivo escolhido recentemente)"
"click to browse for a different file" = "clique para procurar outro arquivo"
"Cut" = "Recortar"
"Copy" = "Copiar"
"Paste" = "Colar"
"Delete" = "Apagar"
"Select All" = "Selecionar tudo"
"Undo" = "Desfazer"
"Redo" = "Refazer"
"OK" = "OK"
"Cancel" = "Cancelar"
"Yes" = "Sim"
"No" = "Não"
"Jan" = "jan"
"Feb" = "fev"
"Mar" = "mar"
"Apr" = "abr"
"May" = "mai"
"Jun" = "jun"
"Jul" = "jul"
"Aug" = "ago"
"Sep" = "set"
"Oct" = "out"
"Nov" = "nov"
"Dec" = "dez"
)texts");
}

namespace
{
/** Gives every device panel on screen the translated buffer sizes. The panel refills its lists
    whenever the device changes, so they are looked at a few times a second while the texts are
    installed; a look that finds nothing to change changes nothing. */
class DevicePanelWatcher : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    // The null check keeps repeated installs from running several timers; it takes no lock, so it
    // relies on being called from the message thread.
    static void start()
    {
        if (instance == nullptr)
            instance = new DevicePanelWatcher();
    }

    // DeletedAtShutdown deletes the object when JUCE shuts down. Clearing the pointer lets a later
    // start create a new watcher instead of mistaking a dangling pointer for a running one.
    ~DevicePanelWatcher() override
    {
        stopTimer();
        instance = nullptr;
    }

private:
    DevicePanelWatcher() { startTimer (250); }

    void timerCallback() override
    {
        // After the mappings are reset the timer keeps ticking without effect, and picks up again
        // once new ones are set.
        if (juce::LocalisedStrings::getCurrentMappings() == nullptr)
            return;

        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
                visit (*window);
    }

    static void visit (juce::Component& c)
    {
        // The search stops at a panel because translateDevicePanel walks the panel's children
        // itself.
        if (dynamic_cast<juce::AudioDeviceSelectorComponent*> (&c) != nullptr)
        {
            translateDevicePanel (c);
            return;
        }

        for (auto* child : c.getChildren())
            visit (*child);
    }

    static inline DevicePanelWatcher* instance = nullptr;
};

void translateItems (juce::ComboBox& box, const juce::String& english, const juce::String& portuguese)
{
    const auto from = " " + english + " (";
    const auto to = " " + portuguese + " (";
    const int selected = box.getSelectedId();
    bool changed = false;

    for (int i = 0; i < box.getNumItems(); ++i)
    {
        const auto text = box.getItemText (i);

        if (text.contains (from))
        {
            box.changeItemText (box.getItemId (i), text.replace (from, to));
            changed = true;
        }
    }

    // An id of 0 means nothing is selected. The notification is suppressed because the user has
    // not chosen anything: only the text changed.
    if (changed && selected != 0)
        box.setSelectedId (selected, juce::dontSendNotification); // the shown text follows its item
}
} // namespace

void translateDevicePanel (juce::Component& panel)
{
    // juce::translate returns its argument when there is no translation, so an unchanged word
    // means there is nothing to replace.
    const auto samples = juce::translate ("samples");

    if (samples == "samples")
        return;

    // This reaches each combo box in the panel, not just the buffer size one; the narrow pattern
    // in translateItems is what leaves the others alone.
    if (auto* box = dynamic_cast<juce::ComboBox*> (&panel))
        translateItems (*box, "samples", samples);

    for (auto* child : panel.getChildren())
        translateDevicePanel (*child);
}

// Splits at spaces and replaces only a word that is exactly a month: "12 Apr '24 10:30" gives four
// words, of which "Apr" becomes "abr". Without mappings the month comes back as it was.
juce::String translateFileTime (const juce::String& frameworkText)
{
    // The months as the framework's date format ("%d %b '%y %H:%M") writes them in the C locale.
    static const juce::StringArray months { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    auto words = juce::StringArray::fromTokens (frameworkText, " ", "");

    for (auto& word : words)
        if (months.contains (word))
            word = juce::translate (word);

    return words.joinIntoString (" ");
}

void FrameworkTextsLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent& list)
{
    // Only the time text is changed on its way to the base class, which does all the drawing.
    juce::LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, filename, icon, fileSizeDescription, translateFileTime (fileTimeDescription), isDirectory, isItemSelected, itemIndex, list);
}

void FrameworkTextsLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* list, juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    // The base layout must run first, since the correction below starts from the bounds it gives
    // the box.
    juce::LookAndFeel_V4::layoutFileBrowserComponent (browser, list, preview, currentPathBox, filenameBox, goUpButton);

    if (filenameBox == nullptr)
        return;

    // The caption sits left of the box and is at most as wide as the box's left edge: the box
    // moves right until the whole caption fits (its right edge stays).
    for (auto* child : browser.getChildren())
        if (auto* caption = dynamic_cast<juce::Label*> (child); caption != nullptr && caption->getAttachedComponent() == filenameBox)
        {
            // The text is laid out from x = 0, so the right edge of its last glyph is its width;
            // an empty caption has no glyph and counts as 0.
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (getLabelFont (*caption), caption->getText(), 0.0f, 0.0f);
            const auto textWidth = glyphs.getNumGlyphs() > 0 ? glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getRight() : 0.0f;
            const auto left = currentPathBox != nullptr ? currentPathBox->getX() : 0;
            // Adding 0.5 before rounding avoids cutting off a fraction. With the path box at x =
            // 8, a text 52.3 wide and 10 pixels of border, the box must start at 8 + 53 + 10 + 1 =
            // 72.
            const auto needed = left + juce::roundToInt (textWidth + 0.5f) + getLabelBorderSize (*caption).getLeftAndRight() + 1;

            // A box that already leaves enough room is not touched. Moving the box is enough,
            // because an attached label follows its component.
            if (filenameBox->getX() < needed)
                filenameBox->setBounds (filenameBox->getBounds().withLeft (needed));
        }
}

void installPortugueseFrameworkTexts()
{
    // setCurrentMappings takes ownership of the new object and deletes the one it replaces.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (frameworkTextsPortuguese(), false));

    // The watcher's timer needs the message loop, so without a message manager only the table is
    // installed.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        DevicePanelWatcher::start();
}

} // namespace common
