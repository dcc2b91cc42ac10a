// The look and feel: palette, colour table, fonts, button and slider drawing, the logo.
#include "UiTestSupport.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/LogoComponent.h"
#include "trilhora/ui/Screen.h"

namespace tra
{
using namespace tra::test;

namespace
{
// Paints one button state into a transparent image of the button's own size, so a caller can read
// back colour and alpha at a pixel. Hover and press come in as arguments and need no mouse; the
// enabled and toggle states are taken from the button itself. Set the button's size before
// calling, because the image is built from it.
juce::Image paintButtonBackground (TraLookAndFeel& lf, juce::TextButton& button, juce::Colour colour, bool highlighted, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    lf.drawButtonBackground (g, button, colour, highlighted, down);
    return image;
}
} // namespace

TEST (UiPalette, ColoursAndDerivedForms)
{
    EXPECT_EQ (Palette::background.getARGB(), 0xff0c0e13u);
    EXPECT_EQ (Palette::accent.getARGB(), 0xff7c5cffu);
    EXPECT_EQ (Palette::red.getARGB(), 0xffef4444u);

    // brighter(0.25): 255 - (255 - c) * 0.8, alpha kept
    const auto c = Palette::pressed (juce::Colour (0x80102030));
    // Worked through: red 0x10 is 16, so 255 - 0.8 * 239 = 63.8, and the cast cuts it to 63. Blue
    // 0x30 gives 89.4, so 89. The cast has to truncate here as the colour code does, since the
    // comparison is exact.
    EXPECT_EQ (c.getRed(), (juce::uint8) (255 - 0.8f * (255 - 0x10)));
    EXPECT_EQ (c.getBlue(), (juce::uint8) (255 - 0.8f * (255 - 0x30)));
    EXPECT_EQ (c.getAlpha(), 0x80);
    // Hovering uses the amount 0.12, so the distance to white is divided by 1.12: black becomes
    // 255 - 227.7 = 27.3, stored as 27.
    EXPECT_EQ (Palette::hovered (juce::Colour (0xff000000)).getRed(), (juce::uint8) (255 - 255 / 1.12f));
}

TEST (UiLookAndFeel, ColourTable)
{
    TraLookAndFeel lf;
    // The values are ARGB, alpha first: 0x667c5cff is the accent at 40 % (0x66 is 102 of 255), and
    // 0x00000000 means that no outline shows around the slider's text box.
    const std::pair<int, juce::uint32> expected[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff0c0e13 },
        { juce::TextButton::buttonColourId, 0xff1d2230 },
        { juce::TextButton::textColourOnId, 0xffffffff },
        { juce::TextEditor::highlightColourId, 0x667c5cff },
        { juce::CaretComponent::caretColourId, 0xff22d3ee },
        { juce::ComboBox::arrowColourId, 0xff8b94a8 },
        { juce::PopupMenu::backgroundColourId, 0xff151922 },
        { juce::ScrollBar::thumbColourId, 0xff262c3b },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::ToggleButton::tickColourId, 0xff22d3ee },
        { juce::AlertWindow::backgroundColourId, 0xff151922 },
        { juce::GroupComponent::textColourId, 0xff8b94a8 },
    };

    for (const auto& [id, argb] : expected)
    {
        // Puts the colour id in hex into a failure message, which would otherwise show two colours
        // and not say which row failed.
        SCOPED_TRACE (juce::String::toHexString (id).toStdString());
        EXPECT_EQ (lf.findColour (id).getARGB(), argb);
    }

    // The V4 look and feel keeps a colour scheme beside the table of colour ids, so the two are
    // checked separately.
    const auto& scheme = lf.getCurrentColourScheme();
    EXPECT_EQ (scheme.getUIColour (juce::LookAndFeel_V4::ColourScheme::menuBackground), Palette::panel);
    EXPECT_EQ (scheme.getUIColour (juce::LookAndFeel_V4::ColourScheme::defaultFill), Palette::accent);
}

