/*
 * Shows a chord chart large on a stage display, scrolls it by timer and places the window that
 * carries it. The chart view sits in a viewport, and a change of size, font or column mode ends in
 * applyColumns(), which sizes the view; whether it is then taller than the viewport decides if
 * scrolling is possible. Keys and buttons lead to the same few methods, and updateScrollControls()
 * brings the controls in line with the scroll state. The window owns the screen, answers its
 * callbacks for full screen and next display, and tells it back which buttons to show. Both
 * classes end through a callback that may delete them, so neither touches its members afterwards.
 */
#include "trilhora/cifras/screens/CifraFullScreen.h"

#include "trilhora/model/Helpers.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/ui/TraLookAndFeel.h"

#include <cmath>

namespace tra
{

namespace
{
const juce::Colour buttonColour { 0xff262c3b };
const juce::Colour screenBackground { 0xff0c0e13 };

constexpr int headerRoomForControls = 862; // the header row holds the scroll controls from this width on

// Tests the three keys one by one instead of comparing the whole modifier set, because that set
// also carries mouse-button flags; a key pressed while a mouse button is held still counts as
// plain.
bool noModifiers (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}
} // namespace

// The settings pointer is not owned and may be null: the defaults then apply and nothing is saved.
// When given, it must outlive the screen, since font, speed and delay changes write to it later.
CifraFullScreen::CifraFullScreen (const juce::String& title, const juce::String& key, const juce::String& chartText, juce::PropertiesFile* settingsStore) :
    settings (settingsStore), clock ([]
                                     { return juce::Time::getMillisecondCounterHiRes(); })
{
    setLabelFont (header, 24.0f, juce::Font::bold, Palette::text, juce::Justification::centredLeft);
    auto heading = toUpperPortuguese (title);

    if (key.isNotEmpty())
        heading << utf8 (u8"    ·    TOM ") << key;

    header.setText (heading, juce::dontSendNotification);
    addAndMakeVisible (header);

    view.setChart (chartText);
    view.setFontSize ((float) (settings != nullptr ? settings->getDoubleValue (settingsKeys::cifraFullFontSize, 26.0) : 26.0));
    // The view is a member, so the viewport must not delete it, hence false.
    viewport.setViewedComponent (&view, false);
    viewport.setScrollBarsShown (true, false, true, false);
    // The viewport would otherwise take the arrow and page keys for itself; without focus it
    // leaves them to keyPressed().
    viewport.setWantsKeyboardFocus (false);
    addAndMakeVisible (viewport);

    smallerButton.setTooltip ("Letra menor");
    largerButton.setTooltip ("Letra maior");
    columnsButton.setTooltip (utf8 (u8"Troca entre automático, 1 coluna e 2 colunas"));
    otherScreenButton.setTooltip ("Passa a cifra para o outro monitor / TV");
    playButton.setTooltip (utf8 (u8"Liga / pausa a rolagem automática (Enter)"));
    slowerButton.setButtonText (utf8 (u8"−"));
    slowerButton.setTooltip (utf8 (u8"Rolagem mais lenta (seta para baixo com Shift)"));
    fasterButton.setButtonText ("+");
    fasterButton.setTooltip (utf8 (u8"Rolagem mais rápida (seta para cima com Shift)"));

    smallerButton.onClick = [this]
    { changeFontSize (-2.0f); };
    largerButton.onClick = [this]
    { changeFontSize (2.0f); };
    columnsButton.onClick = [this]
    {
        // Cycles 0 (automatic), 1, 2 and back to 0.
        columnMode = (columnMode + 1) % 3;
        applyColumns();
    };
    otherScreenButton.onClick = [this]
    { if (onOtherScreen) onOtherScreen(); };
    fullScreenButton.onClick = [this]
    { if (onToggleFullScreen) onToggleFullScreen(); };
    closeButton.onClick = [this]
    { close(); };
    playButton.onClick = [this]
    { setScrolling (! scrolling); };
    slowerButton.onClick = [this]
    { changeSpeed (-1); };
    fasterButton.onClick = [this]
    { changeSpeed (1); };

    for (auto* b : { &smallerButton, &largerButton, &columnsButton, &otherScreenButton, &fullScreenButton, &closeButton, &playButton, &slowerButton, &fasterButton })
    {
        b->setColour (juce::TextButton::buttonColourId, buttonColour);
        // A clicked button must not take the focus, or Enter and the space bar would press it
        // again instead of reaching keyPressed().
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (b);
    }

    // Has to follow the loop above, which gives every button the common colour.
    closeButton.setColour (juce::TextButton::buttonColourId, Palette::red.withAlpha ((juce::uint8) 140));
    otherScreenButton.setVisible (false);
    // Runs resized() while the component is still 0 × 0, so the layout code must cope with an
    // empty area. The window corrects both values once it knows its displays.
    updateWindowButtons (true, 1);

    // A stored value outside the range is pulled in, for example 25 becomes 10;
    // updateScrollControls() relies on 1 to 10 to disable the buttons at the ends.
    speed = juce::jlimit (1, 10, settings != nullptr ? settings->getIntValue (settingsKeys::cifraScrollSpeed, 3) : 3);

    setLabelFont (speedLabel, 15.0f, juce::Font::bold, Palette::text, juce::Justification::centred);
    setLabelFont (startInLabel, 14.0f, juce::Font::plain, Palette::textMuted, juce::Justification::centredRight);
    setLabelFont (secondsLabel, 14.0f, juce::Font::plain, Palette::textMuted, juce::Justification::centredLeft);
    speedLabel.setTooltip (utf8 (u8"Velocidade da rolagem (1 = mais lenta, 10 = mais rápida)"));
    startInLabel.setText ("Iniciar em", juce::dontSendNotification);
    secondsLabel.setText ("s", juce::dontSendNotification);

    delayBox.setFont (makeFont (16.0f, juce::Font::bold));
    delayBox.setJustification (juce::Justification::centred);
    // Two digits at most, which matches the upper limit of 99 in delaySeconds().
    delayBox.setInputRestrictions (2, "0123456789");
    delayBox.setTooltip (utf8 (u8"Segundos de espera antes de a letra começar a rolar (0 = começa na hora)"));
    delayBox.setText (juce::String (juce::jlimit (0, 99, settings != nullptr ? settings->getIntValue (settingsKeys::cifraScrollDelay, 10) : 10)),
                      juce::dontSendNotification);
    // Set after the initial text, which is also put in without notification, so opening the screen
    // does not write the setting. An emptied box is stored as 0.
    delayBox.onTextChange = [this]
    {
        if (settings != nullptr)
            settings->setValue (settingsKeys::cifraScrollDelay, delaySeconds());
    };
    // Enter and Escape typed in the box only hand the focus back to the screen; the next press
    // then toggles the scrolling or closes.
    delayBox.onReturnKey = [this]
    { grabKeyboardFocus(); };
    delayBox.onEscapeKey = [this]
    { grabKeyboardFocus(); };

    for (auto* c : std::initializer_list<juce::Component*> { &speedLabel, &startInLabel, &secondsLabel, &delayBox })
        addAndMakeVisible (c);

    updateScrollControls();
    setWantsKeyboardFocus (true);
    // Comes last because it triggers the full layout, which needs the chart, the font size and the
    // controls in place.
    setSize (1280, 800);
}

CifraFullScreen::~CifraFullScreen()
{
    stopTimer();
}

void CifraFullScreen::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

void CifraFullScreen::paint (juce::Graphics& g)
{
    g.fillAll (screenBackground);
}

// Lays the top row out from right to left, each control cutting its slot from what is left; the
// heading gets the rest. In a narrow window the later controls shrink down to zero width.
void CifraFullScreen::resized()
{
    auto bounds = getLocalBounds();
    // Can go negative in a very low window (height 0 gives -28), which is why the heights below
    // are clamped to 0.
    const int rowHeight = juce::jmin (44, getHeight() - 28);
    auto row = juce::Rectangle<int> (24, 16, juce::jmax (0, getWidth() - 48), juce::jmax (0, rowHeight));

    auto place = [&row, rowHeight] (juce::Component& c, int width)
    {
        auto slot = row.removeFromRight (juce::jmin (width, row.getWidth()));
        c.setBounds (slot.withHeight (juce::jmax (0, rowHeight - 4)));
    };
    auto gap = [&row] (int width)
    { row.removeFromRight (juce::jmin (width, row.getWidth())); };

    place (closeButton, 150);
    gap (16);
    place (fullScreenButton, 110);
    gap (10);

    if (otherScreenButton.isVisible())
    {
        place (otherScreenButton, 140);
        gap (10);
    }

    place (columnsButton, 170);
    gap (10);
    place (largerButton, 48);
    gap (6);
    place (smallerButton, 48);
    gap (16);

    // At 1280 wide with the other-screen button hidden, 1232 - 584 = 648 pixels remain, so the
    // scroll controls need a row of their own. At 1920 with that button shown, 1138 remain: the
    // controls take 542 and the heading keeps 596.
    controlsOnHeaderRow = row.getWidth() >= headerRoomForControls;

    if (controlsOnHeaderRow)
        layOutControlRow (row.removeFromRight (542));

    header.setBounds (row);

    const int top = 16 + rowHeight + juce::jmin (10, juce::jmax (0, getHeight() - 16 - rowHeight));
    auto viewArea = juce::Rectangle<int> (24, top, juce::jmax (0, bounds.getWidth() - 48), juce::jmax (0, bounds.getHeight() - 14 - top));
    viewport.setBounds (viewArea);
    applyColumns();

    // The second row is spent only on a chart that overflows the full area, as the controls are
    // hidden otherwise. It costs 52 pixels: at a height of 800 the viewport goes from 716 to 664,
    // so the columns have to be worked out again for the smaller height.
    if (! controlsOnHeaderRow && view.getHeight() > viewport.getHeight() + 2)
    {
        auto controls = viewArea.removeFromTop (juce::jmin (44, viewArea.getHeight()));
        layOutControlRow (controls);
        viewArea.removeFromTop (juce::jmin (8, viewArea.getHeight()));
        viewport.setBounds (viewArea);
        applyColumns();
    }
}

// The widths and gaps add up to the 542 pixels that resized() cuts from the header row; change
// both together.
void CifraFullScreen::layOutControlRow (juce::Rectangle<int> area)
{
    auto take = [&area] (int width)
    { return area.removeFromRight (juce::jmin (width, area.getWidth())); };

    fasterButton.setBounds (take (40).withTrimmedTop (2).withTrimmedBottom (2));
    speedLabel.setBounds (take (64));
    slowerButton.setBounds (take (40).withTrimmedTop (2).withTrimmedBottom (2));
    take (6);
    playButton.setBounds (take (230).reduced (0, 2));
    take (12);
    secondsLabel.setBounds (take (18));
    delayBox.setBounds (take (46).withTrimmedTop (5).withTrimmedBottom (5));
    take (6);
    startInLabel.setBounds (take (80));
}

void CifraFullScreen::changeFontSize (float delta)
{
    view.setFontSize (view.getFontSize() + delta);

    // Reads the size back from the view, so the size really in use is stored and not the requested
    // sum.
    if (settings != nullptr)
        settings->setValue (settingsKeys::cifraFullFontSize, (double) view.getFontSize());

    applyColumns();
}

void CifraFullScreen::applyColumns()
{
    int count = columnMode;

    if (columnMode == 0)
    {
        // Automatic mode measures the chart as one column first. It stays at one if that fits the
        // height or if two columns would not fit the width; the 14 pixels are kept free for the
        // vertical scroll bar.
        view.setColumns (1);
        const bool fitsHeight = viewport.getHeight() >= view.singleColumnHeight();
        const bool tooNarrow = viewport.getWidth() - 14 < 2 * view.columnWidth();
        count = fitsHeight || tooNarrow ? 1 : 2;
    }

    view.setColumns (count);
    view.setVisibleHeight (viewport.getHeight());
    columnsButton.setButtonText (columnMode == 0 ? "Colunas: auto (" + juce::String (count) + ")"
                                                 : "Colunas: " + juce::String (columnMode));

    const auto content = view.contentSize();
    // The view is made at least as tall as the viewport, so a short chart gives equal heights and
    // canScroll() is false. Its position is kept, so a font change does not jump to the top.
    view.setBounds (view.getX(), view.getY(), juce::jmax (content.x, viewport.getWidth() - 14), juce::jmax (content.y, viewport.getHeight()));
    updateScrollControls();
}

void CifraFullScreen::changeSpeed (int delta)
{
    speed = juce::jlimit (1, 10, speed + delta);

    if (settings != nullptr)
        settings->setValue (settingsKeys::cifraScrollSpeed, speed);

    updateScrollControls();
}

int CifraFullScreen::delaySeconds() const
{
    // An empty box gives 0, which means scrolling starts at once.
    return juce::jlimit (0, 99, delayBox.getText().initialSectionContainingOnly ("0123456789").getIntValue());
}

bool CifraFullScreen::canScroll() const
{
    // Two pixels of overflow are tolerated: with a viewport of 716 a view of 718 does not scroll,
    // one of 719 does.
    return view.getHeight() > viewport.getHeight() + 2;
}

// Waiting is a sub-state of scrolling: both flags are set during the countdown, so the same toggle
// (Enter or the button) cancels it. Asking to start on a chart that cannot scroll ends in the stop
// branch.
void CifraFullScreen::setScrolling (bool on)
{
    if (on && canScroll())
    {
        scrolling = true;
        waiting = false;

        // Starting at the end, within one pixel, rewinds to the top; otherwise the first tick
        // would stop again.
        if (viewport.getViewPositionY() >= view.getHeight() - viewport.getHeight() - 1)
            viewport.setViewPosition (viewport.getViewPositionX(), 0);

        scrollPos = viewport.getViewPositionY();
        lastTick = now();

        // The delay applies only from the top, so resuming after a pause in the middle goes on at
        // once. With a delay of 10 the start lies 10000 ms after now.
        if (scrollPos <= 0.0 && delaySeconds() > 0)
        {
            waiting = true;
            startTime = lastTick + 1000.0 * delaySeconds();
        }

        startTimer (tickMs);
    }
    else
    {
        scrolling = false;
        waiting = false;
        stopTimer();
    }

    updateScrollControls();
}

void CifraFullScreen::timerCallback()
{
    const double t = now();

    if (waiting)
    {
        if (t >= startTime)
        {
            // Restarts the time base, so the seconds spent waiting do not count as scroll time in
            // the next tick.
            lastTick = t;
            waiting = false;
        }

        updateScrollControls();
        return;
    }

    if (! scrolling)
        return;

    // Movement follows the elapsed time, not the number of ticks. The cap of 0.25 s keeps the text
    // from leaping after the message thread was held up.
    const double dt = juce::jlimit (0.0, 0.25, (t - lastTick) / 1000.0);
    lastTick = t;

    // The viewport holds whole pixels while scrollPos keeps the fraction, so a difference of up to
    // one pixel is not taken as a move by the user.
    if (std::abs (viewport.getViewPositionY() - std::round (scrollPos)) > 1.0)
        scrollPos = viewport.getViewPositionY(); // the user scrolled meanwhile

    const double limit = juce::jmax (0, view.getHeight() - viewport.getHeight());
    // Speed 1 gives 8 pixels per second, 3 gives 16 and 10 gives 44. At speed 3 a 16 ms tick adds
    // only about 0.26 pixel, which would be lost if the position were kept as an integer.
    scrollPos = juce::jmin (limit, scrollPos + (4.0 * speed + 4.0) * dt);
    viewport.setViewPosition (viewport.getViewPositionX(), (int) std::round (scrollPos));

    if (scrollPos >= limit)
    {
        scrolling = false;
        waiting = false;
        stopTimer();
        updateScrollControls();
    }
}

void CifraFullScreen::updateScrollControls()
{
    const bool scrollable = canScroll();

    // A larger window or smaller font can make the whole chart fit while it scrolls; the timer is
    // stopped here because the button that would pause it is about to be hidden.
    if (! scrollable && scrolling)
    {
        scrolling = false;
        waiting = false;
        stopTimer();
    }

    for (auto* c : std::initializer_list<juce::Component*> { &playButton, &slowerButton, &fasterButton, &speedLabel, &startInLabel, &delayBox, &secondsLabel })
        c->setVisible (scrollable);

    if (waiting)
    {
        // Rounds up, so 9.2 seconds left shows 10, and never shows 0 while still waiting.
        const int remaining = juce::jmax (1, (int) std::ceil ((startTime - now()) / 1000.0));
        playButton.setButtonText (utf8 (u8"Começa em ") + juce::String (remaining) + " s  (cancelar)");
        playButton.setColour (juce::TextButton::buttonColourId, Palette::accent.withAlpha ((juce::uint8) 178));
    }
    else if (scrolling)
    {
        playButton.setButtonText ("||  Pausar rolagem");
        playButton.setColour (juce::TextButton::buttonColourId, Palette::green.withAlpha ((juce::uint8) 178));
    }
    else
    {
        playButton.setButtonText (utf8 (u8"▶  Rolar letra"));
        playButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    }

    speedLabel.setText ("Vel. " + juce::String (speed), juce::dontSendNotification);
    slowerButton.setEnabled (speed > 1);
    fasterButton.setEnabled (speed < 10);
}

void CifraFullScreen::close()
{
    auto callback = onClose; // the call may delete the window and this screen with it

    if (callback)
        callback();
}

void CifraFullScreen::updateWindowButtons (bool fullScreen, int numDisplays)
{
    fullScreenButton.setButtonText (fullScreen ? "Janela" : "Tela cheia");
    fullScreenButton.setTooltip (fullScreen ? utf8 (u8"Vira uma janela comum, com barra de título, para arrastar e mudar o tamanho (F11)")
                                            : "Volta para a tela cheia (F11)");
    otherScreenButton.setVisible (numDisplays > 1);
    // Needed even when the size is unchanged, because showing or hiding the other-screen button
    // shifts the rest of the row.
    resized();
}

void CifraFullScreen::scrollBy (int dy)
{
    // Only the top is clamped here; the viewport itself limits the lower end. A running
    // auto-scroll notices the jump at its next tick and goes on from there.
    viewport.setViewPosition (viewport.getViewPositionX(), juce::jmax (0, viewport.getViewPositionY() + dy));
}

bool CifraFullScreen::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool plain = noModifiers (key);
    // Three quarters of the visible height, so the last quarter stays in sight after a page step:
    // 664 gives 498.
    const int page = viewport.getHeight() * 3 / 4;

