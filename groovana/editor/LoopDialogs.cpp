// The loop panel's dialogs: a new loop, renaming, moving or deleting the loop in use, and the
// export of its parts as WAV and MIDI. Every answer arrives asynchronously and checks that the
// panel still exists and that the loop in use is still the one the dialog named.
#include "common/util/MessageBox.h"
#include "common/util/TypingFocus.h"
#include "groovana/editor/LoopPanel.h"

#include "common/platform/DesktopOpen.h"
#include "groovana/engine/DrumEngine.h"
#include "groovana/engine/Session.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/rhythm/LoopExport.h"

namespace groovana
{

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

void warn (const juce::String& title, const juce::String& message, juce::Component* near = nullptr)
{
    common::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, near);
}

void inform (const juce::String& title, const juce::String& message, juce::Component* near = nullptr)
{
    common::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, {}, near);
}

/** The categories, the given one chosen when listed (else the first). */
void addCategoryBox (juce::AlertWindow& window, const juce::String& current)
{
    const auto categories = listLoopCategories();
    window.addComboBox ("categoria", categories, "Categoria");
    // "categoria" is the key by which the dialogs' callbacks find this box again to read the
    // choice.
    if (auto* box = window.getComboBoxComponent ("categoria"))
        box->setSelectedItemIndex (juce::jmax (0, categories.indexOf (current)), juce::dontSendNotification);
}

/** The name field takes the typing with the caret at the end of its text, whenever the window
    gets the focus (under a window manager that may come after the message below), and the
    message gives it the focus once the window is up. */
void focusName (juce::AlertWindow& window)
{
    // Otherwise gaining the focus would select the whole name, and the first key typed would
    // replace it.
    if (auto* name = window.getTextEditor ("nome"))
        name->setSelectAllWhenFocused (false);
    common::typingGoesToFields (window);

    // The window may be dismissed and deleted before this message runs, so it is held by a
    // SafePointer and tested first.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::AlertWindow> (&window)]
                                     {
            if (safe == nullptr)
                return;
            if (auto* name = safe->getTextEditor ("nome"))
            {
                name->grabKeyboardFocus();
                name->moveCaretToEnd();
            } });
}
} // namespace

//==============================================================================
void LoopPanel::showNewLoopDialog()
{
    // The window belongs to its modal state: the final true passed to enterModalState() has it
    // deleted on dismissal, so nothing here deletes it.
    auto* window = new juce::AlertWindow ("Novo loop", "Escolha a categoria e digite o nome do loop.", juce::MessageBoxIconType::NoIcon, this);
    addCategoryBox (*window, loops.getRhythm().category);
    window->addTextEditor ("nome", {}, utf8 (u8"Nome do loop (ex.: Xote, Pé de serra, Arrocha)"));
    window->addComboBox ("tipo", { "Gravar tocando nos pads do Groovana", "Comandar um instrumento externo (loops do Kontakt)" }, "Tipo");
    // The order of the two items matters: the callback takes index 1 as the external instrument
    // and index 0 as recording on the pads.
    window->getComboBoxComponent ("tipo")->setSelectedItemIndex (0, juce::dontSendNotification);
    window->addButton ("Criar", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancelar", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // 1 is the value given to "Criar" above; cancelling gives 0 and creates nothing. The panel may
    // have gone while the window was open, hence the SafePointer.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<LoopPanel> (this), window] (int result)
                                                                        {
                                     if (safe == nullptr || result != 1)
                                         return;
                                     safe->answerNewLoop (window->getComboBoxComponent ("categoria")->getText(),
                                                          window->getTextEditorContents ("nome"),
                                                          window->getComboBoxComponent ("tipo")->getSelectedItemIndex() == 1); }),
                             true);
    focusName (*window);
}