TEST (UiLookAndFeel, FontsAndScrollBar)
{
    TraLookAndFeel lf;
    juce::TextButton button ("x");

    // The expected heights fit 0.42 of the button height held between 12 and 18: 20 gives 8.4 and
    // is raised to 12, 30 gives 12.6, 40 gives 16.8, and 60 gives 25.2 and is cut to 18.
    const std::pair<int, float> cases[] = { { 20, 12.0f }, { 30, 12.6f }, { 40, 16.8f }, { 60, 18.0f } };

    for (const auto& [height, fontHeight] : cases)
    {
        SCOPED_TRACE (height);
        const auto font = lf.getTextButtonFont (button, height);
        EXPECT_NEAR (font.getHeight(), fontHeight, 1.0e-4);
        EXPECT_TRUE (font.isBold());
    }

    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 15.0f);
    EXPECT_FALSE (lf.getPopupMenuFont().isBold());
    juce::ComboBox box;
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 14.0f);
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 10);

    // A label keeps the font it was given; the look and feel must hand that one back and not put a
    // fixed size in its place.
    juce::Label label;
    label.setFont (makeFont (21.0f, juce::Font::bold));
    EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), 21.0f);
}

TEST (UiLookAndFeel, DefaultTypefaceCoversPortuguese)
{
    // DejaVu Sans where no other of the framework's preferred faces is installed.
    const auto name = defaultTypefaceName();
    // The name depends on the fonts of the machine, so the test asks just for a non-empty one and
    // prints it for the log.
    EXPECT_TRUE (name.isNotEmpty());
    std::cout << "default sans-serif typeface: " << name << std::endl;

    const auto text = juce::String::fromUTF8 (u8"çãõáéêíóúàâÇÃÕÁÉÊÍÓÚÀÂ|ªº");
    const auto glyphs = glyphNumbers (makeFont (16.0f, juce::Font::bold), text);
    // One glyph per character is required before the loop, because the loop uses the glyph index
    // as the character index in its message.
    ASSERT_EQ (glyphs.size(), text.length());

    // Glyph 0 is the font's "missing glyph" shape, so a number above 0 means that the typeface
    // really has the character.
    for (int i = 0; i < glyphs.size(); ++i)
        EXPECT_GT (glyphs[i], 0) << "missing glyph for character " << i;
}

TEST (UiLookAndFeel, ButtonBackgroundStates)
{
    TraLookAndFeel lf;
    juce::TextButton button ("x");
    button.setSize (100, 30);
    const auto base = juce::Colour (0xff4060a0);

    // The middle of the 100 x 30 button, away from the outline and the corners, so it shows the
    // plain fill.
    auto centre = [] (const juce::Image& image)
    { return image.getPixelAt (50, 15); };

    EXPECT_COLOUR_NEAR (centre (paintButtonBackground (lf, button, base, false, false)), base, 1);
    // For the red channel, 0x40 is 64: hovering gives 255 - 191 / 1.12, about 84, and pressing
    // gives 255 - 191 * 0.8, about 102. The pressed case also passes highlighted as true, so
    // pressing must replace the hover brightening and not add to it.
    EXPECT_COLOUR_NEAR (centre (paintButtonBackground (lf, button, base, true, false)), base.brighter (0.12f), 1);
    EXPECT_COLOUR_NEAR (centre (paintButtonBackground (lf, button, base, true, true)), base.brighter (0.25f), 1);

    // Disabled through a parent: 40 % of the alpha, never brightened; outline at alpha 0x66.
    juce::Component parent;
    parent.addAndMakeVisible (button);
    // A component counts as disabled when its parent is, so the button changes state without a
    // call on the button itself.
    parent.setEnabled (false);
    const auto disabled = paintButtonBackground (lf, button, base, true, true);
    // 102 is 40 % of 255. Both hover and press are passed as true here, yet the colour stays the
    // unbrightened base.
    EXPECT_COLOUR_NEAR (centre (disabled), base.withAlpha ((juce::uint8) 102), 2);
    // top edge: the faint outline (alpha 0x66) over the half-covered fill (alpha 102 / 2)
    EXPECT_NEAR (disabled.getPixelAt (50, 0).getAlpha(), 0x66 + 51 * (1.0 - 0x66 / 255.0), 4);
    // The button stays a child of this parent, so the parent must be enabled again or the checks
    // below would see the faded colours.
    parent.setEnabled (true);

    // Toggled on: the "on" colour and no outline; off: a border outline at the edge.
    const auto edgeOff = paintButtonBackground (lf, button, base, false, false).getPixelAt (50, 0);
    // Alpha is forced to 255 because the edge pixel need not be opaque; just its hue is compared,
    // with a wide tolerance for the fill mixed into the outline.
    EXPECT_COLOUR_NEAR (edgeOff.withAlpha ((juce::uint8) 255), Palette::border, 12);

    button.setColour (juce::TextButton::buttonOnColourId, Palette::amber);
    button.setToggleState (true, juce::dontSendNotification);
    // The base colour is still passed in, so amber in the result shows that the drawing code looks
    // up the "on" colour from the button's toggle state.
    const auto on = paintButtonBackground (lf, button, base, false, false);
    EXPECT_COLOUR_NEAR (centre (on), Palette::amber, 1);
    EXPECT_COLOUR_NEAR (on.getPixelAt (50, 0).withAlpha ((juce::uint8) 255), Palette::amber, 12);
}

