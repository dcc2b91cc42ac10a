// Shared widgets: the icon button and the faders.
#include "UiTestSupport.h"

#include "trilhora/ui/IconButton.h"
#include "trilhora/ui/SafeHorizontalSlider.h"

namespace tra
{
using namespace tra::test;

namespace
{
// Builds a single, undragged click at (5, 5), with the target as both event component and
// originator. The tests pass it straight to a component's mouse handlers, so the modifiers alone
// tell the handler which button or key is held.
juce::MouseEvent makeMouseEvent (juce::Component& target, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at (5.0f, 5.0f);
    return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

// Every field is set, so a handler never reads an indeterminate value. The tests vary the two
// deltas and the reversed flag.
juce::MouseWheelDetails wheel (float deltaX, float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails w;
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    w.isReversed = reversed;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}
} // namespace

TEST (UiIconButton, EveryIconHasAShape)
{
    for (int kind = 0; kind < IconButton::numIcons; ++kind)
    {
        SCOPED_TRACE (kind);
        const auto path = IconButton::createIconPath (kind);
        ASSERT_FALSE (path.isEmpty());
        const auto bounds = path.getBounds();
        // Icons are laid out in a box of 10 by 10 units; the 0.01 allows for float rounding at its
        // edges.
        EXPECT_GE (bounds.getX(), -0.01f);
        EXPECT_LE (bounds.getRight(), 10.01f);
        EXPECT_LE (bounds.getBottom(), 10.01f);
    }

    // Kinds outside the list must give an empty path. The loop above demands a shape for each kind
    // below numIcons, so growing the list to include 17 would make this line contradict it.
    EXPECT_TRUE (IconButton::createIconPath (17).isEmpty());
    EXPECT_TRUE (IconButton::createIconPath (-1).isEmpty());

    // Even-odd icons leave their inner shapes as holes: the gear's centre is empty.
    const auto gear = IconButton::createIconPath (IconButton::settings);
    EXPECT_FALSE (gear.contains (5.0f, 5.0f));
    EXPECT_TRUE (gear.contains (5.0f, 1.0f));
    // The save icon must be open at (5, 6.8), while the plus is solid where its two bars cross.
    EXPECT_FALSE (IconButton::createIconPath (IconButton::save).contains (5.0f, 6.8f));
    EXPECT_TRUE (IconButton::createIconPath (IconButton::add).contains (5.0f, 5.0f));
}

TEST (UiIconButton, OutlineFillAndDisabledColours)
{
    ScopedLookAndFeel laf;
    IconButton neutral (IconButton::add, Palette::control, "Adicionar");
    IconButton coloured (IconButton::add, Palette::accent, "Adicionar");
    EXPECT_EQ (neutral.getTooltip(), "Adicionar");
    // The constructor's text goes to the tooltip; the component name must stay empty.
    EXPECT_TRUE (neutral.getName().isEmpty());

    neutral.setSize (60, 40);
    coloured.setSize (60, 40);
    const auto a = snapshot (neutral);
    const auto b = snapshot (coloured);

    // The outline of a neutral button sits on the top edge (y = 1); a coloured one has none.
    EXPECT_COLOUR_NEAR (a.getPixelAt (30, 1).withAlpha ((juce::uint8) 255), Palette::border, 20);
    // The accent fill has to reach row 2 almost unchanged, hence the tight tolerance of 2, against
    // 20 for the outline pixel of the neutral button.
    EXPECT_COLOUR_NEAR (b.getPixelAt (30, 2), Palette::accent, 2);
    EXPECT_COLOUR_NEAR (b.getPixelAt (30, 20), Palette::text, 2); // the plus sign in the centre
    // At x = 12 the pixel lies left of the centred icon, so it shows the plain fill.
    EXPECT_COLOUR_NEAR (b.getPixelAt (12, 20), Palette::accent, 2);

    // The button is disabled through its parent, because a JUCE component counts as disabled when
    // any ancestor is. The parent is declared after the button, so it is destroyed first and lets
    // go of its child.
    juce::Component parent;
    parent.addAndMakeVisible (coloured);
    parent.setEnabled (false);
    const auto off = snapshot (coloured);
    // A disabled button keeps its colour at 35 percent opacity, and its icon changes to the muted
    // text colour. The icon pixel is forced opaque before the comparison, so only its red, green
    // and blue count.
    EXPECT_COLOUR_NEAR (off.getPixelAt (12, 20), Palette::accent.withMultipliedAlpha (0.35f), 2);
    EXPECT_COLOUR_NEAR (off.getPixelAt (30, 20).withAlpha ((juce::uint8) 255), Palette::textMuted, 2);
}

TEST (UiIconButton, LabelLayoutAndTinySizes)
{
    ScopedLookAndFeel laf;
    IconButton back (IconButton::back, Palette::control, "Voltar");
    back.setLabel ("Voltar");
    EXPECT_EQ (back.getLabel(), "Voltar");
    back.setSize (140, 40);
    const auto image = snapshot (back);

    // h = 38, inset 10.64: the icon square spans x 11.6..28.3; the caption starts 8 px later.
    EXPECT_COLOUR_NEAR (image.getPixelAt (22, 20), Palette::text, 40);
    // Glyph shapes depend on the installed fonts, so no exact pixel is tested. One pixel that
    // differs clearly from the button's fill is enough, and the scan stops there. It starts at x =
    // 37 because the caption begins at about 28.3 + 8 = 36.3.
    bool captionInk = false;

    for (int x = 37; x < 120 && ! captionInk; ++x)
        for (int y = 12; y < 28 && ! captionInk; ++y)
            captionInk = colourDistance (image.getPixelAt (x, y), Palette::control) > 60;

    EXPECT_TRUE (captionInk);

    // At these sizes the insets leave no room for the icon or the caption, so painting has to cope
    // with empty areas.
    IconButton tiny (IconButton::play, Palette::green, {});
    tiny.setLabel ("Tocar");
    tiny.setSize (2, 2);
    snapshot (tiny); // nothing visible, no failure
    tiny.setSize (0, 0);
    snapshot (tiny);
}

TEST (UiIconButton, Screenshot)
{
    ScopedLookAndFeel laf;
    // The first vector owns the buttons and the second holds plain pointers for the sheets.
    // Growing the first moves only the unique_ptrs, so the pointers stay valid.
    std::vector<std::unique_ptr<IconButton>> buttons;
    std::vector<juce::Component*> parts;

    for (int kind = 0; kind < IconButton::numIcons; ++kind)
    {
        auto colour = kind == IconButton::play ? Palette::green : kind == IconButton::add ? Palette::accent
                                                                                          : Palette::control;
        buttons.push_back (std::make_unique<IconButton> (kind, colour, juce::String (kind)));
        buttons.back()->setSize (44, 44);
        parts.push_back (buttons.back().get());
    }

    const char* labels[] = { "Voltar", "Salvar template", "Criar VS", "Um texto longo demais para caber aqui" };
    juce::Component disabledParent;

    for (auto* text : labels)
    {
        buttons.push_back (std::make_unique<IconButton> (IconButton::save, Palette::accent, text));
        buttons.back()->setLabel (text);
        buttons.back()->setSize (170, 40);
        parts.push_back (buttons.back().get());
    }

    buttons.push_back (std::make_unique<IconButton> (IconButton::edit, Palette::control, juce::String()));
    buttons.back()->setLabel ("Desativado");
    buttons.back()->setSize (150, 40);
    disabledParent.addAndMakeVisible (*buttons.back());
    disabledParent.setEnabled (false);
    parts.push_back (buttons.back().get());

    // The icon buttons were added first, one for each kind, so numIcons is also the index where
    // the labelled ones begin. Anything added before or within the first loop would shift this
    // split.
    savePng (sheetOf ({ parts.begin(), parts.begin() + IconButton::numIcons }), "ui-icon-buttons");
    savePng (sheetOf ({ parts.begin() + IconButton::numIcons, parts.end() }), "ui-icon-buttons-labels");
}

TEST (UiFader, LevelMenuItems)
{
    const auto menu = Fader::createLevelMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    juce::StringArray names;
    juce::Array<int> ids;

    while (it.next())
    {
        names.add (it.getItem().text);
        ids.add (it.getItem().itemID);
    }

    EXPECT_EQ (names, juce::StringArray ({ "0 dB", "-6 dB", "-12 dB", "Silenciar (-inf)" }));
    // applyMenuResult receives one of these ids, so their order has to match the texts above.
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 2, 3, 4 }));

    struct Case
    {
        double min, max;
        int item;
        double expected;
    };
    // Levels are gains: -6 dB is 10^(-6/20) = 0.501187 and -12 dB is 0.251189. Results are limited
    // to the fader's range, so -6 dB on 0.6..1.5 gives 0.6 and 0 dB on 0..0.8 gives 0.8. The
    // unknown id 9 acts like the mute item. The comparison allows only a few units in the last
    // place, so the fader must hold these six-digit values rather than computed powers.
    const Case cases[] = { { 0.0, 1.5, 1, 1.0 }, { 0.0, 1.5, 2, 0.501187 }, { 0.0, 1.5, 3, 0.251189 }, { 0.0, 1.5, 4, 0.0 }, { 0.0, 1.5, 9, 0.0 }, { 0.6, 1.5, 2, 0.6 }, { 0.0, 0.8, 1, 0.8 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.min) + ".." + juce::String (c.max) + " item " + juce::String (c.item));
        Fader fader;
        fader.setRange (c.min, c.max);
        // Starting at 30 percent of the range, for example 0.45 on 0..1.5, keeps the old value
        // different from each expected one. A slider does not notify when its value stays the
        // same, and the count below would then be 0.
        fader.setValue (c.min + 0.3 * (c.max - c.min), juce::dontSendNotification);
        int changes = 0;
        fader.onValueChange = [&]
        { ++changes; };
        fader.applyMenuResult (c.item);
        EXPECT_DOUBLE_EQ (fader.getValue(), c.expected);
        EXPECT_EQ (changes, 1); // synchronous notification
    }

    Fader dismissed;
    dismissed.setRange (0.0, 1.5);
    dismissed.setValue (0.3);
    // A JUCE popup menu returns 0 when it is closed without a choice, which must leave the value
    // alone.
    dismissed.applyMenuResult (0);
    EXPECT_DOUBLE_EQ (dismissed.getValue(), 0.3);
}

