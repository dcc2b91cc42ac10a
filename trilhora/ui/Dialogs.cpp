/*
 * Builds the yes/no, information and text-entry boxes on JUCE's AlertWindow and starts modal
 * windows. The message boxes pass their options to showAsync and move the caller's callback into
 * the lambda that receives the button result, so it outlives the call. The prompt needs a text
 * field, so it assembles its window by hand and enters the modal state itself. Each box accepts an
 * empty callback and skips it.
 */
#include "trilhora/ui/Dialogs.h"

#include "common/util/TypingFocus.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/UpperCaseFilter.h"

namespace tra
{

void confirmYesNo (const juce::String& title, const juce::String& message, std::function<void()> onYes)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle (title)
                             .withMessage (message)
                             .withButton ("Sim")
                             .withButton (juce::String::fromUTF8 (u8"Não"));

    // The first button added, "Sim", answers 1. Any other result ends without a call, so the
    // caller is not told of a refusal.
    juce::AlertWindow::showAsync (options, [onYes = std::move (onYes)] (int result)
                                  {
                                      if (result == 1 && onYes)
                                          onYes(); });
}

void showMessageBox (const juce::String& title, const juce::String& message)
{
    showMessageBox (title, message, nullptr);
}

void showMessageBox (const juce::String& title, const juce::String& message, std::function<void()> onClosed)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                             .withTitle (title)
                             .withMessage (message)
                             .withButton (TRANS ("OK"));

    juce::AlertWindow::showAsync (options, [onClosed = std::move (onClosed)] (int)
                                  {
                                      if (onClosed)
                                          onClosed(); });
}

void promptForText (const juce::String& title, const juce::String& message, const juce::String& initialText, std::function<void (const juce::String&)> onOk)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
    // Capitalised here because the filter is attached to the field only further down, after this
    // text is in place.
    window->addTextEditor ("txt", toUpperPortuguese (initialText), {}, false);

    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancelar", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The true hands ownership of the filter to the editor, so nothing here deletes it.
    if (auto* editor = window->getTextEditor ("txt"))
        editor->setInputFilter (new UpperCaseFilter (0), true);

    // Should the window be gone when the callback runs, this pointer reads null, the answer stays
    // empty and onOk is not called.
    juce::Component::SafePointer<juce::AlertWindow> safe (window);

    // The last true makes the modal manager delete the window once dismissed. OK or Return gives
    // 1, Cancelar or Escape 0. An entry of " AB " reaches onOk as "AB"; blanks alone trim to
    // nothing and close the box just as a cancel does.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safe, onOk = std::move (onOk)] (int result)
                                                                  {
                                 if (result != 1 || ! onOk)
                                     return;

                                 juce::String answer;

                                 if (safe != nullptr)
                                     if (auto* editor = safe->getTextEditor ("txt"))
                                         answer = editor->getText().trim();

                                 if (answer.isNotEmpty())
                                     onOk (answer); }),
                             true);

    // The field takes the typing now or when the desktop focuses the window, with its text
    // selected (it selects it whenever it gains the focus), so typing replaces it.
    common::typingGoesToFields (*window);
}

void showModalWindow (juce::TopLevelWindow* window)
{
    jassert (window != nullptr && ! window->isVisible());

    if (! window->isOnDesktop())
        window->addToDesktop();

    // Entering the modal state also makes the window visible, so no setVisible call comes first.
    // The caller must not keep an owning pointer, or the window would be deleted twice.
    window->enterModalState (true, nullptr, true);
}

} // namespace tra
