// The lyrics window: where it opens for a list of displays, windowed and full screen on the
// desktop, its keys and its close paths; and pictures of the view with parts, chords and a message.
#include "trilhora/live/LyricsWindow.h"

#include "trilhora/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tra::test
{

namespace
{
// Describes a display without needing a real one, so placement can be tested for screens the
// machine does not have.
juce::Displays::Display display (juce::Rectangle<int> area, bool isMain)
{
    juce::Displays::Display d;
    d.totalArea = area;
    // The main display gives up 30 pixels at the top, as to a desktop bar, which makes its usable
    // area differ from its total area. On the other display the two are equal.
    d.userArea = area.withTrimmedTop (isMain ? 30 : 0);
    d.isMain = isMain;
    d.scale = 1.0;
    d.dpi = 96.0;
    return d;
}

juce::String u8s (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

TEST (LyricsWindow, PlacementForTheDisplays)
{
    const auto main = display ({ 0, 0, 1920, 1080 }, true);
    const auto second = display ({ 1920, 0, 1280, 1024 }, false);

    // With a single display the window opens windowed, centred in the usable area: the centre is
    // (960, 555), not the (960, 540) of the whole screen.
    const auto alone = LyricsWindow::choosePlacement ({ main });
    EXPECT_FALSE (alone.fullScreen);
    EXPECT_EQ (alone.windowed.getWidth(), 1200);
    EXPECT_EQ (alone.windowed.getHeight(), 760);
    EXPECT_EQ (alone.windowed.getCentre(), main.userArea.getCentre());

    // The second display is chosen whichever comes first in the list.
    for (const auto& list : { juce::Array<juce::Displays::Display> { main, second }, juce::Array<juce::Displays::Display> { second, main } })
    {
        const auto both = LyricsWindow::choosePlacement (list);
        EXPECT_TRUE (both.fullScreen);
        // Full screen takes the total area, including any part reserved for a desktop bar.
        EXPECT_EQ (both.displayArea, second.totalArea);
        // The windowed place is also on the second display, so leaving full screen does not throw
        // the window back onto the main one.
        EXPECT_TRUE (second.totalArea.contains (both.windowed));
    }
}

TEST (LyricsWindow, WindowedFullScreenKeysAndClosing)
{
    ScopedLookAndFeel lf;

    // The window asks the real desktop for its displays. With a second one it would open full
    // screen there, and the windowed checks below would not apply.
    if (juce::Desktop::getInstance().getDisplays().displays.size() != 1)
        GTEST_SKIP() << "this case wants a single display";

    TempSettings settings;
    LyricsWindow window (&settings.user());
    pumpFor (100);

    const auto main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (window.getName(), "TRILHORA - Letra");
    EXPECT_FALSE (window.isFullScreenMode());
    EXPECT_EQ (window.getBounds().getWidth(), 1200);
    EXPECT_EQ (window.getBounds().getHeight(), 760);
    EXPECT_EQ (window.getBounds().getCentre(), main.getCentre());

    EXPECT_FALSE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); // windowed: not consumed
    // Kept as the reference: each way out of full screen below has to restore exactly these
    // bounds.
    const auto windowed = window.getBounds();

    EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    EXPECT_TRUE (window.isFullScreenMode());
    // Full screen drops the title bar as well as growing the window.
    EXPECT_EQ (window.getTitleBarHeight(), 0);
    EXPECT_GT (window.getWidth(), windowed.getWidth());

    // Escape is consumed in full screen, where it leads back to the window; unlike F11 it never
    // enters full screen.
    EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (window.isFullScreenMode());
    EXPECT_EQ (window.getBounds(), windowed);

    // Two F11 presses with no message loop between them must still end at the remembered bounds,
    // so those may not be overwritten on the way in.
    window.keyPressed (juce::KeyPress (juce::KeyPress::F11Key));
    window.keyPressed (juce::KeyPress (juce::KeyPress::F11Key));
    EXPECT_EQ (window.getBounds(), windowed);
    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('a')));

    int closed = 0;
    // Closing only reports through this callback. The window stays alive, which lets the test try
    // both close paths and go on using it.
    window.onClosed = [&]
    { ++closed; };
    window.closeButtonPressed();
    EXPECT_EQ (closed, 1);
    // Unlike the direct call above, this click is posted, so its effect is seen only after
    // pumping.
    window.getView().closeButton.triggerClick();
    pumpFor (20);
    EXPECT_EQ (closed, 2);

    // The view's panel edits leave through the window.
    int edits = 0;
    window.onPanelEdit = [&] (LyricsView::PanelField field, const juce::String& text)
    {
        EXPECT_EQ (field, LyricsView::Thanks);
        EXPECT_EQ (text, "Obrigado");
        ++edits;
    };
    // The view's callback is called as the view itself would call it. The test never sets it, so
    // the window has to have connected it to its own onPanelEdit.
    window.getView().onPanelEdit (LyricsView::Thanks, "Obrigado");
    EXPECT_EQ (edits, 1);
}

