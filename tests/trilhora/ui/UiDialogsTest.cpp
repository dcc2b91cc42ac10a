// The upper-case input filter, the asynchronous questions and the texts dialog.
#include "UiTestSupport.h"
#include "trilhora/model/Helpers.h"

#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/TextsDialog.h"
#include "trilhora/ui/UpperCaseFilter.h"

namespace tra
{
using namespace tra::test;

namespace
{
// Inserting at the caret passes the text through the editor's input filter and replaces any
// selection, as typing or pasting does. setText skips the filter, so the tests use it only to
// prepare a state.
void typeInto (juce::TextEditor& editor, const juce::String& text)
{
    editor.insertTextAtCaret (text);
}
} // namespace

TEST (UiUpperCaseFilter, TypingAndPasting)
{
    juce::TextEditor editor;
    // A limit of 0 means no limit on the length.
    installUpperCaseFilter (editor, 0);
    typeInto (editor, utf8 (u8"ação"));
    EXPECT_EQ (editor.getText(), utf8 (u8"AÇÃO"));

    typeInto (editor, utf8 (u8" coração ñu"));
    EXPECT_EQ (editor.getText(), utf8 (u8"AÇÃO CORAÇÃO ÑU"));

    juce::TextEditor limited;
    installUpperCaseFilter (limited, 5);
    typeInto (limited, "ABC");
    limited.moveCaretToEnd();
    // Three of five places are taken, so only the first two letters of the pasted text fit. The
    // rest is cut off; the paste is not refused as a whole.
    typeInto (limited, "defgh");
    EXPECT_EQ (limited.getText(), "ABCDE");
    typeInto (limited, "x");
    EXPECT_EQ (limited.getText(), "ABCDE");

    limited.setText ("ABC", false);
    // Selected text is about to be replaced, so its length must not count against the limit: all
    // five new letters fit although the field already held three.
    limited.selectAll();
    typeInto (limited, "defgh");
    EXPECT_EQ (limited.getText(), "DEFGH");
}

TEST (UiUpperCaseFilter, InstallTurnsExistingTextSilently)
{
    juce::TextEditor editor;
    editor.setText ("Banda", false);
    int changes = 0;
    editor.onTextChange = [&]
    { ++changes; };

    installUpperCaseFilter (editor, 0);
    EXPECT_EQ (editor.getText(), "BANDA");
    // The limit applies to what is typed from now on. The five letters already there stay, even
    // though the new limit is 3.
    installUpperCaseFilter (editor, 3); // replaces the earlier filter
    EXPECT_EQ (editor.getText(), "BANDA");
    // TextEditor reports changes through the message loop, so the count proves nothing until the
    // loop has run.
    pumpFor (20);
    EXPECT_EQ (changes, 0);

    editor.selectAll();
    typeInto (editor, "abcdef");
    EXPECT_EQ (editor.getText(), "ABC");
}

TEST (UiDialogs, ConfirmYesNo)
{
    ScopedLookAndFeel laf;
    int yes = 0;

    // The call returns while the question is still open, so the test can look up the window and
    // press its buttons itself.
    confirmYesNo ("Excluir", utf8 (u8"Excluir a música?"), [&]
                  { ++yes; });
    auto* alert = findOnDesktop<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Excluir");
    EXPECT_EQ (alert->getNumButtons(), 2);
    ASSERT_TRUE (answerAlert (utf8 (u8"Não")));
    // Gives a wrongly sent callback time to arrive before the count is checked. The "Sim" case can
    // wait for a condition, but here nothing is expected to happen.
    pumpFor (20);
    EXPECT_EQ (yes, 0);

    confirmYesNo ("Excluir", utf8 (u8"Excluir a música?"), [&]
                  { ++yes; });
    ASSERT_TRUE (answerAlert ("Sim"));
    pumpUntil ([&]
               { return yes == 1; });
    EXPECT_EQ (yes, 1);

    // Answering yes with no callback must simply close the box.
    confirmYesNo ("Excluir", "Sem resposta", nullptr); // an empty callback is allowed
    ASSERT_TRUE (answerAlert ("Sim"));
}

TEST (UiDialogs, MessageBoxHasOneButton)
{
    ScopedLookAndFeel laf;
    showMessageBox ("Testar fone", "Mensagem");
    auto* alert = findOnDesktop<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getNumButtons(), 1);
    savePng (alert->createComponentSnapshot (alert->getLocalBounds()), "ui-message-box");
    // Closes the box, so that a later test looking for an alert on the desktop does not find this
    // one.
    ASSERT_TRUE (answerAlert ("OK"));
}