    if (plain && code == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    if (plain && code == juce::KeyPress::returnKey)
    {
        setScrolling (! scrolling);
        return true;
    }

    const auto mods = key.getModifiers();

    if (mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
    {
        changeSpeed (code == juce::KeyPress::upKey ? 1 : -1);
        return true;
    }

    if (plain)
    {
        if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::pageDownKey || code == juce::KeyPress::rightKey)
            return scrollBy (page), true;
        if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::leftKey)
            return scrollBy (-page), true;
        if (code == juce::KeyPress::downKey)
            return scrollBy (60), true;
        if (code == juce::KeyPress::upKey)
            return scrollBy (-60), true;
        if (code == juce::KeyPress::homeKey)
            return scrollBy (-viewport.getViewPositionY()), true;
    }

    // Compares the typed character, not the key code, and ignores modifiers, since many keyboard
    // layouts need Shift for the plus sign.
    const auto character = key.getTextCharacter();

    if (character == '+' || character == '=')
        return changeFontSize (2.0f), true;
    if (character == '-')
        return changeFontSize (-2.0f), true;

    // Unhandled keys travel up to the parent, which is how F11 reaches CifraWindow::keyPressed().
    return false;
}

//==============================================================================
std::vector<DisplayArea> currentDisplays()
{
    std::vector<DisplayArea> result;
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // Takes the total area, not the user area, so that full screen also covers the task bar.
    for (const auto& d : displays.displays)
        result.push_back ({ d.totalArea, d.isMain });

    return result;
}