TEST (UiFader, SetupAndDoubleClick)
{
    Fader fader;
    // The slider's built-in wheel handling is off because the fader treats the wheel itself, as
    // the wheel test below shows.
    EXPECT_FALSE (fader.isScrollWheelEnabled());
    // Without snapping, a press on the track does not make the level jump to the mouse.
    EXPECT_FALSE (fader.getSliderSnapsToMousePosition());
    EXPECT_TRUE (fader.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (fader.getDoubleClickReturnValue(), 1.0);
    EXPECT_EQ (fader.getTooltip(), juce::String::fromUTF8 (u8"Arraste para ajustar. Ctrl + roda = ajuste fino. "
                                                           u8"Duplo clique = 0 dB. Botão direito = menu."));
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearHorizontal);

    SafeHorizontalSlider safe;
    EXPECT_EQ (safe.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_FALSE (safe.isScrollWheelEnabled());
}

TEST (UiFader, WheelScrollsTheListUnlessCtrl)
{
    juce::Viewport viewport;
    juce::Component content;
    Fader fader;
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (0.0, 1.5);
    fader.setValue (0.75, juce::dontSendNotification);
    // The content is much taller than the 300 px viewport, otherwise there would be nothing to
    // scroll and the position check could not pass.
    content.setSize (200, 2000);
    content.addAndMakeVisible (fader);
    fader.setBounds (0, 0, 40, 200);
    viewport.setViewedComponent (&content, false);
    viewport.setSize (200, 300);

    fader.mouseWheelMove (makeMouseEvent (fader, {}), wheel (0.0f, -1.0f));
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.75);
    EXPECT_GT (viewport.getViewPositionY(), 0);

    // With Ctrl: 0.04 of the travel per unit of delta, clamped at both ends.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    // The checks use the proportion of travel, not the value, because the wheel step is defined on
    // the travel. Here 0.75 of 1.5 is 0.5, and a delta of 0.5 adds 0.5 * 0.04 = 0.02, giving 0.52.
    const auto before = fader.valueToProportionOfLength (fader.getValue());
    const auto scrolled = viewport.getViewPositionY();
    fader.mouseWheelMove (makeMouseEvent (fader, ctrl), wheel (0.0f, 0.5f));
    EXPECT_NEAR (fader.valueToProportionOfLength (fader.getValue()), before + 0.02, 1e-9);
    EXPECT_EQ (viewport.getViewPositionY(), scrolled);

    // 0.5 is larger than 0.1, so deltaX is used, and its negated value +0.5 raises the fader from
    // 0.52 to 0.54.
    fader.mouseWheelMove (makeMouseEvent (fader, ctrl), wheel (-0.5f, 0.1f)); // horizontal dominates, negated
    EXPECT_NEAR (fader.valueToProportionOfLength (fader.getValue()), before + 0.04, 1e-9);

    // The reversed flag turns +0.5 into -0.5, so the position falls back to 0.52.
    fader.mouseWheelMove (makeMouseEvent (fader, ctrl), wheel (0.0f, 0.5f, true)); // reversed
    EXPECT_NEAR (fader.valueToProportionOfLength (fader.getValue()), before + 0.02, 1e-9);

    // A delta of 100 asks for four times the whole travel, so the value must stop at the end of
    // the range.
    fader.mouseWheelMove (makeMouseEvent (fader, ctrl), wheel (0.0f, 100.0f));
    EXPECT_DOUBLE_EQ (fader.getValue(), 1.5);
    fader.mouseWheelMove (makeMouseEvent (fader, ctrl), wheel (0.0f, -100.0f));
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.0);
}