TEST (LyricsWindow, PicturesOfTheView)
{
    ScopedLookAndFeel lf;
    TempSettings settings;
    LyricsView view (&settings.user());
    view.setSize (1200, 760);
    juce::int64 now = 1000;
    // Time stands still at 1000, so the message shown further down cannot expire before its
    // picture is taken.
    view.clock = [&]
    { return now; };

    // The lyrics are empty, so the lines come from "parts". The marker and "partIdx" both point at
    // the part "Refrão", and the last part has no chords, which puts rows with and without them in
    // one picture.
    const auto state = juce::JSON::parse (u8s (u8R"({
        "on":true,"playing":true,"pos":75,"len":214,"idx":0,"total":2,
        "show":{"id":"s","name":"Festa","notices":"Próximo show dia 10 na praça.","thanks":""},
        "song":{"id":"a","title":"Primeira","artist":"Banda","bpm":"92.5","ts":"4/4","key":"G","notes":"Refrão final 2x","lyrics":""},
        "marker":"Refrão","markerN":1,
        "parts":[{"n":"Intro","l":"","pc":"G  D  Em  C"},
                 {"n":"Verso 1","l":"Quando a noite chega e a cidade dorme\nEu ainda canto pra você","c":"G              D\nEm          C"},
                 {"n":"Refrão","l":"É tudo o que eu tenho, é tudo o que eu sou\nUma canção que não termina nunca mais","c":"C        G         D\nEm            C         D"},
                 {"n":"Verso 2","l":"Outra linha do segundo verso"}],
        "partIdx":2,
        "next":{"title":"Segunda","artist":"","key":"D"},"queue":[]})"));

    // This first state has an empty message list, so the message sent later counts as new and is
    // shown.
    view.setState (state, juce::Array<juce::var>());
    EXPECT_EQ (view.getCurrentPart(), 2);

    // The timer is driven by hand, with enough ticks for the scrolling to come to rest on the
    // current part before the picture.
    for (int i = 0; i < 200; ++i)
        view.timerCallback();

    savePng (snapshot (view), "lyrics-view-parts");

    juce::Array<juce::var> list;
    list.add (juce::JSON::parse (u8s (u8R"({"id":1,"text":"Agora o solo de guitarra!","from":"Ana"})")));
    view.setState (state, list);
    ASSERT_EQ (view.getShownMessage(), "Agora o solo de guitarra!");
    savePng (snapshot (view), "lyrics-view-message");

    view.setSize (800, 500); // the smaller window keeps the current part in view
    const auto& boxes = view.getLineBoxes();
    ASSERT_GT (boxes.size(), 6u);
    // Box 4 is the current part's header: Intro's header is 0, Verso 1 takes 1 to 3. It should sit
    // 12% down the lyrics area, so with a box at 500 and an area 400 high the scroll is 452, and
    // it never goes below 0. No timer tick runs in between, so the resize itself has to move the
    // scroll.
    EXPECT_NEAR (view.getScrollY(), juce::jmax (0.0f, boxes[4].y - 0.12f * (float) view.getLyricsArea().getHeight()), 0.5);
}