juce::Rectangle<int> chartWindowModeBounds (const std::vector<DisplayArea>& displays)
{
    const juce::Rectangle<int> size (0, 0, 1200, 800);

    if (displays.empty())
        return size;

    const DisplayArea* target = nullptr;

    for (const auto& d : displays)
        if (! d.isMain && target == nullptr)
            target = &d;

    // A single display is used whether or not it is flagged as main; the first entry is the
    // fallback when none is.
    if (target == nullptr || displays.size() == 1)
    {
        target = &displays.front();

        for (const auto& d : displays)
            if (d.isMain)
                target = &d;
    }

    // With two 1920 × 1080 displays side by side and the main one on the left, the centre is
    // (2880, 540) and the window starts at (2280, 140).
    return size.withCentre (target->area.getCentre());
}

int displayIndexOf (const std::vector<DisplayArea>& displays, juce::Rectangle<int> bounds)
{
    // Starting at -1 lets the first display win even with no overlap; ties keep the lower index. A
    // window at x = 1500, 1200 wide, over two 1920-wide displays covers 420 columns of the first
    // and 780 of the second, giving 1. An empty list also gives 0, so callers must check for that
    // before indexing.
    int best = 0, bestArea = -1;

    for (size_t i = 0; i < displays.size(); ++i)
    {
        const auto overlap = displays[i].area.getIntersection (bounds);
        const int area = overlap.getWidth() * overlap.getHeight();

        if (area > bestArea)
        {
            bestArea = area;
            best = (int) i;
        }
    }

    return best;
}