TEST (UiDialogs, AlertIconsSitInsideTheBox)
{
    ScopedLookAndFeel laf;

    for (auto type : { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::QuestionIcon })
    {
        SCOPED_TRACE ((int) type);
        juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (type).withTitle ("Biblioteca").withMessage (utf8 (u8"Uma mensagem curta.")).withButton ("OK"),
                                      [] (int) {}); // JUCE 8 runs an alert without a callback synchronously
        auto* alert = findOnDesktop<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr);
        const auto image = alert->createComponentSnapshot (alert->getLocalBounds());
        savePng (image, "ui-alert-icon-" + juce::String ((int) type));

        // The icon is the only saturated colour of the box: find its pixels.
        const auto background = alert->findColour (juce::AlertWindow::backgroundColourId);
        juce::Rectangle<int> iconPixels;
        bool any = false;

        // Only the top half and the leftmost 100 pixels are searched, which is where the icon is
        // drawn and which keeps the button out of the search.
        for (int y = 0; y < image.getHeight() / 2; ++y)
            for (int x = 0; x < 100 && x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                // Both values must differ from the background. A grey pixel has hue 0 in JUCE,
                // which can be far from the background's hue, so hue alone could take plain text
                // for the icon.
                if (std::abs (c.getSaturation() - background.getSaturation()) > 0.2f && std::abs (c.getHue() - background.getHue()) > 0.05f)
                {
                    iconPixels = any ? iconPixels.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                    any = true;
                }
            }

        ASSERT_TRUE (any) << "no icon drawn";
        EXPECT_GE (iconPixels.getX(), 6) << "the icon is cut by the left edge";
        EXPECT_GE (iconPixels.getY(), 6) << "the icon is cut by the top edge";
        // A minimum width makes sure that a whole icon was found and not a few stray coloured
        // pixels.
        EXPECT_GE (iconPixels.getWidth(), 30);

        // The window is opaque, so the box paints every pixel: drawn over two different
        // colours, the pictures are the same.
        ASSERT_TRUE (alert->isOpaque());
        // Fills a picture with one colour and paints the whole box over it. Where the box paints
        // nothing, or paints half transparent, the colour underneath shows in the result.
        const auto paintedOver = [&] (juce::Colour under)
        {
            juce::Image picture (juce::Image::RGB, alert->getWidth(), alert->getHeight(), false);
            juce::Graphics g (picture);
            g.fillAll (under);
            alert->paintEntireComponent (g, true);
            return picture;
        };
        const auto overRed = paintedOver (juce::Colours::red), overGreen = paintedOver (juce::Colours::lime);
        int unpainted = 0;

        // A pixel the box covers fully is equal in both pictures. One left alone is red in the
        // first and lime in the second, and adds 1 to the count.
        for (int y = 0; y < overRed.getHeight(); ++y)
            for (int x = 0; x < overRed.getWidth(); ++x)
                unpainted += overRed.getPixelAt (x, y) != overGreen.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (unpainted, 0) << "pixels the box leaves as they were";
        // The box must be gone before the next icon type, or the search at the top of the loop
        // could find the old one.
        ASSERT_TRUE (answerAlert ("OK"));
    }
}

TEST (UiDialogs, PromptForText)
{
    ScopedLookAndFeel laf;
    juce::StringArray answers;
    auto onOk = [&] (const juce::String& text)
    { answers.add (text); };

    promptForText ("Novo show", "Nome do show:", "festa junina", onOk);
    auto* alert = findOnDesktop<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    auto* field = alert->getTextEditor ("txt");
    ASSERT_NE (field, nullptr);
    // The starting text is turned to upper case as well, not only what is typed later.
    EXPECT_EQ (field->getText(), "FESTA JUNINA");
    // Wherever the window's focus comes from (here at once, under a window manager when the
    // manager focuses the window later), it goes on to the field. (That the typing then lands
    // there is the program's test under a window manager: these cases share a display, whose
    // focus another test's window may hold.)
    const auto traverser = alert->createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getDefaultComponent (alert), field);
    pumpFor (50); // the window settles (its editor's pending notifications) before the user types
    field->selectAll();
    // The spaces around the name stay visible in the field while typing. They are trimmed only
    // when the answer is handed over, as the check after "OK" shows.
    typeInto (*field, utf8 (u8"  São joão  "));
    EXPECT_EQ (field->getText(), utf8 (u8"  SÃO JOÃO  "));
    savePng (alert->createComponentSnapshot (alert->getLocalBounds()), "ui-prompt");
    ASSERT_TRUE (answerAlert ("OK"));
    pumpUntil ([&]
               { return answers.size() == 1; });
    EXPECT_EQ (answers.joinIntoString ("|"), utf8 (u8"SÃO JOÃO"));

    promptForText ("Novo show", "Nome do show:", {}, onOk);
    alert = findOnDesktop<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    pumpFor (50);
    // A name of spaces alone is empty once trimmed, so "OK" must not call the callback.
    typeInto (*alert->getTextEditor ("txt"), "   ");
    ASSERT_TRUE (answerAlert ("OK"));

    promptForText ("Novo show", "Nome do show:", "outro", onOk);
    ASSERT_TRUE (answerAlert ("Cancelar"));
    pumpFor (30);
    // Still the one answer from the first prompt, so neither the blank name nor "Cancelar" added
    // another. Both are covered by this single check.
    EXPECT_EQ (answers.size(), 1);
}