//==============================================================================
// On a desktop with a window manager: run by lyrics-window-wm.sh, which starts a display with one
// screen (Xvfb) or two side by side (Xephyr with Xinerama) and openbox, and sets TRA_LYRICS_WM to
// the number of screens.
namespace
{
// bounds are in screen coordinates and mean something only when found is true. line keeps the raw
// text for failure messages.
struct XWindowGeometry
{
    juce::Rectangle<int> bounds;
    bool found = false;
    juce::String line;
};

/** The window's place as the X server reports it (xwininfo's tree: "WxH+x+y  +absX+absY"), not
    as the framework believes. */
XWindowGeometry xwininfo (const juce::String& name)
{
    XWindowGeometry g;
    juce::StringArray lines;
    lines.addLines (runTool ({ "xwininfo", "-root", "-tree" }));

    for (const auto& line : lines)
    {
        // The quotes are part of the search, so a window whose title merely contains the name does
        // not match.
        if (! line.contains ("\"" + name + "\""))
            continue;

        // ... "TRILHORA - Letra": ()  1200x760+0+0  +200+70
        const auto geometry = line.fromLastOccurrenceOf (")", false, false).trim();
        int w = 0, h = 0, rx = 0, ry = 0, x = 0, y = 0;

        // The signs are read as part of the numbers: "1200x760+0+0  +200+70" gives 1200, 760, 0,
        // 0, 200 and 70. Fewer than six numbers means the line is not a usable geometry and is
        // skipped.
        if (std::sscanf (geometry.toRawUTF8(), "%dx%d%d%d %d%d", &w, &h, &rx, &ry, &x, &y) != 6)
            continue;

        // The relative position (rx, ry) is dropped because it is measured from the parent, which
        // can be the window manager's frame. The loop goes on, so the last matching line wins.
        g = { { x, y, w, h }, true, line };
    }

    return g;
}

/** Waits (pumping the message loop) until the X server shows the window, with the wanted bounds
    when they are given. */
XWindowGeometry waitForXWindow (juce::Rectangle<int> wanted = {})
{
    // Lives outside the lambda, so after a timeout the caller still gets the last reading, which
    // may be not found or have other bounds. Callers therefore check the result again.
    XWindowGeometry g;
    pumpUntil ([&]
               {
        g = xwininfo ("TRILHORA - Letra");
        return g.found && (wanted.isEmpty() || g.bounds == wanted); });
    return g;
}

int wantedScreens()
{
    // Without the variable this is 0, which matches neither desktop test, so both are skipped in
    // an ordinary run.
    return juce::SystemStats::getEnvironmentVariable ("TRA_LYRICS_WM", "0").getIntValue();
}
} // namespace

TEST (LyricsWindowOnDesktop, OneDisplayOpensWindowedAndCentred)
{
    if (wantedScreens() != 1)
        GTEST_SKIP() << "run by lyrics-window-wm.sh";

    ScopedLookAndFeel lf;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Checks that the display really has the number of screens the script announced, before
    // placement is judged by it.
    ASSERT_EQ (displays.displays.size(), 1);

    TempSettings settings;
    LyricsWindow window (&settings.user());
    const auto x = waitForXWindow();
    ASSERT_TRUE (x.found) << runTool ({ "xwininfo", "-root", "-tree" });
    EXPECT_EQ (x.bounds.getWidth(), 1200) << x.line;
    EXPECT_EQ (x.bounds.getHeight(), 760);
    // One pixel either way allows for rounding when the centre is halved out.
    EXPECT_NEAR (x.bounds.getCentreX(), displays.getPrimaryDisplay()->userArea.getCentreX(), 1);
    EXPECT_NEAR (x.bounds.getCentreY(), displays.getPrimaryDisplay()->userArea.getCentreY(), 1);

    window.toggleFullScreen();
    // The window manager applies a change of bounds in its own time, so the wait is for the wanted
    // bounds and not just for the window to be found.
    EXPECT_EQ (waitForXWindow (displays.getPrimaryDisplay()->totalArea).bounds, displays.getPrimaryDisplay()->totalArea);
    window.toggleFullScreen();
    EXPECT_EQ (waitForXWindow (x.bounds).bounds, x.bounds);
}

TEST (LyricsWindowOnDesktop, TwoDisplaysOpenFullScreenOnTheOther)
{
    if (wantedScreens() != 2)
        GTEST_SKIP() << "run by lyrics-window-wm.sh";

    ScopedLookAndFeel lf;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    ASSERT_EQ (displays.displays.size(), 2) << "the display has no Xinerama screens";

    // Points into the desktop's own display list, so it must not outlive a refresh of that list.
    const juce::Displays::Display* other = nullptr;

    for (const auto& d : displays.displays)
        if (! d.isMain)
            other = &d;

    ASSERT_NE (other, nullptr);

    // On overlapping screens a position could belong to both, and the checks below could not tell
    // which one the window is on.
    ASSERT_FALSE (other->totalArea.intersects (displays.getPrimaryDisplay()->totalArea)) << "the screens overlap";

    TempSettings settings;
    LyricsWindow window (&settings.user());
    // Full screen is already on after construction; nothing has toggled it.
    EXPECT_TRUE (window.isFullScreenMode());
    const auto x = waitForXWindow (other->totalArea);
    ASSERT_TRUE (x.found);
    EXPECT_EQ (x.bounds, other->totalArea);

    window.toggleFullScreen(); // back to 1200 x 760 on that display
    // The wanted place comes from the window itself, so the two checks that follow are what tie it
    // to the expected width and to the second display.
    const auto windowed = waitForXWindow (window.getWindowedBounds()).bounds;
    EXPECT_EQ (windowed.getWidth(), 1200);
    EXPECT_TRUE (other->totalArea.contains (windowed.getCentre()));
}

} // namespace tra::test