CifraWindow::CifraWindow (const juce::String& title, std::unique_ptr<CifraFullScreen> screen, std::function<void()> closeCallback) :
    juce::DocumentWindow ("TRILHORA - Cifra - " + title, screenBackground, juce::DocumentWindow::allButtons),
    onClose (std::move (closeCallback))
{
    // The title bar drawn by JUCE is required, because setFullScreen() hides it by setting its
    // height to 0.
    setUsingNativeTitleBar (false);
    auto* content = screen.release();
    setContentOwned (content, false);
    setResizeLimits (640, 400, 8000, 5000);

    content->onOtherScreen = [this]
    { moveToNextDisplay(); };
    content->onToggleFullScreen = [this]
    { setFullScreen (! fullScreen); };

    windowBounds = chartWindowModeBounds (displays());
    // The window must lie on its target display before setFullScreen(true), which picks the
    // display from the current bounds and saves them for window mode.
    setBounds (windowBounds);
    setVisible (true);
    setFullScreen (true);
    toFront (true);
    content->grabKeyboardFocus();
}

void CifraWindow::focusGained (FocusChangeType)
{
    // The desktop hands the focus to the window once it is really shown, after the constructor
    // asked for it: pass it on, so Escape and the pedal keys work before any click.
    if (auto* screen = getScreen())
        screen->grabKeyboardFocus();
}

