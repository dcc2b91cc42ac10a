/*
 * Chooses a display, opens the window on it, then swaps between a remembered windowed rectangle
 * and one covering the whole display. The F11 key, the view's full-screen callback and the
 * constructor go through toggleFullScreen, which keeps the flag, title bar, resizing and bounds in
 * step. Closing, from the view or the title bar, is passed on through onClosed.
 */
#include "trilhora/live/LyricsWindow.h"

#include "trilhora/ui/Palette.h"

namespace tra
{

LyricsWindow::Placement LyricsWindow::choosePlacement (const juce::Array<juce::Displays::Display>& displays)
{
    Placement placement;
    const juce::Displays::Display* main = nullptr;
    const juce::Displays::Display* other = nullptr;

    for (const auto& d : displays)
    {
        if (d.isMain && main == nullptr)
            main = &d;
        else if (! d.isMain && other == nullptr)
            other = &d;
    }

    if (main == nullptr && ! displays.isEmpty())
        main = &displays.getReference (0);

    // A display that is not the main one wins. With an empty list target stays null, and a default
    // area at the origin stands in for it.
    const auto* target = other != nullptr ? other : main;
    auto area = target != nullptr ? target->userArea : juce::Rectangle<int> (0, 0, windowWidth, windowHeight);

    if (area.isEmpty() && target != nullptr)
        area = target->totalArea;

    // A user area of 1920 x 1080 starting at x 1920 has its centre at (2880, 540), so the window
    // opens at (2280, 160).
    placement.windowed = juce::Rectangle<int> (windowWidth, windowHeight).withCentre (area.getCentre());
    placement.fullScreen = other != nullptr;
    placement.displayArea = target != nullptr ? target->totalArea : area;
    return placement;
}

LyricsWindow::LyricsWindow (juce::PropertiesFile* settings) :
    juce::DocumentWindow ("TRILHORA - Letra", Palette::background, juce::DocumentWindow::allButtons, true)
{
    view = new LyricsView (settings);
    setContentOwned (view, false);
    view->onToggleFullScreen = [this]
    { toggleFullScreen(); };
    view->onClose = [this]
    {
        if (onClosed)
            onClosed();
    };
    view->onPanelEdit = [this] (LyricsView::PanelField field, const juce::String& text)
    {
        if (onPanelEdit)
            onPanelEdit (field, text);
    };

    setResizable (true, false);
    setResizeLimits (640, 400, 8000, 5000);

    const auto placement = choosePlacement (juce::Desktop::getInstance().getDisplays().displays);
    windowedBounds = placement.windowed;
    setBounds (placement.windowed);
    setVisible (true);

    // The bounds must already be set here, because toggleFullScreen finds its display from where
    // the window stands.
    if (placement.fullScreen)
        toggleFullScreen();
}

LyricsWindow::~LyricsWindow()
{
    // Deletes the view while the members its callbacks reach through this still exist.
    clearContentComponent();
}

void LyricsWindow::toggleFullScreen()
{
    if (! fullScreen)
    {
        // Saved before the title bar and bounds change; this is the rectangle that leaving full
        // screen restores.
        windowedBounds = getBounds();
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
        const auto area = display != nullptr ? display->totalArea : getScreenBounds();
        fullScreen = true;
        setTitleBarHeight (0);
        setResizable (false, false);
        setBounds (area);
    }
    else
    {
        fullScreen = false;
        setTitleBarHeight (titleBarHeight);
        setResizable (true, false);
        setBounds (windowedBounds);
    }
}

bool LyricsWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::F11Key))
    {
        toggleFullScreen();
        return true;
    }

    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        // Unhandled when windowed, so Escape stays free for other use.
        if (! fullScreen)
            return false;

        toggleFullScreen();
        return true;
    }

    return juce::DocumentWindow::keyPressed (key);
}

void LyricsWindow::closeButtonPressed()
{
    if (onClosed)
        onClosed();
}

} // namespace tra
