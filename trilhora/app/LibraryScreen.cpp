/*
 * Shows the library's songs in a list box and turns clicks into requests that leave through the
 * callbacks of the AppContext. Nothing is copied: a row number is an index into
 * context.library->songs, so refresh must run after that vector changes. A button turns the
 * selected row into a song id through getSelectedSongId, while a double click takes its row
 * directly. A missing library counts as an empty one.
 */
#include "trilhora/app/LibraryScreen.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/model/Library.h"

namespace tra
{

LibraryScreen::LibraryScreen (AppContext* c) :
    context (*c)
{
    setLabelFont (headingLabel, 22.0f, 1, Palette::text, juce::Justification::centredLeft);
    headingLabel.setText ("MEUS VS'S", juce::dontSendNotification);
    setLabelFont (emptyLabel, 16.0f, 0, Palette::textMuted, juce::Justification::centred);
    emptyLabel.setText (juce::String::fromUTF8 (u8"Nenhum VS na biblioteca ainda. Clique em \"Novo VS\" para criar o primeiro."),
                        juce::dontSendNotification);
    addAndMakeVisible (headingLabel);

    // The screen is its own list model, so the list box calls back into getNumRows and
    // paintListBoxItem.
    list.setModel (this);
    list.setRowHeight (34);
    addAndMakeVisible (list);
    // Added hidden; refresh shows it once it has counted zero rows.
    addChildComponent (emptyLabel);

    // The callback is tested at click time, so it may be filled in after this screen is built. The
    // empty id stands for a new song.
    newButton.onClick = [this]
    { if (context.editSong) context.editSong ({}); };
    editButton.onClick = [this]
    {
        const auto id = getSelectedSongId();
        if (id.isNotEmpty() && context.editSong)
            context.editSong (id);
    };
    playButton.onClick = [this]
    {
        const auto id = getSelectedSongId();
        if (id.isNotEmpty() && context.playSong)
            context.playSong (id);
    };

    for (auto* b : { &newButton, &editButton, &playButton })
        addAndMakeVisible (*b);

    newButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
}

LibraryScreen::~LibraryScreen()
{
    // The list is a member and is still alive while this body runs, so it must let go of the model
    // before the model goes away.
    list.setModel (nullptr);
}

void LibraryScreen::refresh()
{
    list.updateContent();
    emptyLabel.setVisible (getNumRows() == 0);
    repaint();
}

juce::String LibraryScreen::getSelectedSongId() const
{
    const auto row = list.getSelectedRow();

    // The selected row can point past the end when songs were removed since the last
    // updateContent; that reads as no selection.
    if (context.library == nullptr || row < 0 || row >= (int) context.library->songs.size())
        return {};

    return context.library->songs[(size_t) row].id;
}

int LibraryScreen::getNumRows()
{
    return context.library != nullptr ? (int) context.library->songs.size() : 0;
}

void LibraryScreen::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // This also covers a missing library, because getNumRows is 0 then and no row passes.
    if (row < 0 || row >= getNumRows())
        return;

    const auto& song = context.library->songs[(size_t) row];

    if (selected)
        g.fillAll (Palette::accent.withAlpha (0.35f));

    g.setColour (Palette::text);
    g.setFont (makeFont (15.0f, juce::Font::bold));
    g.drawText (song.title, 12, 0, width / 2, height, juce::Justification::centredLeft, true);
    g.setColour (Palette::textMuted);
    g.setFont (makeFont (14.0f));
    // The artist column ends 12 pixels before the right edge: at width 600 it runs from 300 to
    // 588.
    g.drawText (song.artist, width / 2, 0, width / 2 - 12, height, juce::Justification::centredLeft, true);
}

void LibraryScreen::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (context.library != nullptr && row >= 0 && row < getNumRows() && context.editSong)
        context.editSong (context.library->songs[(size_t) row].id);
}

void LibraryScreen::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds().reduced (16).toFloat(), Palette::panel, 12.0f);
}

void LibraryScreen::resized()
{
    // 32 pixels leave a 16 pixel border inside the panel, which paint draws 16 pixels in. The
    // buttons are cut from the right, so the heading gets what remains.
    auto area = getLocalBounds().reduced (32);
    auto top = area.removeFromTop (42);
    playButton.setBounds (top.removeFromRight (170));
    top.removeFromRight (8);
    editButton.setBounds (top.removeFromRight (110));
    top.removeFromRight (8);
    newButton.setBounds (top.removeFromRight (130));
    headingLabel.setBounds (top);
    area.removeFromTop (16);
    list.setBounds (area);
    emptyLabel.setBounds (area);
}

} // namespace tra