TEST (UiLookAndFeel, VerticalSliderUnityMark)
{
    ScopedLookAndFeel laf; // the slider's own colours come from the default look and feel
    auto& lf = laf.lookAndFeel;

    struct Case
    {
        double min, max;
        bool mark;
    };
    // The mark stands for the value 1.0 and is expected where 1.0 lies strictly inside the range.
    // A range that starts or ends at 1.0 gets none, nor does one that leaves it out.
    const Case cases[] = { { 0.0, 1.5, true }, { 0.0, 1.0, false }, { 1.0, 2.0, false }, { 2.0, 3.0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.min) + ".." + juce::String (c.max));
        juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        slider.setRange (c.min, c.max);
        slider.setSize (40, 200);

        juce::Image image (juce::Image::ARGB, 40, 200, true);
        juce::Graphics g (image);
        const float thumbY = 150.0f; // thumb in the lower half, away from the mark
        // The thumb position is passed in pixels and does not follow the slider's value. The
        // slider is still needed for its range, which places the mark, and for its colours.
        lf.drawLinearSlider (g, 0, 0, 40, 200, thumbY, 0.0f, 200.0f, juce::Slider::LinearVertical, slider);

        // For 0 to 1.5 the value 1.0 sits at two thirds of the length, so markY is 200 - 133.3,
        // cut to 66; y grows downwards, hence the subtraction. Without a mark the proportion is 0
        // and markY is 200, one row past the image, which jlimit brings back to 199.
        const auto p = c.mark ? slider.valueToProportionOfLength (1.0) : 0.0;
        const auto markY = (int) (200.0 - p * 200.0);
        const auto probe = image.getPixelAt (5, juce::jlimit (0, 199, markY));

        if (c.mark)
            EXPECT_COLOUR_NEAR (probe, Palette::textMuted.withAlpha ((juce::uint8) 0x99), 3);
        else
            EXPECT_EQ (probe.getAlpha(), 0);

        // groove in the centre column above the fill, fill below the thumb
        EXPECT_COLOUR_NEAR (image.getPixelAt (20, 40), Palette::background, 2);
        // With the thumb at 150, row 40 lies above it and shows bare groove, while row 190 lies
        // below it and shows the fill.
        EXPECT_COLOUR_NEAR (image.getPixelAt (20, 190), Palette::accent, 2);
        EXPECT_COLOUR_NEAR (image.getPixelAt (2, (int) thumbY - 5), TraLookAndFeel::sliderThumb, 2);
        EXPECT_COLOUR_NEAR (image.getPixelAt (10, (int) thumbY), TraLookAndFeel::sliderThumbLine, 2);
    }
}

