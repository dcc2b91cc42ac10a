/*
 * Shows the library's charts in a list and edits one of them as a working copy, editedChart, kept
 * apart from the library. Typing flows from the two editors through editorsChanged into that copy
 * and sets unsavedEdits. saveChart puts the copy into the library and writes the file, while
 * openChart replaces the copy and refills the editors. The library pointer may be null, in which
 * case the list is empty and edits cannot be stored.
 */
#include "trilhora/app/CifrasScreen.h"

#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"

namespace tra
{

// The context is dereferenced at once and kept by reference, so it must not be null and must
// outlive the screen.
CifrasScreen::CifrasScreen (AppContext* c) :
    context (*c)
{
    setLabelFont (headingLabel, 22.0f, 1, Palette::text, juce::Justification::centredLeft);
    headingLabel.setText ("CIFRAS", juce::dontSendNotification);
    setLabelFont (nameCaption, 13.0f, 1, Palette::textMuted, juce::Justification::bottomLeft);
    nameCaption.setText (juce::String::fromUTF8 (u8"NOME DA MÚSICA"), juce::dontSendNotification);

    nameEditor.onTextChange = [this]
    { editorsChanged(); };
    textEditor.setMultiLine (true, false);
    textEditor.setReturnKeyStartsNewLine (true);
    textEditor.setFont (makeFont (juce::Font::getDefaultMonospacedFontName(), 15.0f));
    textEditor.onTextChange = [this]
    { editorsChanged(); };

    newButton.onClick = [this]
    { openChart ({}); };
    saveButton.onClick = [this]
    { saveChart(); };
    saveButton.setColour (juce::TextButton::buttonColourId, Palette::accent);

    list.setModel (this);
    list.setRowHeight (30);

    for (auto* comp : std::initializer_list<juce::Component*> { &headingLabel, &nameCaption, &nameEditor, &textEditor, &newButton, &saveButton, &list })
        addAndMakeVisible (comp);

    // The blank first chart needs an id of its own, because saveChart decides by id whether to
    // replace or append.
    editedChart.id = createUniqueId();
}

CifrasScreen::~CifrasScreen()
{
    // The list points to this screen as its model. Clearing that first keeps the list from calling
    // into a screen that is being destroyed.
    list.setModel (nullptr);
}

void CifrasScreen::refresh()
{
    list.updateContent();
    repaint();
}

void CifrasScreen::fillEditors()
{
    // If a change callback ran after the first setText, editorsChanged would copy the previous
    // chart's text into the new one and mark it as edited. The flag blocks that and is restored
    // when the function returns.
    const juce::ScopedValueSetter<bool> guard (filling, true);
    nameEditor.setText (editedChart.title, juce::dontSendNotification);
    textEditor.setText (editedChart.text, juce::dontSendNotification);
    editedTitle = editedChart.title;
}

void CifrasScreen::editorsChanged()
{
    if (filling)
        return;

    // Only the stored title is trimmed; the field keeps what the user typed, so the caret is not
    // disturbed.
    editedChart.title = nameEditor.getText().trim();
    editedChart.text = textEditor.getText();
    editedTitle = editedChart.title;
    unsavedEdits = true;
}

void CifrasScreen::openChart (const juce::String& cifraId)
{
    // The lookup must come before editedChart is overwritten: discardChanges passes editedChart.id
    // by reference, and the assignment below would change cifraId too.
    auto* stored = context.library != nullptr ? context.library->findCifra (cifraId) : nullptr;
    isNewChart = stored == nullptr;

    if (stored != nullptr)
    {
        editedChart = *stored;
    }
    else
    {
        editedChart = {};
        editedChart.id = createUniqueId();
    }

    unsavedEdits = false;
    fillEditors();
}

bool CifrasScreen::saveChart()
{
    if (! unsavedEdits)
        return true;

    if (editedChart.title.trim().isEmpty())
    {
        showMessageBox ("Cifras", juce::String::fromUTF8 (u8"Dê um nome para a cifra (NOME DA MÚSICA) antes de salvar."));
        if (nameEditor.isShowing())
            nameEditor.grabKeyboardFocus();
        return false;
    }

    if (context.library == nullptr)
        return false;

    // Title and time are changed on a copy, so a failed save leaves editedChart as the user typed
    // it.
    auto chart = editedChart;
    chart.title = toUpperPortuguese (chart.title.trim());
    chart.updated = juce::Time::currentTimeMillis();

    auto& cifras = context.library->cifras;
    // The whole list is kept so that a failed write can undo either a replacement or an append.
    const auto before = cifras;
    auto existing = std::find_if (cifras.begin(), cifras.end(), [&chart] (const Cifra& x)
                                  { return x.id == chart.id; });

    if (existing != cifras.end())
        *existing = chart;
    else
        cifras.push_back (chart);

    if (! context.library->save())
    {
        cifras = before;
        showMessageBox ("Cifras", juce::String::fromUTF8 (u8"Não foi possível salvar a cifra (biblioteca: ") + context.library->file.getFullPathName() + ").");
        return false;
    }

    editedChart = chart;
    isNewChart = false;
    unsavedEdits = false;
    // The title was trimmed and put in upper case, so the name field is refilled to show what was
    // stored.
    fillEditors();
    refresh();
    return true;
}

void CifrasScreen::discardChanges()
{
    // A new chart has no stored version to go back to, so it starts again empty with a fresh id.
    if (isNewChart)
        openChart ({});
    else
        openChart (editedChart.id);

    refresh();
}

int CifrasScreen::getNumRows()
{
    return context.library != nullptr ? (int) context.library->cifras.size() : 0;
}

void CifrasScreen::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box can ask for rows past the end of the model. This check also covers a null
    // library, since the row count is then 0.
    if (row < 0 || row >= getNumRows())
        return;

    if (selected)
        g.fillAll (Palette::accent.withAlpha (0.35f));

    g.setColour (Palette::text);
    g.setFont (makeFont (14.0f, juce::Font::bold));
    g.drawText (context.library->cifras[(size_t) row].title, 10, 0, width - 20, height, juce::Justification::centredLeft, true);
}

void CifrasScreen::selectedRowsChanged (int row)
{
    // With unsaved edits, a newly selected row is highlighted but not opened, so the typed text is
    // not lost.
    if (row >= 0 && row < getNumRows() && ! unsavedEdits)
        openChart (context.library->cifras[(size_t) row].id);
}

void CifrasScreen::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds().reduced (16).toFloat(), Palette::panel, 12.0f);
}

void CifrasScreen::resized()
{
    // The painted panel is inset by 16, so 32 leaves a 16 px margin inside it. Each removeFrom
    // call shrinks the remaining area, so the order of the calls sets the layout.
    auto area = getLocalBounds().reduced (32);
    auto top = area.removeFromTop (42);
    saveButton.setBounds (top.removeFromRight (130));
    top.removeFromRight (8);
    newButton.setBounds (top.removeFromRight (150));
    headingLabel.setBounds (top);
    area.removeFromTop (16);
    list.setBounds (area.removeFromLeft (320));
    area.removeFromLeft (16);
    nameCaption.setBounds (area.removeFromTop (22));
    nameEditor.setBounds (area.removeFromTop (36));
    area.removeFromTop (12);
    textEditor.setBounds (area);
}

} // namespace tra
