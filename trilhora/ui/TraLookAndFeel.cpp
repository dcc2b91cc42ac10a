/*
 * Gives the standard widgets the palette's colours and draws alerts, buttons and linear sliders in
 * the program's own style. The constructor passes a colour scheme to the base class and then sets
 * individual colour ids, which the drawing methods look up through the component, so a colour set
 * on one component wins. Fonts come from makeFont. The free functions at the end apply the same
 * style to labels, panels and toggle buttons, format a time, and switch off keyboard focus below a
 * component.
 */
#include "trilhora/ui/TraLookAndFeel.h"

#include "trilhora/ui/FontShim.h"

namespace tra
{

namespace
{
juce::LookAndFeel_V4::ColourScheme makeScheme()
{
    // The values are positional, in the order of LookAndFeel_V4's colour scheme: window, widget
    // and menu backgrounds, outline, default text, default fill, highlighted text, highlighted
    // fill and menu text.
    return { Palette::background, Palette::control, Palette::panel, Palette::border, Palette::text, Palette::accent, Palette::text, Palette::accent, Palette::text };
}
} // namespace

TraLookAndFeel::TraLookAndFeel() :
    common::FrameworkTextsLookAndFeel (makeScheme())
{
    using namespace juce;

    // Applied after the base constructor has set its defaults from the scheme, so these entries
    // override them; ids not listed keep the base value. The selection highlight uses alpha 0x66,
    // 40%, so selected text stays readable on it.
    const std::pair<int, Colour> colourTable[] = {
        { ResizableWindow::backgroundColourId, Palette::background },
        { TextButton::buttonColourId, Palette::control },
        { TextButton::buttonOnColourId, Palette::accent },
        { TextButton::textColourOffId, Palette::text },
        { TextButton::textColourOnId, Colour (0xffffffff) },
        { TextEditor::backgroundColourId, Palette::control },
        { TextEditor::outlineColourId, Palette::border },
        { TextEditor::focusedOutlineColourId, Palette::accent },
        { TextEditor::textColourId, Palette::text },
        { TextEditor::highlightColourId, Palette::accent.withAlpha ((uint8) 0x66) },
        { CaretComponent::caretColourId, Palette::cyan },
        { ComboBox::backgroundColourId, Palette::control },
        { ComboBox::outlineColourId, Palette::border },
        { ComboBox::textColourId, Palette::text },
        { ComboBox::arrowColourId, Palette::textMuted },
        { PopupMenu::backgroundColourId, Palette::panel },
        { PopupMenu::highlightedBackgroundColourId, Palette::accent },
        { ListBox::backgroundColourId, Palette::panel },
        { ListBox::outlineColourId, Palette::border },
        { Label::textColourId, Palette::text },
        { ScrollBar::thumbColourId, Palette::raised },
        { Slider::thumbColourId, Palette::text },
        { Slider::trackColourId, Palette::accent },
        { Slider::backgroundColourId, Palette::raised },
        { Slider::textBoxTextColourId, Palette::text },
        { Slider::textBoxBackgroundColourId, Palette::control },
        { Slider::textBoxOutlineColourId, Colour (0x00000000) },
        { ToggleButton::textColourId, Palette::text },
        { ToggleButton::tickColourId, Palette::cyan },
        { ToggleButton::tickDisabledColourId, Palette::textMuted },
        { AlertWindow::backgroundColourId, Palette::panel },
        { AlertWindow::textColourId, Palette::text },
        { AlertWindow::outlineColourId, Palette::border },
        { HyperlinkButton::textColourId, Palette::cyan },
        { GroupComponent::outlineColourId, Palette::border },
        { GroupComponent::textColourId, Palette::textMuted },
    };

    for (const auto& [id, colour] : colourTable)
        setColour (id, colour);
}

TraLookAndFeel::~TraLookAndFeel() = default;

// The square starts 22 pixels below the top and its side is at most the height less 40, so at
// least 18 pixels stay free beneath it.
juce::Rectangle<float> TraLookAndFeel::alertIconArea (juce::Rectangle<int> bounds)
{
    // Inside the box, clear of its rounded corner, in the space the text leaves on the left.
    const auto side = (float) juce::jmin (alertIconSpace - 24, bounds.getHeight() - 40);
    return { (float) bounds.getX() + 14.0f, (float) bounds.getY() + 22.0f, side, side };
}

void TraLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    // The text position is worked out below from the box and the icon space instead.
    juce::ignoreUnused (textArea);
    const auto cornerSize = 4.0f;

    // The alert window is opaque: every pixel is painted, the corners outside the rounded
    // background too (JUCE 8 leaves an opaque component's pixels as they were).
    g.fillAll (alert.findColour (juce::AlertWindow::outlineColourId));