CifraWindow::~CifraWindow()
{
    // Deletes the screen while the window's members still exist, as its callbacks capture this
    // window.
    clearContentComponent();
}

CifraFullScreen* CifraWindow::getScreen() const
{
    // Null once the content is gone, so callers test the result.
    return dynamic_cast<CifraFullScreen*> (getContentComponent());
}

void CifraWindow::setDisplaysForTesting (std::vector<DisplayArea> list)
{
    testDisplays = std::move (list);
    useTestDisplays = true;
}

std::vector<DisplayArea> CifraWindow::displays() const
{
    return useTestDisplays ? testDisplays : currentDisplays();
}

void CifraWindow::setFullScreen (bool on)
{
    const auto list = displays();
    // Without a display list the current bounds stand in, so switching to full screen leaves the
    // size as it is.
    const auto displayArea = list.empty() ? getBounds() : list[(size_t) displayIndexOf (list, getBounds())].area;

    if (on)
    {
        // Saves the window rectangle for the way back, but not when the window already fills the
        // display; a second call with true would otherwise overwrite it with the full-screen
        // bounds.
        if (getBounds() != displayArea)
            windowBounds = getBounds();

        setTitleBarHeight (0);
        setResizable (false, false);
        setAlwaysOnTop (true);
        setBounds (displayArea);
    }
    else
    {
        setAlwaysOnTop (false);
        setTitleBarHeight (30);
        setResizable (true, false);
        setBounds (windowBounds);
    }

    fullScreen = on;

    if (auto* screen = getScreen())
        screen->updateWindowButtons (fullScreen, (int) list.size());
}

