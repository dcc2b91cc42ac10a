/*
    The stage display of one chord chart: CifraFullScreen is the content (the chart view in one or
    two columns, big buttons, keys, auto-scroll after a delay), CifraWindow the top-level window
    around it (full-screen and window modes, F11, moving to the next display).

    The chart library screen opens one with openChartWindow and deletes the window when its
    onClose runs. Scroll times come from an injectable millisecond clock, so the scrolling can be
    driven tick by tick; window placement is a function of the display list.

    Includes: juce_gui_basics, the chart view. Threads: message thread only.
*/
#pragma once

#include "trilhora/cifras/screens/CifraView.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tra
{

class CifraFullScreen : public juce::Component, private juce::Timer
{
public:
    using Clock = std::function<double()>; // milliseconds

    static constexpr int tickMs = 16;

    CifraFullScreen (const juce::String& title, const juce::String& key, const juce::String& chartText, juce::PropertiesFile* settings);
    ~CifraFullScreen() override;

    std::function<void()> onClose;
    std::function<void()> onOtherScreen;
    std::function<void()> onToggleFullScreen;

    /** Replaces the high-resolution millisecond counter (tests). */
    void setClock (Clock newClock);

    void changeFontSize (float delta);
    void applyColumns();
    void changeSpeed (int delta);
    void setScrolling (bool on);
    void updateScrollControls();
    int delaySeconds() const;
    void close();
    void updateWindowButtons (bool fullScreen, int numDisplays);

    /** One step of the auto-scroll, as the 16 ms timer runs it. */
    void tick() { timerCallback(); }

    bool isScrolling() const noexcept { return scrolling; }
    bool isWaiting() const noexcept { return waiting; }
    bool canScroll() const;
    int getSpeed() const noexcept { return speed; }
    int getColumnMode() const noexcept { return columnMode; }
    CifraView& getView() noexcept { return view; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Label& getHeader() noexcept { return header; }
    juce::TextEditor& getDelayBox() noexcept { return delayBox; }

    juce::TextButton smallerButton { "A-" }, largerButton { "A+" }, columnsButton, otherScreenButton { "Trocar de tela" },
        fullScreenButton { "Janela" }, closeButton { "Fechar (Esc)" }, playButton, slowerButton, fasterButton;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void timerCallback() override;
    void layOutControlRow (juce::Rectangle<int> row);
    void scrollBy (int dy);
    double now() const { return clock(); }

    juce::PropertiesFile* settings = nullptr;
    Clock clock;
    juce::Label header, speedLabel, startInLabel, secondsLabel;
    juce::TextEditor delayBox;
    bool waiting = false;
    double startTime = 0.0;
    CifraView view;
    juce::Viewport viewport;
    int columnMode = 0; // 0 automatic, 1 or 2 fixed
    bool scrolling = false;
    int speed = 3;
    double scrollPos = 0.0;
    double lastTick = 0.0;
    bool controlsOnHeaderRow = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CifraFullScreen)
};

//==============================================================================
/** The bounds of a display as the window placement needs them. */
struct DisplayArea
{
    juce::Rectangle<int> area;
    bool isMain = false;
};

/** The displays of the desktop, in the system's order. */
std::vector<DisplayArea> currentDisplays();

/** 1200 × 800 centred on the first display that is not the main one; on the main one when it is alone. */
juce::Rectangle<int> chartWindowModeBounds (const std::vector<DisplayArea>& displays);

/** Index of the display that holds most of the rectangle (0 when none does). */
int displayIndexOf (const std::vector<DisplayArea>& displays, juce::Rectangle<int> bounds);

class CifraWindow : public juce::DocumentWindow
{
public:
    CifraWindow (const juce::String& title, std::unique_ptr<CifraFullScreen> screen, std::function<void()> onClose);
    ~CifraWindow() override;

    void setFullScreen (bool on);
    void moveToNextDisplay();
    bool isInFullScreenMode() const noexcept { return fullScreen; }

    /** The display list the window places itself on (the desktop's unless a test sets one). */
    void setDisplaysForTesting (std::vector<DisplayArea> displays);

    CifraFullScreen* getScreen() const;

    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void closeButtonPressed() override;

private:
    std::vector<DisplayArea> displays() const;

    std::function<void()> onClose;
    bool fullScreen = false;
    juce::Rectangle<int> windowBounds;
    std::vector<DisplayArea> testDisplays;
    bool useTestDisplays = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CifraWindow)
};

/** Builds the full-screen chart and its window (shown full screen). The caller owns the window;
    onClose (also the window's close button, "Fechar (Esc)" and Escape) must delete it. */
std::unique_ptr<CifraWindow> openChartWindow (const juce::String& title, const juce::String& key, const juce::String& chartText, juce::PropertiesFile* settings, std::function<void()> onClose);

} // namespace tra
