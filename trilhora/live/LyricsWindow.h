/*
    The top-level window that carries the lyrics view to the band's monitor: on a second display
    when there is one (full screen there at once), else windowed on the main display. F11 and the
    view's "Tela cheia" switch full screen; Escape leaves it. The window never deletes itself: its
    owner deletes it after onClosed.

    Includes: the lyrics view. Threads: message thread only.
*/
#pragma once

#include "trilhora/live/LyricsView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tra
{

class LyricsWindow : public juce::DocumentWindow
{
public:
    explicit LyricsWindow (juce::PropertiesFile* settings);
    ~LyricsWindow() override;

    std::function<void()> onClosed;
    std::function<void (LyricsView::PanelField, const juce::String&)> onPanelEdit;

    void toggleFullScreen();
    bool isFullScreenMode() const noexcept { return fullScreen; }
    juce::Rectangle<int> getWindowedBounds() const noexcept { return windowedBounds; }

    LyricsView& getView() noexcept { return *view; }

    bool keyPressed (const juce::KeyPress&) override;
    void closeButtonPressed() override;

    /** Where the window opens for a list of displays: windowed bounds, full screen or not, and
        the display the window goes to. */
    struct Placement
    {
        juce::Rectangle<int> windowed;
        bool fullScreen = false;
        juce::Rectangle<int> displayArea;
    };

    static Placement choosePlacement (const juce::Array<juce::Displays::Display>& displays);

    static constexpr int windowWidth = 1200;
    static constexpr int windowHeight = 760;
    static constexpr int titleBarHeight = 30;

private:
    LyricsView* view = nullptr; // owned as the window's content
    juce::Rectangle<int> windowedBounds;
    bool fullScreen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LyricsWindow)
};

} // namespace tra