void CifraWindow::moveToNextDisplay()
{
    const auto list = displays();

    if (list.size() < 2)
        return;

    // Wraps around: from display 1 of two, (1 + 1) % 2 gives 0.
    const auto next = list[(size_t) (displayIndexOf (list, getBounds()) + 1) % list.size()].area;
    // Moved along in full screen too, so that leaving it later opens the window on the new
    // display.
    windowBounds = windowBounds.withCentre (next.getCentre());
    setBounds (fullScreen ? next : windowBounds);

    if (auto* screen = getScreen())
        screen->updateWindowButtons (fullScreen, (int) list.size());
}

bool CifraWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::F11Key && noModifiers (key))
    {
        setFullScreen (! fullScreen);
        return true;
    }

    return juce::DocumentWindow::keyPressed (key);
}

void CifraWindow::closeButtonPressed()
{
    // Runs a copy, because the callback may delete this window and the member function object with
    // it.
    auto callback = onClose;

    if (callback)
        callback();
}

std::unique_ptr<CifraWindow> openChartWindow (const juce::String& title, const juce::String& key, const juce::String& chartText, juce::PropertiesFile* settings, std::function<void()> onClose)
{
    auto screen = std::make_unique<CifraFullScreen> (title, key, chartText, settings);
    // Both objects get the callback: the screen for its button and Escape, the window for the
    // title bar. The screen takes its copy before the original is moved away below.
    screen->onClose = onClose;
    return std::make_unique<CifraWindow> (title, std::move (screen), std::move (onClose));
}

} // namespace tra