// Takes the answer as plain values, apart from the window. A name of blanks is empty after
// trimming and is refused here. After a warning the dialog does not come back; the user has to
// start again.
void LoopPanel::answerNewLoop (const juce::String& category, const juce::String& typedName, bool external)
{
    const auto name = typedName.trim();
    if (name.isEmpty())
    {
        warn ("Novo loop", "Digite o nome do loop.", this);
        return;
    }

    // createLoop() reports failure as a plain false, so the message has to name both causes, a
    // duplicate and an invalid name.
    if (! loops.createLoop (category, name, external))
        warn ("Novo loop", utf8 (u8"Já existe um loop com esse nome em ") + category + utf8 (u8" (ou o nome não é válido)."), this);
}

//==============================================================================
void LoopPanel::showEditLoopDialog()
{
    const auto& rhythm = loops.getRhythm();
    if (rhythm.name.isEmpty())
    {
        inform ("Editar loop", "Nenhum loop escolhido. Escolha um na lista RITMO.", this);
        return;
    }

    // The MIDI folder flag is tested first, so it decides the text whatever externo says.
    const auto kind = rhythm.isMidiFolder ? juce::String ("loop MIDI: a pasta com os arquivos .mid")
                      : rhythm.externo    ? juce::String ("instrumento externo (Kontakt)")
                                          : juce::String ("gravado no Groovana");
    auto* window = new juce::AlertWindow ("Editar loop",
                                          rhythm.category + "  /  " + rhythm.name + "\n(" + kind + ")\n\n" + "Mude o nome ou a categoria e clique em Salvar.",
                                          juce::MessageBoxIconType::NoIcon,
                                          this);
    addCategoryBox (*window, rhythm.category);
    window->addTextEditor ("nome", rhythm.name, "Nome do loop");
    window->addButton ("Salvar", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Apagar loop", 2);
    window->addButton ("Cancelar", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The path serves as the loop's identity. It is copied into the callback, so the answer can be
    // compared with the loop in use by then.
    const auto loopId = loops.loopFilePath();
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<LoopPanel> (this), window, loopId] (int result)
                                                                        {
                                     if (safe == nullptr)
                                         return;
                                     // 1 saves and 2 goes on to the delete question. The second
                                     // case compares the loop first, since confirmDeleteLoop()
                                     // words its question from the loop in use and would otherwise
                                     // name a different one.
                                     if (result == 1)
                                     {
                                         auto* box = window->getComboBoxComponent ("categoria");
                                         safe->answerEditLoop (loopId, box != nullptr ? box->getText() : safe->loops.getRhythm().category,
                                                               window->getTextEditorContents ("nome"));
                                     }
                                     else if (result == 2 && safe->loops.loopFilePath() == loopId)
                                     {
                                         safe->confirmDeleteLoop();
                                     } }),
                             true);
    focusName (*window);
}

// Renames or moves the loop in use, provided it is still the one with this loopId.
void LoopPanel::answerEditLoop (const juce::String& loopId, const juce::String& category, const juce::String& typedName)
{
    if (loops.loopFilePath() != loopId)
        return; // another loop is in use now: the dialog's answer was about the old one

    // An empty string means success; any other text is the reason and is shown as it is.
    const auto error = loops.renameCurrentLoop (category, typedName);
    if (error.isNotEmpty())
        warn ("Editar loop", error, this);
}

// Second step of deleting, reached from the edit dialog. It notes the path afresh, because the
// loop in use can also change while this question is open; answerDeleteLoop() compares it once
// more.
void LoopPanel::confirmDeleteLoop()
{
    const auto& rhythm = loops.getRhythm();
    const auto loopId = loops.loopFilePath();
    const auto message = "Apagar o loop \"" + rhythm.name + "\" de " + rhythm.category + "?\n\n" + (rhythm.isMidiFolder ? utf8 (u8"A pasta com os arquivos .mid vai para a Lixeira.") : utf8 (u8"O arquivo vai para a Lixeira (dá para recuperar de lá)."));

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Apagar loop")
                             .withMessage (message)
                             .withButton ("Apagar")
                             .withButton ("Cancelar")
                             .withAssociatedComponent (this);

    // Button 1 is the first one added, "Apagar"; any other result leaves the loop alone.
    juce::AlertWindow::showAsync (options, [safe = juce::Component::SafePointer<LoopPanel> (this), loopId] (int button)
                                  {
        if (safe != nullptr && button == 1)
            safe->answerDeleteLoop (loopId); });
}