    // Shrinking by one pixel leaves a rim of the outline colour just painted. The clip then keeps
    // later drawing off that rim.
    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    // Stays 0 for an alert without an icon, so its text starts at the box's left edge.
    int iconSpaceUsed = 0;
    const auto type = alert.getAlertType();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = alertIconArea (bounds);
        juce::Path icon;
        juce::Colour colour;
        char character;

        // A warning gets '!' in a triangle with rounded corners; the other types get a circle with
        // 'i' for information or '?' otherwise.
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = juce::Colour (0x66ff2a00);
        }
        else
        {
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (area);
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
        }

        juce::GlyphArrangement glyphs;
        // The character is centred in the lower 88% of the area. For an area 50 high, it gets a
        // font height of 30 and a space starting 6 pixels down.
        glyphs.addFittedText (makeFont (area.getHeight() * 0.6f, juce::Font::bold), juce::String::charToString ((juce::juce_wchar) (juce::uint8) character), area.getX(), area.getY() + area.getHeight() * 0.12f, area.getWidth(), area.getHeight() * 0.88f, juce::Justification::centred, false);
        glyphs.createPath (icon);
        // The character's outline joins the same path as its shape, and even-odd filling cuts it
        // out so the box background shows through.
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);
        iconSpaceUsed = alertIconSpace;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(), bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

int TraLookAndFeel::getDefaultScrollbarWidth()
{
    return scrollbarWidth;
}

void TraLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled(); // false also when a parent is disabled
    // A toggled-on button takes its fill from buttonOnColourId instead of the colour passed in,
    // and the state change is applied to whichever was chosen.
    const auto colour = Palette::forButtonState (on ? button.findColour (juce::TextButton::buttonOnColourId)
                                                    : backgroundColour,
                                                 enabled,
                                                 shouldDrawButtonAsDown,
                                                 shouldDrawButtonAsHighlighted,
                                                 0.4f);

    // The half-pixel offset puts the centre of the one-pixel stroke on pixel centres: a button 100
    // wide gets an area from 0.5 to 99.5, and the stroke covers exactly 0 to 100.
    const auto w = (float) juce::jmax (0, button.getWidth() - 1);
    const auto h = (float) juce::jmax (0, button.getHeight() - 1);
    const auto corner = juce::jmin (0.3f * h, 8.0f);
    const juce::Rectangle<float> area (0.5f, 0.5f, w, h);

    g.setColour (colour);
    g.fillRoundedRectangle (area, corner);

    // Only buttons that are off get an outline. For a disabled one, alpha 0x66 is 102 / 255 = 0.4,
    // the same fade as the fill.
    if (! on)
    {
        g.setColour (enabled ? Palette::border : Palette::border.withAlpha ((juce::uint8) 0x66));
        g.drawRoundedRectangle (area, corner, 1.0f);
    }
}

float TraLookAndFeel::textButtonFontHeight (int buttonHeight) noexcept
{
    // A height of 36 gives 15.12. Heights below about 28.6 stay at 12 and those above about 42.9
    // at 18.
    return juce::jlimit (12.0f, 18.0f, 0.42f * (float) buttonHeight);
}

juce::Font TraLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return makeFont (textButtonFontHeight (buttonHeight), juce::Font::bold);
}

juce::Font TraLookAndFeel::getPopupMenuFont()
{
    return makeFont (15.0f);
}

juce::Font TraLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (14.0f);
}

juce::Font TraLookAndFeel::getLabelFont (juce::Label& label)
{
    // Returns the label's own font, so the one given by setLabelFont is what gets drawn.
    return label.getFont();
}

void TraLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using juce::Rectangle;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const auto fill = slider.findColour (juce::Slider::trackColourId);

    if (style == juce::Slider::LinearVertical)
    {
        // Centres a groove 6 pixels wide: with fw = 46 it starts 20 pixels in.
        const auto columnX = fx + (fw - 6.0f) / 2.0f;

        g.setColour (Palette::background);
        g.fillRoundedRectangle (Rectangle<float> (columnX, fy, 6.0f, fh), 3.0f);

        g.setColour (fill);
        // sliderPos is a pixel coordinate and y grows downwards, so the filled part runs from the
        // thumb to the bottom. The limit of 0 covers a position below the groove.
        g.fillRoundedRectangle (Rectangle<float> (columnX, sliderPos, 6.0f, juce::jmax (0.0f, fy + fh - sliderPos)), 3.0f);

        // Unity gain is marked only strictly inside the range (asking for a value outside it would
        // be a range error).
        const auto unity = slider.getMinimum() < 1.0 && 1.0 < slider.getMaximum() ? slider.valueToProportionOfLength (1.0) : 0.0;

        // The 0.0 used when 1.0 is not inside the range fails this test, so no mark is drawn.
        if (unity > 0.0 && unity < 1.0)
        {
            // The proportion counts from the bottom, hence the subtraction: fy = 10, fh = 200 and
            // unity = 0.75 put the line at y = 60. valueToProportionOfLength takes the slider's
            // skew into account, so the mark agrees with the thumb.
            const auto lineY = (int) (fy + fh - (float) unity * fh);
            g.setColour (Palette::textMuted.withAlpha ((juce::uint8) 0x99));
            g.drawHorizontalLine (lineY, fx + 2.0f, fx + fw - 2.0f);
        }

        const auto thumbW = juce::jmin (40.0f, fw);
        const auto thumbX = fx + (fw - thumbW) / 2.0f;
        g.setColour (sliderThumb);
        // The thumb is 22 high and centred on sliderPos, so it reaches 11 pixels beyond the groove
        // at either end of the travel.
        g.fillRoundedRectangle (Rectangle<float> (thumbX, sliderPos - 11.0f, thumbW, 22.0f), 4.0f);

        // The line is inset 4 pixels on both sides, so a thumb of 8 pixels or less has no room for
        // it.
        if (thumbW > 8.0f)
        {
            g.setColour (sliderThumbLine);
            g.drawHorizontalLine ((int) sliderPos, thumbX + 4.0f, thumbX + thumbW - 4.0f);
        }

        return;
    }

    if (style == juce::Slider::LinearHorizontal)
    {
        const auto grooveY = fy + (fh - 5.0f) / 2.0f;

        g.setColour (Palette::background);
        g.fillRoundedRectangle (Rectangle<float> (fx, grooveY, fw, 5.0f), 2.5f);

        g.setColour (fill);
        // The fill runs from the left edge to the thumb: fx = 10 and sliderPos = 110 give 100
        // pixels. A position left of fx gives width 0.
        g.fillRoundedRectangle (Rectangle<float> (juce::jmin (fx, sliderPos), grooveY, juce::jmax (0.0f, sliderPos - fx), 5.0f), 2.5f);

        g.setColour (sliderThumb);
        g.fillEllipse (Rectangle<float> (14.0f, 14.0f).withCentre ({ sliderPos, fy + fh / 2.0f }));
        return;
    }

    // Other slider styles keep the base drawing; the two styles above return early so it does not
    // paint over them.
    juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

//==============================================================================
void setLabelFont (juce::Label& label, float height, int styleFlags, juce::Colour colour, juce::Justification justification)
{
    label.setFont (makeFont (height, styleFlags));
    label.setColour (juce::Label::textColourId, colour);

    if (label.getJustificationType() != justification)
        label.setJustificationType (justification);

    // Clicks pass through the label and its children to the component behind, so a caption laid
    // over a clickable row does not block it.
    label.setInterceptsMouseClicks (false, false);
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, float corner)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);

    // Insetting by half a pixel keeps the one-pixel stroke inside the area that was filled, and
    // the size limits handle areas narrower than a pixel.
    const juce::Rectangle<float> outline (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f), juce::jmax (0.0f, area.getHeight() - 1.0f));
    g.setColour (Palette::border.withAlpha ((juce::uint8) 0xb2));
    g.drawRoundedRectangle (outline, corner, 1.0f);
}

void styleToggleButton (juce::Button& button, juce::Colour onColour)
{
    // Each click now flips the toggle state, which drawButtonBackground reads to choose the on
    // colour set here.
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonOnColourId, onColour);
    // Replaces the white on-text of this look with black for this button alone.
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
}

juce::String formatMinutesSeconds (double seconds)
{
    // Negative values, zero and NaN fail the comparison and give 0. The cap comes before the cast
    // because converting a double too large for int is undefined.
    const auto whole = seconds > 0.0 ? (int) juce::jmin (seconds, (double) std::numeric_limits<int>::max()) : 0;
    // Fractions are dropped and minutes do not roll over into hours: 125.9 gives "02:05" and 3600
    // gives "60:00".
    return juce::String::formatted ("%02d:%02d", whole / 60, whole % 60);
}

void disableChildFocus (juce::Component& component)
{
    // Walks the whole tree below the component but leaves the component itself unchanged. Text
    // editors keep their focus settings so they can still be typed in, though their own children
    // are visited too. Only children present at the time of the call are affected, so call it
    // after they have been added.
    for (auto* child : component.getChildren())
    {
        if (dynamic_cast<juce::TextEditor*> (child) == nullptr)
        {
            child->setWantsKeyboardFocus (false);
            child->setMouseClickGrabsKeyboardFocus (false);
        }

        disableChildFocus (*child);
    }
}

} // namespace tra
