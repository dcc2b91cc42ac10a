// The editor's look and feel, checked on rendered images: button outlines and states, caption
// fonts, knob value arcs, combo chevrons and the colour scheme's overrides.
#include "EditorTestSupport.h"

#include "FileChooserSupport.h"
#include "groovana/editor/GroovanaLookAndFeel.h"

using namespace groovana;
using namespace groovana::test;

namespace
{
// The fixture owns the look and feel and components only borrow it by pointer, so tests that
// attach it reset the component with setLookAndFeel (nullptr) before the component goes away.
struct GroovanaLookAndFeelImages : public ::testing::Test
{
    GroovanaLookAndFeelImages() { ignoreXErrors(); }

    /** Counts pixels close to a colour (any alpha above a half). */
    static int pixelsLike (const juce::Image& image, juce::Colour colour, int tolerance = 40)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The comparison is strict and per channel. For the accent 0xffff7a1a and a
                // tolerance of 40 it accepts red 216 to 255, green 83 to 161 and blue 0 to 65,
                // which takes in blended edge pixels as well as the flat colour.
                if (p.getAlpha() > 128 && std::abs (p.getRed() - colour.getRed()) < tolerance && std::abs (p.getGreen() - colour.getGreen()) < tolerance && std::abs (p.getBlue() - colour.getBlue()) < tolerance)
                    ++n;
            }
        return n;
    }

    // Renders an 80 by 80 rotary slider without a text box, so that the pixels counted come from
    // the dial alone. The snapshot is taken while the look and feel is still attached.
    juce::Image knob (double minimum, double maximum, double value)
    {
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lf);
        slider.setRange (minimum, maximum);
        slider.setValue (value, juce::dontSendNotification);
        slider.setSize (80, 80);
        auto image = snapshot (slider);
        slider.setLookAndFeel (nullptr);
        return image;
    }

    GroovanaLookAndFeel lf;
    const juce::Colour accent { 0xffff7a1a }, line { 0xff2e343e };
};
} // namespace

TEST_F (GroovanaLookAndFeelImages, AToggledOnButtonHasNoOutline)
{
    juce::TextButton button ("Loop");
    button.setLookAndFeel (&lf);
    button.setSize (110, 34);

    const auto off = snapshot (button);
    button.setToggleState (true, juce::dontSendNotification);
    // Both states are rendered from the same button, so the toggle is the one difference between
    // the images.
    const auto on = snapshot (button);
    button.setLookAndFeel (nullptr);

    // (55, 0) is the middle of the top edge and (0, 17) the middle of the left edge, both well
    // away from the corners. Exact ARGB values are compared, so the outline has to cover these
    // pixels fully.
    EXPECT_EQ (off.getPixelAt (55, 0).getARGB(), line.getARGB());
    EXPECT_EQ (off.getPixelAt (0, 17).getARGB(), line.getARGB());
    EXPECT_NE (on.getPixelAt (55, 0).getARGB(), line.getARGB());
    // x = 8 lies inside the outline but left of the centred caption, so the plain fill is read.
    EXPECT_EQ (on.getPixelAt (8, 17).getARGB(), accent.getARGB()); // button colour when on
    EXPECT_EQ (off.getPixelAt (8, 17).getARGB(), 0xff242931u);
    savePng (off, "groovana-lf-button-off");
    savePng (on, "groovana-lf-button-on");
}

TEST_F (GroovanaLookAndFeelImages, PressedIsLighterThanHoveredIsLighterThanIdle)
{
    juce::TextButton button;
    button.setSize (60, 30);
    const auto base = juce::Colour (0x80242931); // alpha kept as it is

    const auto centre = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        // The background is drawn directly, without a mouse, so the hover and press flags can be
        // chosen freely. The image starts out transparent.
        lf.drawButtonBackground (g, button, base, highlighted, down);
        return image.getPixelAt (30, 15);
    };

    // A pressed button is also under the mouse, hence both flags for the last one.
    const auto idle = centre (false, false), hovered = centre (true, false), pressed = centre (true, true);
    EXPECT_GT (hovered.getBrightness(), idle.getBrightness());
    EXPECT_GT (pressed.getBrightness(), hovered.getBrightness());

    const auto lifted = GroovanaLookAndFeel::lightened (base, true);
    EXPECT_EQ (lifted.getAlpha(), base.getAlpha());
    // Lightening divides the distance to 255 by a factor, 1.2 when pressed and 1.08 when hovered.
    // Red 0x24 is 36: 219 / 1.2 is cut to 182, giving 73. Green 0x29 is 41: 214 / 1.08 is cut to
    // 198, giving 57.
    EXPECT_EQ (lifted.getRed(), 255 - (int) ((255 - 0x24) / 1.2));
    EXPECT_EQ (GroovanaLookAndFeel::lightened (base, false).getGreen(), 255 - (int) ((255 - 0x29) / 1.08));
}