void LoopPanel::answerDeleteLoop (const juce::String& loopId)
{
    if (loops.loopFilePath() != loopId)
        return; // never delete a loop the question did not name

    // A false result leads to a warning, so a failed delete does not pass silently.
    if (! loops.deleteCurrentLoop())
        warn ("Apagar loop", utf8 (u8"Não foi possível apagar (o arquivo está aberto em outro programa?)."), this);
}

//==============================================================================
juce::StringArray LoopPanel::exportPartChoices() const
{
    // Index 0 is the choice of all parts, and index 1 exists only if the selected part has hits.
    // With hits in parts 0, 2 and 5 and part 2 selected there are two choices, the first showing
    // (3); with part 1 selected there is just the first.
    const auto& rhythm = loops.getRhythm();
    const auto parts = partsWithHits (rhythm);
    juce::StringArray choices { "Todas as partes (" + juce::String ((int) parts.size()) + ")" };

    const int selected = loops.getSelectedPart();
    if (std::find (parts.begin(), parts.end(), selected) != parts.end())
        choices.add (utf8 (u8"Só a parte escolhida: ") + exportFileName (rhythm, selected));
    return choices;
}

// First of three steps: this dialog collects the choices, exportChosen() asks for the folder and
// exportIntoFolder() writes the files. The loop's path travels along so that the last step can
// compare it.
void LoopPanel::showExportDialog()
{
    const auto& rhythm = loops.getRhythm();
    // Stops here when no part has hits, so the choice of all parts stands for at least one.
    if (partsWithHits (rhythm).empty())
    {
        inform ("Exportar loop", utf8 (u8"Este loop não tem batidas para exportar."), this);
        return;
    }

    auto* window = new juce::AlertWindow (
        "Exportar loop",
        rhythm.category + "  /  " + rhythm.name + "\n\n" + utf8 (u8"WAV: tocado com o kit e os volumes em uso. As levadas emendam sem corte ao repetir; viradas e final vão até o som acabar.\n"
                                                                 u8"MIDI: as batidas (bateria em General MIDI; percussão em arquivo separado)."),
        juce::MessageBoxIconType::NoIcon,
        this);
    window->addComboBox ("partes", exportPartChoices(), "Partes");
    // The item order of this box and the next is a code that exportIntoFolder() decodes by index,
    // so a reordered or inserted item needs a change there too.
    window->addComboBox ("formato", { "WAV + MIDI", utf8 (u8"Só WAV"), utf8 (u8"Só MIDI") }, "Formato");
    window->addComboBox ("qualidade", { "48 kHz, 24 bits", "44,1 kHz, 24 bits", "44,1 kHz, 16 bits" }, "Qualidade do WAV");
    for (const auto* name : { "partes", "formato", "qualidade" })
        window->getComboBoxComponent (name)->setSelectedItemIndex (0, juce::dontSendNotification);
    window->addButton ("Escolher a pasta...", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancelar", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The part the dialog offers is taken now: the selection may change before the answer.
    const int part = loops.getSelectedPart();
    const auto loopId = loops.loopFilePath();
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<LoopPanel> (this), window, part, loopId] (int result)
                                                                        {
                                     if (safe == nullptr || result != 1)
                                         return;
                                     // Reads a box's chosen index. Both a missing box and one with
                                     // nothing selected, which reports -1, count as the first
                                     // item.
                                     const auto index = [window] (const char* name)
                                     {
                                         auto* box = window->getComboBoxComponent (name);
                                         return box != nullptr ? juce::jmax (0, box->getSelectedItemIndex()) : 0;
                                     };
                                     // -1 stands for all parts; otherwise the part noted when the
                                     // dialog opened is passed on, whatever is selected now.
                                     safe->exportChosen (loopId, index ("partes") == 0 ? -1 : part, index ("formato"), index ("qualidade")); }),
                             true);
}

