/*
 * Shows the library's shows in a list box and hands the selected one's id to the context's
 * playShow when the button is clicked. The class is its own list model and keeps no copy of the
 * shows: row count and row text are read from context.library each time, and a null library counts
 * as no rows. After a change to the shows, refresh() has to run so that the list box asks for the
 * count again.
 */
#include "trilhora/app/ShowBuilderScreen.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/model/Library.h"

namespace tra
{

// The pointer is dereferenced at once, so it must not be null, and the context has to outlive the
// screen.
ShowBuilderScreen::ShowBuilderScreen (AppContext* c) :
    context (*c)
{
    setLabelFont (headingLabel, 22.0f, 1, Palette::text, juce::Justification::centredLeft);
    headingLabel.setText ("MONTAR SHOW", juce::dontSendNotification);
    addAndMakeVisible (headingLabel);

    list.setModel (this);
    list.setRowHeight (34);
    addAndMakeVisible (list);

    playButton.onClick = [this]
    {
        // Without a selection the row is -1; the upper bound guards against a selection left from
        // a longer list.
        const auto row = list.getSelectedRow();

        if (context.library != nullptr && row >= 0 && row < getNumRows() && context.playShow)
            context.playShow (context.library->shows[(size_t) row].id, 0);
    };
    addAndMakeVisible (playButton);
}

ShowBuilderScreen::~ShowBuilderScreen()
{
    // The list box is a member and outlives this body, so it lets go of its model first.
    list.setModel (nullptr);
}

void ShowBuilderScreen::refresh()
{
    list.updateContent();
    repaint();
}

int ShowBuilderScreen::getNumRows()
{
    return context.library != nullptr ? (int) context.library->shows.size() : 0;
}

void ShowBuilderScreen::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows past the end of the list, to fill the box.
    if (row < 0 || row >= getNumRows())
        return;

    const auto& show = context.library->shows[(size_t) row];

    if (selected)
        g.fillAll (Palette::accent.withAlpha (0.35f));

    g.setColour (Palette::text);
    g.setFont (makeFont (15.0f, juce::Font::bold));
    g.drawText (show.name, 12, 0, width / 2, height, juce::Justification::centredLeft, true);
    g.setColour (Palette::textMuted);
    g.setFont (makeFont (14.0f));
    g.drawText (show.date + "  " + show.venue, width / 2, 0, width / 2 - 12, height, juce::Justification::centredLeft, true);
}

void ShowBuilderScreen::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds().reduced (16).toFloat(), Palette::panel, 12.0f);
}

void ShowBuilderScreen::resized()
{
    auto area = getLocalBounds().reduced (32);
    auto top = area.removeFromTop (42);
    playButton.setBounds (top.removeFromRight (150));
    headingLabel.setBounds (top);
    area.removeFromTop (16);
    list.setBounds (area);
}

} // namespace tra