TEST (UiFader, RightButtonNeverMovesIt)
{
    Fader fader;
    fader.setRange (0.0, 1.5);
    fader.setValue (0.4, juce::dontSendNotification);
    fader.setSize (200, 30);

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // The handlers are called directly, without a preceding mouseDown. The value is checked only
    // after all three calls, so a change by any of them that is not undone shows up.
    fader.mouseDrag (makeMouseEvent (fader, right));
    fader.mouseUp (makeMouseEvent (fader, right));
    fader.mouseDoubleClick (makeMouseEvent (fader, right));
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.4);

    // The same double-click with the left button does reset to 1.0, which proves that the button
    // made the difference.
    fader.mouseDoubleClick (makeMouseEvent (fader, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_DOUBLE_EQ (fader.getValue(), 1.0);
}

TEST (UiFader, Screenshot)
{
    ScopedLookAndFeel laf;
    Fader strip;
    strip.setSliderStyle (juce::Slider::LinearVertical);
    strip.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    strip.setRange (0.0, 1.5);
    // The skew is worked out from the current range, so setRange has to come first. With 0.5 as
    // the mid point, the value 0.5 puts the thumb halfway up.
    strip.setSkewFactorFromMidPoint (0.5);
    strip.setValue (0.5);
    strip.setSize (60, 220);

    SafeHorizontalSlider row;
    row.setRange (0.0, 2.0);
    row.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 24);
    row.setColour (juce::Slider::trackColourId, Palette::cyan);
    row.setValue (1.0);
    row.setSize (320, 30);

    savePng (sheetOf ({ &strip, &row }), "ui-faders");
}

} // namespace tra