TEST (UiTextsDialog, LayoutByWeight)
{
    TextsDialog dialog ({ { "A", {}, {}, 1.0f }, { "B", {}, {}, 3.0f } }, nullptr);
    // The dialog takes its default size in the constructor, before any window holds it.
    EXPECT_EQ (dialog.getWidth(), 900);
    EXPECT_EQ (dialog.getHeight(), 680);

    // H = 544: left = 544 - 32 - 40 - 12 = 460, editor space 460 - 60 = 400.
    dialog.setSize (700, 544);
    EXPECT_EQ (dialog.getCaption (0).getBounds(), juce::Rectangle<int> (20, 16, 660, 22));
    EXPECT_EQ (dialog.getEditor (0).getBounds(), juce::Rectangle<int> (20, 38, 660, 100));
    EXPECT_EQ (dialog.getCaption (1).getBounds(), juce::Rectangle<int> (20, 146, 660, 22));
    EXPECT_EQ (dialog.getEditor (1).getBounds(), juce::Rectangle<int> (20, 168, 660, 300));
    EXPECT_EQ (dialog.getSaveButton().getBounds(), juce::Rectangle<int> (520, 488, 160, 40));
    EXPECT_EQ (dialog.getCancelButton().getBounds(), juce::Rectangle<int> (370, 488, 140, 40));

    // The side margins of 20 each already exceed the width of 30, so the sizes must stop at 0.
    dialog.setSize (30, 20); // no room: nothing negative
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_GE (dialog.getEditor (i).getHeight(), 0);
        EXPECT_GE (dialog.getCaption (i).getHeight(), 0);
    }
    EXPECT_EQ (dialog.getSaveButton().getWidth(), 0);
}

TEST (UiTextsDialog, SaveTrimsTrailingWhiteSpaceAndCloses)
{
    ScopedLookAndFeel laf;
    std::vector<juce::StringArray> saved;
    // Each field gives its caption, the hint shown while it is empty, its starting text and its
    // weight in the layout.
    const std::vector<TextsDialog::Field> fields = {
        { utf8 (u8"AVISOS PARA O PÚBLICO"), "Um aviso por linha", "Banheiros no fundo", 1.0f },
        { "AGRADECIMENTOS", "Quem agradecer", {}, 1.0f },
    };

    showTextsDialog (
        "AVISOS E AGRADECIMENTOS", fields, [&] (const juce::StringArray& texts)
        { saved.push_back (texts); },
        900,
        680,
        nullptr);

    auto* window = findOnDesktop<juce::DialogWindow>();
    ASSERT_NE (window, nullptr);
    auto* dialog = dynamic_cast<TextsDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (window->getName(), "AVISOS E AGRADECIMENTOS");
    EXPECT_EQ (dialog->getEditor (0).getText(), "BANHEIROS NO FUNDO");
    EXPECT_TRUE (dialog->getEditor (0).isMultiLine());
    EXPECT_TRUE (dialog->getEditor (0).getReturnKeyStartsNewLine());
    EXPECT_EQ (dialog->getEditor (1).getTextToShowWhenEmpty(), "Quem agradecer");

    dialog->getEditor (1).moveCaretToEnd();
    // Mixes leading spaces, trailing spaces and empty lines. Only the end is trimmed: the two
    // spaces in front are kept in the saved text.
    dialog->getEditor (1).insertTextAtCaret ("  obrigado equipe  \n\n ");
    savePng (dialog->createComponentSnapshot (dialog->getLocalBounds()), "ui-texts-dialog");

    // triggerClick only posts the click, so both the saving and the closing happen while pumpUntil
    // runs the message loop.
    dialog->getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::DialogWindow>() == nullptr; }));
    ASSERT_EQ (saved.size(), 1u);
    // One string per field, in the order the fields were given, with the untouched first one
    // included.
    EXPECT_EQ (saved[0], juce::StringArray ({ "BANHEIROS NO FUNDO", "  OBRIGADO EQUIPE" }));

    showTextsDialog (
        "X", fields, [&] (const juce::StringArray& texts)
        { saved.push_back (texts); },
        900,
        680,
        nullptr);
    // The first window is gone and its pointer with it, so the new one has to be looked up again.
    window = findOnDesktop<juce::DialogWindow>();
    ASSERT_NE (window, nullptr);
    dynamic_cast<TextsDialog*> (window->getContentComponent())->getCancelButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::DialogWindow>() == nullptr; }));

    showTextsDialog (
        "X", fields, [&] (const juce::StringArray& texts)
        { saved.push_back (texts); },
        900,
        680,
        nullptr);
    window = findOnDesktop<juce::DialogWindow>();
    ASSERT_NE (window, nullptr);
    window->userTriedToCloseWindow(); // the window's own close button
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::DialogWindow>() == nullptr; }));
    // The count has not moved since the first dialog, so neither the cancel button nor the
    // window's close button handed over any texts.
    EXPECT_EQ (saved.size(), 1u);
}

} // namespace tra