void LoopPanel::exportChosen (const juce::String& loopId, int part, int format, int quality)
{
    // The chooser is a member because launchAsync() returns at once and the object has to live
    // until its callback runs; a local one would be destroyed on return.
    folderChooser = std::make_unique<juce::FileChooser> ("Escolha onde salvar (o Groovana cria uma pasta com o nome do loop)",
                                                         juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [safe = juce::Component::SafePointer<LoopPanel> (this), loopId, part, format, quality] (const juce::FileChooser& chooser)
                                {
                                    if (safe != nullptr)
                                        safe->exportIntoFolder (loopId, part, format, quality, chooser.getResult());
                                });
}

// Last step, which writes the files. Cancelling the chooser gives an empty File, which is not a
// directory, so that ends quietly here, as does a change of loop since the dialog opened.
void LoopPanel::exportIntoFolder (const juce::String& loopId, int part, int format, int quality, const juce::File& folder)
{
    if (! folder.isDirectory() || loops.loopFilePath() != loopId)
        return;

    const auto& rhythm = loops.getRhythm();
    // The engine's tempo counts only while following the host and once the host has given a tempo
    // above 0. With following on but hostBpm at 0, the loop's own tempo is used.
    const double tempo = engine.followHostTempo.load() && engine.hostBpm.load() > 0.0 ? (double) engine.tempoInUse.load()
                                                                                      : rhythm.tempo;
    ExportOptions options;
    // Each format excludes the other kind by its index: 0 leaves both on, 1 turns MIDI off and 2
    // turns WAV off, so none of the three choices turns off both.
    options.wav = format != 2;
    options.midi = format != 1;
    // Quality 0 is 48000 Hz with 24 bits, 1 is 44100 with 24, and 2 is 44100 with 16.
    options.sampleRate = quality == 0 ? 48000.0 : 44100.0;
    options.bits = quality == 2 ? 16 : 24;
    // For all parts the list is made again now, so it reflects the hits the loop has at this
    // moment and not when the dialog opened.
    options.parts = part < 0 ? partsWithHits (rhythm) : std::vector<int> { part };

    const auto destination = folder.getChildFile (exportFolderName (rhythm, tempo));
    auto kit = processor.getSession().getCurrentKit(); // held for the whole export
    juce::StringArray written;

    // exportLoop() hands back its result directly, so this thread waits for it. The cursor is
    // restored before the error test, so both outcomes get it back.
    juce::MouseCursor::showWaitCursor();
    const auto error = exportLoop (options, rhythm, tempo, engine, kit.get(), destination, written);
    juce::MouseCursor::hideWaitCursor();

    if (error.isNotEmpty())
    {
        warn ("Exportar loop", error, this);
        return;
    }

    auto message = juce::String (written.size()) + " arquivos salvos em:\n" + destination.getFullPathName();
    if (options.midi)
        message << "\n\n"
                << utf8 (u8"A pasta MIDI também abre no Groovana como loop: copie-a para Audios/Loops/<categoria>.");

    const auto box = juce::MessageBoxOptions()
                         .withIconType (juce::MessageBoxIconType::InfoIcon)
                         .withTitle ("Exportar loop")
                         .withMessage (message)
                         .withButton ("Abrir a pasta")
                         .withButton ("OK")
                         .withAssociatedComponent (this);

    // The callback runs after this method has returned, so it holds its own copy of the
    // destination. It does not use the panel and needs no SafePointer. The folder may have been
    // removed while the box was open, so it is tested again.
    juce::AlertWindow::showAsync (box, [destination] (int button)
                                  {
        // Only a folder, handed over as one value: a loop's name may hold "$", "(" or "`".
        if (button == 1 && destination.isDirectory())
            common::openInDesktop (destination.getFullPathName()); });
}

} // namespace groovana
