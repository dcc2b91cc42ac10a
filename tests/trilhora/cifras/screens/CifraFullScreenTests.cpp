// The full-screen chart: auto-scroll driven tick by tick by a fake clock, the delay countdown,
// columns, font limits, window placement on the display list, and the real window under Xvfb.
#include "CifrasScreensTestSupport.h"

#include "trilhora/cifras/screens/CifraFullScreen.h"
#include "trilhora/ui/SettingsKeys.h"

namespace tra
{
using namespace tra::test;

namespace
{
/** A chart far taller than the screen. */
juce::String longChart (int verses = 30)
{
    juce::String text ("Tom: E\n\n");

    for (int i = 1; i <= verses; ++i)
        text << "[Verso " << i << "]\nE                  B\nA lua quando brilha\nC#m             A\nFalo de amor\n\n";

    return text;
}

class CifraFullScreenTest : public ::testing::Test
{
protected:
    std::unique_ptr<CifraFullScreen> make (const juce::String& chart, int delay = 0)
    {
        settings.user().setValue (settingsKeys::cifraScrollDelay, delay);
        auto screen = std::make_unique<CifraFullScreen> (utf8 (u8"Luz da manhã"), "E", chart, &settings.user());
        screen->setClock ([this]
                          { return clockMs; });
        screen->setSize (1280, 800);
        return screen;
    }

    void advance (CifraFullScreen& screen, double ms, double stepMs = CifraFullScreen::tickMs)
    {
        for (double t = 0; t < ms - 1e-9; t += stepMs)
        {
            clockMs += stepMs;
            screen.tick();
        }
    }

    void TearDown() override { closeAllAlerts(); }

    ScopedLookAndFeel lookAndFeel;
    TempSettings settings;
    double clockMs = 1000.0;
};
} // namespace

TEST_F (CifraFullScreenTest, ScrollSpeedIsFourPixelsPerStepPlusFourAndAStallCountsAtMostAQuarterSecond)
{
    auto screen = make (longChart());
    ASSERT_TRUE (screen->canScroll());
    screen->changeSpeed (+20);
    EXPECT_EQ (screen->getSpeed(), 10);
    EXPECT_EQ (settings.user().getIntValue (settingsKeys::cifraScrollSpeed), 10);
    EXPECT_FALSE (screen->fasterButton.isEnabled());

    screen->setScrolling (true);
    EXPECT_FALSE (screen->isWaiting()); // no delay
    advance (*screen, 1000.0);
    EXPECT_NEAR (screen->getViewport().getViewPositionY(), 44, 1);

    const int before = screen->getViewport().getViewPositionY();
    clockMs += 1000.0; // the message thread was stalled for a second
    screen->tick();
    EXPECT_NEAR (screen->getViewport().getViewPositionY() - before, 11, 1); // 0.25 s at 44 px/s

    // Scrolled by hand meanwhile: the next tick goes on from there.
    screen->getViewport().setViewPosition (0, 400);
    clockMs += 100.0;
    screen->tick();
    EXPECT_NEAR (screen->getViewport().getViewPositionY(), 404, 1);

    screen->setScrolling (false);
    EXPECT_EQ (screen->playButton.getButtonText(), utf8 (u8"▶  Rolar letra"));
}

TEST_F (CifraFullScreenTest, PlayAtTheBottomStartsAgainFromTheTopAfterTheDelay)
{
    auto screen = make (longChart(), 10);
    auto& viewport = screen->getViewport();
    viewport.setViewPosition (0, 100000); // clamped to the bottom
    ASSERT_GT (viewport.getViewPositionY(), 0);

    screen->setScrolling (true);
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    EXPECT_TRUE (screen->isWaiting());
    EXPECT_EQ (screen->playButton.getButtonText(), utf8 (u8"Começa em 10 s  (cancelar)"));

    advance (*screen, 9500.0, 100.0);
    EXPECT_EQ (screen->playButton.getButtonText(), utf8 (u8"Começa em 1 s  (cancelar)"));
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    advance (*screen, 600.0, 100.0);
    EXPECT_FALSE (screen->isWaiting());
    EXPECT_EQ (screen->playButton.getButtonText(), "||  Pausar rolagem");
    advance (*screen, 1000.0);
    EXPECT_GT (viewport.getViewPositionY(), 0);

    // In the middle of the chart the delay does not apply.
    screen->setScrolling (false);
    screen->setScrolling (true);
    EXPECT_FALSE (screen->isWaiting());
    EXPECT_TRUE (screen->isScrolling());

    // Scrolling reaches the end and stops by itself.
    viewport.setViewPosition (0, 100000);
    screen->setScrolling (false);
    screen->getDelayBox().setText ("0", true);
    EXPECT_EQ (screen->delaySeconds(), 0);
    screen->setScrolling (true); // from the bottom: back to the top, no wait
    EXPECT_FALSE (screen->isWaiting());
    viewport.setViewPosition (0, viewport.getViewedComponent()->getHeight() - viewport.getHeight() - 5);
    advance (*screen, 1000.0);
    EXPECT_FALSE (screen->isScrolling());
}

TEST_F (CifraFullScreenTest, AChartThatFitsHasNoScrollControlsAndOneAutomaticColumn)
{
    auto screen = make ("Tom: E\n[Intro] E  B  C#m  A\n\nE    B\nA lua quando brilha\n");
    EXPECT_FALSE (screen->canScroll());
    EXPECT_EQ (screen->columnsButton.getButtonText(), "Colunas: auto (1)");

    for (auto* c : std::initializer_list<juce::Component*> { &screen->playButton, &screen->slowerButton, &screen->fasterButton, &screen->getDelayBox() })
        EXPECT_FALSE (c->isVisible());

    screen->setScrolling (true);
    EXPECT_FALSE (screen->isScrolling());
    EXPECT_EQ (screen->getHeader().getText(), utf8 (u8"LUZ DA MANHÃ    ·    TOM E"));

    // A long chart in automatic mode takes two columns; the button cycles 1, 2, auto.
    auto tall = make (longChart (12));
    EXPECT_EQ (tall->columnsButton.getButtonText(), "Colunas: auto (2)");
    EXPECT_EQ (tall->getView().getColumns(), 2);
    tall->columnsButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return tall->getColumnMode() == 1; }));
    EXPECT_EQ (tall->columnsButton.getButtonText(), "Colunas: 1");
    EXPECT_EQ (tall->getView().getColumns(), 1);
    EXPECT_TRUE (tall->playButton.isVisible());

    tall->getView().setColumns (2);
    savePng (snapshot (*make (longChart (12))), "cifra-tela-cheia-duas-colunas");
}

