/*
 * Builds a caption and an editor for each field, lays them out above a button row and reports the
 * edited texts through a callback. The fields, captions and editors vectors run in parallel, and
 * the same index links a field to its two components and to its entry in the saved list. Both
 * buttons lead to finish, which calls the callback only when saving and then closes the enclosing
 * dialog window. showTextsDialog wraps the component in such a window and returns without waiting
 * for an answer.
 */
#include "trilhora/ui/TextsDialog.h"

#include "trilhora/model/Helpers.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/ui/UpperCaseFilter.h"

namespace tra
{

TextsDialog::TextsDialog (std::vector<Field> fieldList, SaveCallback saveCallback) :
    fields (std::move (fieldList)),
    onSave (std::move (saveCallback))
{
    // Iterates the member, because the constructor's parameter has already been moved from.
    for (const auto& field : fields)
    {
        auto caption = std::make_unique<juce::Label> (juce::String(), field.label);
        setLabelFont (*caption, 12.0f, juce::Font::bold, Palette::textMuted, juce::Justification::centredLeft);
        addAndMakeVisible (*caption);
        captions.push_back (std::move (caption));

        auto editor = std::make_unique<juce::TextEditor>();
        editor->setMultiLine (true, true);
        editor->setReturnKeyStartsNewLine (true);
        editor->setScrollbarsShown (true);
        editor->setFont (makeFont (16.0f));
        editor->setIndents (10, 8);
        editor->setTextToShowWhenEmpty (field.hint, Palette::textMuted);
        // The editor owns the filter, as the true says. The filter acts on typed and pasted text
        // but not on setText, so the initial text is converted separately below.
        editor->setInputFilter (new UpperCaseFilter (0), true);
        editor->setText (toUpperPortuguese (field.text), false);
        addAndMakeVisible (*editor);
        editors.push_back (std::move (editor));
    }

    saveButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    saveButton.onClick = [this]
    { finish (true); };
    cancelButton.onClick = [this]
    { finish (false); };
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);

    // Must come last: setSize triggers resized(), which indexes captions and editors by field.
    setSize (defaultWidth, defaultHeight);
}

TextsDialog::~TextsDialog() = default;

void TextsDialog::finish (bool save)
{
    if (save && onSave)
    {
        juce::StringArray texts;

        for (auto& editor : editors)
            texts.add (editor->getText().trimEnd());

        // Runs before the window is told to close, while the editors still exist. Texts arrive in
        // field order, empty ones included.
        onSave (texts);
    }

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void TextsDialog::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

void TextsDialog::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto w = W > 40 ? W - 40 : 0;
    const auto h = H > 32 ? H - 32 : 0;
    const auto x = 20;

    // The button row sits at the bottom. At the default height of 680, h is 648, b 40 and buttonY
    // 624. In a narrow window the save button takes its width first and cancel gets the remainder.
    const auto b = juce::jmin (h, 40);
    const auto buttonY = (H > 32 ? H - 16 : 16) - b;
    const auto saveW = juce::jmin (w, 160);
    saveButton.setBounds (x + w - saveW, buttonY, saveW, b);

    const auto roomLeft = w - saveW;
    const auto gap = juce::jmin (10, roomLeft);
    const auto cancelW = juce::jmin (roomLeft - gap, 140);
    cancelButton.setBounds (x + w - saveW - gap - cancelW, buttonY, cancelW, b);

    auto left = h - b - juce::jmin (12, h - b);
    const auto count = (int) fields.size();
    // Each field reserves 30 pixels, 22 for its caption and 8 for the gap below. With two fields
    // at the default height, left is 596 and editorSpace 536.
    const auto editorSpace = juce::jmax (60, left - 30 * count);

    float weightSum = 0.0f;

    for (const auto& field : fields)
        weightSum += field.weight;

    auto y = 16;

    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto captionH = juce::jmax (0, juce::jmin (left, 22));
        captions[i]->setBounds (x, y, w, captionH);
        y += captionH;
        left -= captionH;

        // Weights divide the editor space: two equal weights give 268 each. A weight sum of 0
        // gives editors no height. Capping by left keeps the stack above the buttons even when the
        // minimum of 60 exceeds the real space.
        const auto share = weightSum > 0.0f ? (int) ((float) editorSpace * fields[i].weight / weightSum) : 0;
        const auto editorH = juce::jmax (0, juce::jmin (left, share));
        editors[i]->setBounds (x, y, w, editorH);
        y += editorH;
        left -= editorH;

        const auto gapH = juce::jmax (0, juce::jmin (8, left));
        y += gapH;
        left -= gapH;
    }
}

void showTextsDialog (const juce::String& title, std::vector<TextsDialog::Field> fields, TextsDialog::SaveCallback onSave, int width, int height, juce::Component* parent)
{
    auto dialog = std::make_unique<TextsDialog> (std::move (fields), std::move (onSave));

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = Palette::background;
    // The launch options take ownership of the released component.
    options.content.setOwned (dialog.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;

    auto* window = options.launchAsync();

    if (window == nullptr)
        return;

    window->setResizeLimits (600, 420, 2400, 1600);

    // The window is placed on the desktop, so the parent's screen coordinates are needed, and they
    // are meaningful only while it is showing.
    if (parent != nullptr && parent->isShowing())
    {
        window->setAlwaysOnTop (true);
        window->setBounds (juce::Rectangle<int> (width, height).withCentre (parent->getScreenBounds().getCentre()));
        window->toFront (true);
    }
    else
    {
        window->centreWithSize (width, height);
    }
}

} // namespace tra