TEST_F (GroovanaLookAndFeelImages, CaptionFontFollowsTheButtonHeightUpTo15)
{
    juce::TextButton button;
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 40).getHeight(), 15.0f);
    // 11 is 0.55 of the height of 20. The same ratio at 40 would give 22, so the 15 above shows
    // the cap.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 20).getHeight(), 11.0f);
}

TEST_F (GroovanaLookAndFeelImages, KnobsShowTheirValueFromZeroOrFromTheStart)
{
    // A range that spans zero draws its arc from zero, other ranges from their minimum. The value
    // sits on that origin in centred and fromStart, so no accent may appear in either.
    const auto centred = knob (-12.0, 12.0, 0.0);
    const auto up = knob (-12.0, 12.0, 6.0);
    const auto fromStart = knob (0.0, 3.0, 0.0);
    const auto raised = knob (0.0, 3.0, 1.0);
    savePng (up, "groovana-lf-knob-plus6");

    EXPECT_EQ (pixelsLike (centred, accent), 0);
    EXPECT_EQ (pixelsLike (fromStart, accent), 0);
    EXPECT_GT (pixelsLike (raised, accent), 20);

    // At +6 the arc lies between the top (the zero point) and the end on the right only.
    int left = 0, right = 0;
    // Only exact accent pixels count here, leaving out blended edges. The split is at 36 rather
    // than at the centre, 40, so an arc start that reaches a few pixels past the top centre still
    // counts as right.
    for (int y = 0; y < up.getHeight(); ++y)
        for (int x = 0; x < up.getWidth(); ++x)
            if (up.getPixelAt (x, y).getARGB() == accent.getARGB())
                (x < 36 ? left : right) += 1;
    EXPECT_GT (right, 20);
    EXPECT_EQ (left, 0);
}

TEST_F (GroovanaLookAndFeelImages, ANarrowComboStillDrawsTheChevron)
{
    juce::ComboBox combo;
    combo.setLookAndFeel (&lf);
    // At 20 pixels wide there is little room beside the chevron, yet some pixels in the arrow
    // colour must remain.
    combo.setSize (20, 30);
    const auto narrow = snapshot (combo);
    combo.setLookAndFeel (nullptr);
    EXPECT_GT (pixelsLike (narrow, juce::Colour (0xff8a93a0), 30), 0);
}

TEST (GroovanaLookAndFeel, ComponentColoursOverrideTheScheme)
{
    GroovanaLookAndFeel lf;
    // Pairs of a JUCE colour id and the ARGB value expected for it. Ids are printed in hex on
    // failure, the form in which JUCE defines them.
    const std::pair<int, juce::uint32> colours[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff111317 },
        { juce::TextButton::buttonOnColourId, 0xffff7a1a },
        { juce::TextButton::textColourOnId, 0xff000000 },
        { juce::ComboBox::arrowColourId, 0xff8a93a0 },
        { juce::PopupMenu::backgroundColourId, 0xff1a1d23 },
        { juce::PopupMenu::highlightedTextColourId, 0xff000000 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Slider::textBoxHighlightColourId, 0x66ff7a1a },
        { juce::TextEditor::focusedOutlineColourId, 0xffff7a1a },
        { juce::ListBox::backgroundColourId, 0xff242931 },
        { juce::AlertWindow::backgroundColourId, 0xff1a1d23 },
        { juce::ToggleButton::tickColourId, 0xffff7a1a },
    };

    for (const auto& [id, argb] : colours)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << id;

    // The scheme itself is checked too, because LookAndFeel_V4 code may read its colours there
    // instead of through a colour id.
    EXPECT_EQ (lf.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::highlightedFill).getARGB(),
               0xffff7a1au);

    juce::Slider slider;
    // createSliderTextBox returns a new label that the caller must delete, so the unique_ptr takes
    // it over.
    std::unique_ptr<juce::Label> box (lf.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 13.0f);
    EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), 0xff8a93a0u);
}

TEST (GroovanaLookAndFeel, FileChooserShowsDatesAndTheFileCaptionInPortuguese)
{
    GroovanaLookAndFeel lookAndFeel;
    test_support::expectChooserInPortuguese (lookAndFeel, "groovana-file-chooser");
}