TEST_F (CifraFullScreenTest, TwoColumnsShowEveryLineOnceInReadingOrder)
{
    // Charts whose halves fit on the screen split in the middle; longer ones fill the first
    // column down to the foot of the screen, so nothing is scrolled past between the columns.
    for (int verses : { 5, 12, 30 })
    {
        SCOPED_TRACE (verses);
        auto screen = make (longChart (verses));

        for (int mode : { 0, 2 })
        {
            while (screen->getColumnMode() != mode)
                screen->columnsButton.triggerClick(), pumpFor (20);

            auto& view = screen->getView();
            ASSERT_EQ (view.getColumns(), 2);
            const int split = view.columnSplitIndex();
            ASSERT_GT (split, 0);
            ASSERT_LT (split, view.getNumLines());

            float first = 0.0f, second = 0.0f;

            for (int i = 0; i < view.getNumLines(); ++i)
                (i < split ? first : second) += view.lineHeight (i);

            EXPECT_LE (CifraView::firstLineY + first, (float) screen->getViewport().getHeight());
            EXPECT_GE ((float) view.getHeight(), CifraView::firstLineY + second);
            EXPECT_NE (view.getKind (split - 1), ChartLineKind::ChordLine); // a chord line stays with its lyric
        }
    }
}

TEST_F (CifraFullScreenTest, KeysAndFontLimits)
{
    auto screen = make (longChart());
    const struct
    {
        juce::KeyPress key;
        float size;
    } presses[] = {
        { juce::KeyPress ('+', juce::ModifierKeys::shiftModifier, '+'), 28.0f },
        { juce::KeyPress ('=', {}, '='), 30.0f },
        { juce::KeyPress ('-', {}, '-'), 28.0f },
    };

    for (const auto& p : presses)
    {
        EXPECT_TRUE (screen->keyPressed (p.key));
        EXPECT_EQ (screen->getView().getFontSize(), p.size);
    }

    for (int i = 0; i < 20; ++i)
        screen->changeFontSize (2.0f);
    EXPECT_EQ (screen->getView().getFontSize(), 48.0f);
    EXPECT_EQ (settings.user().getDoubleValue (settingsKeys::cifraFullFontSize), 48.0);

    for (int i = 0; i < 30; ++i)
        screen->changeFontSize (-2.0f);
    EXPECT_EQ (screen->getView().getFontSize(), 12.0f);

    auto& viewport = screen->getViewport();
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (viewport.getViewPositionY(), 60);
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
    EXPECT_EQ (viewport.getViewPositionY(), 60 + viewport.getHeight() * 3 / 4);
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (screen->getSpeed(), 4);
    EXPECT_FALSE (screen->keyPressed (juce::KeyPress (juce::KeyPress::homeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (screen->keyPressed (juce::KeyPress ('q')));

    int closes = 0;
    screen->onClose = [&]
    { ++closes; };
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
}

TEST (CifraWindowPlacement, OpensOnTheSecondDisplayAndMovesRoundTheList)
{
    const std::vector<DisplayArea> one { { { 0, 0, 1920, 1080 }, true } };
    const std::vector<DisplayArea> two { { { 0, 0, 1920, 1080 }, true }, { { 1920, 0, 1280, 1024 }, false } };
    const std::vector<DisplayArea> mainLast { { { 0, 0, 1280, 1024 }, false }, { { 1280, 0, 1920, 1080 }, true } };

    EXPECT_EQ (chartWindowModeBounds (one), juce::Rectangle<int> (360, 140, 1200, 800));
    EXPECT_EQ (chartWindowModeBounds (two), juce::Rectangle<int> (1960, 112, 1200, 800));
    EXPECT_EQ (chartWindowModeBounds (mainLast), juce::Rectangle<int> (40, 112, 1200, 800));

    EXPECT_EQ (displayIndexOf (two, { 1950, 10, 100, 100 }), 1);
    EXPECT_EQ (displayIndexOf (two, { 1900, 10, 100, 100 }), 1); // most of it on the second
    EXPECT_EQ (displayIndexOf (two, { -500, -500, 10, 10 }), 0);
}

TEST (CifraWindowOnScreen, OpensFullScreenTitledAfterTheChartAndTakesTheKeysAtOnce)
{
    ScopedLookAndFeel lookAndFeel;
    TempSettings settings;
    std::unique_ptr<CifraWindow> window;
    int closes = 0;
    window = openChartWindow ("Luz da Manha", "E", longChart(), &settings.user(), [&]
                              { ++closes; window.reset(); });
    ASSERT_NE (window, nullptr);
    pumpFor (200);

    EXPECT_TRUE (window->isInFullScreenMode());
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    EXPECT_EQ (window->getBounds(), display);
    EXPECT_EQ (window->getScreen()->fullScreenButton.getButtonText(), "Janela");

    // The X server knows the window by its title.
    const auto tree = runTool ({ "xwininfo", "-root", "-tree" });
    EXPECT_TRUE (tree.contains ("\"TRILHORA - Cifra - Luz da Manha\"")) << tree;

    window->setFullScreen (false);
    EXPECT_EQ (window->getBounds(), chartWindowModeBounds (currentDisplays()));
    EXPECT_EQ (window->getScreen()->fullScreenButton.getButtonText(), "Tela cheia");
    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    EXPECT_EQ (window->getBounds(), display);

    // Shown after it asked for the focus, the window is then given the focus by the desktop
    // (what the framework does when the window is activated): the chart takes it, so keys as the
    // desktop delivers them work without a click: a pedal's Page Down scrolls, Escape closes.
    window->grabKeyboardFocus();
    auto* screen = window->getScreen();
    EXPECT_TRUE (screen->hasKeyboardFocus (true));
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (screen->getViewport().getViewPositionY(), 0);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::pageDownKey));
    EXPECT_GT (screen->getViewport().getViewPositionY(), 0);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (window, nullptr);
}

} // namespace tra