TEST (UiLookAndFeel, HorizontalSliderAtMinimum)
{
    TraLookAndFeel lf;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setColour (juce::Slider::trackColourId, Palette::cyan);
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    juce::Graphics g (image);
    // The track runs from x 10 to 190, and the thumb position 10 is its left end, so there is no
    // length to fill.
    lf.drawLinearSlider (g, 10, 0, 180, 30, 10.0f, 10.0f, 190.0f, juce::Slider::LinearHorizontal, slider);

    EXPECT_COLOUR_NEAR (image.getPixelAt (100, 15), Palette::background, 2);        // groove, no fill
    EXPECT_COLOUR_NEAR (image.getPixelAt (10, 15), TraLookAndFeel::sliderThumb, 2); // thumb on the left end
    // The thumb reaches past the start of the track into the 10 pixel margin; a track drawn flush
    // with the image edge would cut it off.
    EXPECT_COLOUR_NEAR (image.getPixelAt (4, 15), TraLookAndFeel::sliderThumb, 30);
    EXPECT_EQ (image.getPixelAt (10, 2).getAlpha(), 0);

    juce::Image half (juce::Image::ARGB, 200, 30, true);
    juce::Graphics g2 (half);
    // Position 100 is halfway along the track: x 50 falls in the filled part, which takes the
    // track colour set on the slider, and x 150 in the empty groove.
    lf.drawLinearSlider (g2, 10, 0, 180, 30, 100.0f, 10.0f, 190.0f, juce::Slider::LinearHorizontal, slider);
    EXPECT_COLOUR_NEAR (half.getPixelAt (50, 15), Palette::cyan, 2);
    EXPECT_COLOUR_NEAR (half.getPixelAt (150, 15), Palette::background, 2);
}

TEST (UiLookAndFeel, Helpers)
{
    // Seconds are cut, not rounded (59.999 stays 00:59), negative times show as zero, and minutes
    // run on past 59 with no hours field, so 6000.5 gives 100:00.
    const std::pair<double, const char*> times[] = { { 75.9, "01:15" }, { 3600.0, "60:00" }, { -5.0, "00:00" }, { 59.999, "00:59" }, { 0.0, "00:00" }, { 6000.5, "100:00" } };

    for (const auto& [seconds, text] : times)
        EXPECT_EQ (formatMinutesSeconds (seconds), juce::String (text)) << seconds;

    juce::Label label;
    setLabelFont (label, 18.0f, 1, Palette::textMuted, juce::Justification::topLeft);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 18.0f);
    EXPECT_TRUE (label.getFont().isBold());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), Palette::textMuted);
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::topLeft));
    // Both flags start as true, so the checks pass only if the call below writes false into them.
    // The label then lets clicks through to what lies beneath it.
    bool self = true, children = true;
    label.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    juce::TextButton mute ("M");
    styleToggleButton (mute, Palette::amber);
    EXPECT_TRUE (mute.getClickingTogglesState());
    EXPECT_EQ (mute.findColour (juce::TextButton::buttonOnColourId), Palette::amber);
    EXPECT_EQ (mute.findColour (juce::TextButton::textColourOnId).getARGB(), 0xff000000u);

    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (image);
        drawPanel (g, { 0, 0, 100, 60 }, Palette::panel, 12.0f);
    }
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 30), Palette::panel, 1);
    EXPECT_NE (image.getPixelAt (50, 0), Palette::panel); // the border runs along the top
    // With a radius of 12 the pixel at the corner lies outside the arc, so nothing may be painted
    // there.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);    // rounded corner
}

TEST (UiLookAndFeel, DisableChildFocusSparesTextEditors)
{
    juce::Component root, group;
    juce::TextButton button ("b");
    juce::Slider slider;
    juce::TextEditor editor;
    // The children are added without being made visible, so the walk must also reach hidden
    // components, and the button and slider sit one level deeper inside the group.
    root.addChildComponent (group);
    group.addChildComponent (button);
    group.addChildComponent (slider);
    root.addChildComponent (editor);
    // Set explicitly so that the false expected below can come only from the walk.
    button.setWantsKeyboardFocus (true);

    disableChildFocus (root);

    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (slider.getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (group.getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (editor.getWantsKeyboardFocus());
    EXPECT_TRUE (editor.getMouseClickGrabsKeyboardFocus());

    // The editor keeps its own focus settings, but its inner components are treated like any other
    // child.
    for (auto* inner : editor.getChildren()) // the walk enters the editor's own children
        EXPECT_FALSE (inner->getMouseClickGrabsKeyboardFocus());
}

TEST (UiLogo, IconAndWordMark)
{
    ScopedLookAndFeel laf;
    ASSERT_NE (createAppIconDrawable(), nullptr);

    // The SVG text itself, read by an outside renderer.
    TempFolder temp;
    auto svg = temp / "icon.svg";
    svg.replaceWithText (getAppIconSvg());
    // Starts as a failure value, so a zero below must have been written by runTool. The check
    // needs the ImageMagick identify program on the machine.
    int exitCode = -1;
    const auto size = runTool ({ "identify", "-format", "%w %h", svg.getFullPathName() }, &exitCode);
    EXPECT_EQ (exitCode, 0);
    EXPECT_EQ (size.trim(), "512 512");

    LogoComponent plain (false), tagged (true);
    plain.setSize (360, 80);
    tagged.setSize (700, 120); // wide enough for the whole tagline
    const auto plainImage = snapshot (plain);
    const auto taggedImage = snapshot (tagged);
    savePng (sheetOf ({ &plain, &tagged }), "ui-logo");

    EXPECT_GT (plain.getFirstRunWidth(), 10.0f);
    EXPECT_GT (plain.getSecondRunWidth(), plain.getFirstRunWidth());
    EXPECT_GT (plainImage.getPixelAt (40, 40).getAlpha(), 200); // icon in the left square
    bool moreText = false;

    // Looks for any painted pixel to the right of the icon and stops at the first one; both loop
    // conditions test the flag, so the outer loop ends too.
    for (int x = 140; x < 360 && ! moreText; ++x)
        for (int y = 0; y < 80 && ! moreText; ++y)
            moreText = plainImage.getPixelAt (x, y).getAlpha() > 0;

    EXPECT_TRUE (moreText);
    EXPECT_GT (taggedImage.getPixelAt (60, 60).getAlpha(), 200);

    LogoComponent narrow (true);
    narrow.setSize (50, 100);
    // The image is dropped; the component is painted so that the widths are read after a paint, as
    // for the other logos. At 50 wide and 100 high no room is left beside the icon, and both text
    // runs have width 0.
    snapshot (narrow);
    EXPECT_EQ (narrow.getFirstRunWidth(), 0.0f);
    EXPECT_EQ (narrow.getSecondRunWidth(), 0.0f);

    bool self = true, children = true;
    narrow.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    LogoComponent bare (false);
    // A null icon is allowed: the square on the left stays empty and the words are still laid out.
    bare.setIcon (nullptr);
    bare.setSize (360, 80);
    const auto bareImage = snapshot (bare);
    EXPECT_EQ (bareImage.getPixelAt (40, 40).getAlpha(), 0);
    EXPECT_GT (bare.getFirstRunWidth(), 10.0f);
}

TEST (UiScreen, RefreshIsVirtual)
{
    struct Counting : Screen
    {
        void refresh() override { ++count; }
        int count = 0;
    };

    // Held through the base type, so the count rises only if the call reaches the override. A
    // plain Screen can also be created and refreshed, which needs a default body in the base.
    std::unique_ptr<Screen> screen = std::make_unique<Counting>();
    screen->refresh();
    EXPECT_EQ (static_cast<Counting&> (*screen).count, 1);
    Screen plain;
    plain.refresh();
}

// Asserts nothing about the look; it writes a picture of the states side by side for a person to
// judge.
TEST (UiLookAndFeel, ButtonsScreenshot)
{
    ScopedLookAndFeel laf;
    juce::TextButton normal ("Normal"), on ("Ligado"), disabled ("Desligado"), accent ("Salvar"), tall ("Alto 60");
    on.setClickingTogglesState (true);
    on.setToggleState (true, juce::dontSendNotification);
    disabled.setEnabled (false);
    accent.setColour (juce::TextButton::buttonColourId, Palette::accent);

    for (auto* b : { &normal, &on, &disabled, &accent })
        b->setSize (120, 32);

    tall.setSize (140, 60);

    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    vertical.setRange (0.0, 1.5);
    // Must follow setRange, because the skew is worked out from the current limits. With 0.5 at
    // mid-length, the value 1.0 moves from 67 % to about 77 % of the track.
    vertical.setSkewFactorFromMidPoint (0.5);
    vertical.setValue (0.8);
    vertical.setSize (40, 160);
    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    // No range is set, so JUCE's default of 0 to 10 applies and 0.4 puts the thumb near the left
    // end.
    horizontal.setValue (0.4);
    horizontal.setSize (220, 30);

    savePng (sheetOf ({ &normal, &on, &disabled, &accent, &tall, &vertical, &horizontal }), "ui-buttons-sliders");
}

} // namespace tra
