/*
 * Paints the editor's widgets from the palette and hands out one theme object shared by its
 * holders. The constructor registers the palette under the framework's colour ids; the drawing
 * methods look some of them up again through findColour, so a single component can override those,
 * and take the rest straight from the palette. Each drawing method works from its arguments alone
 * and keeps nothing between calls. Only getShared touches state outside the object, and it does so
 * under a lock.
 */
#include "groovana/editor/GroovanaLookAndFeel.h"
#include "groovana/editor/SpinLock.h"

#include "groovana/editor/EditorPalette.h"

#include <atomic>
#include <thread>

namespace groovana
{

namespace
{
std::atomic<int> sharedLock { 0 };
// Weak, so the theme lives only as long as somebody holds a shared_ptr to it and is not left over
// for static destruction at exit.
std::weak_ptr<GroovanaLookAndFeel> sharedInstance; // guarded by sharedLock

juce::Colour c (juce::uint32 argb)
{
    return juce::Colour (argb);
}
} // namespace

GroovanaLookAndFeel::GroovanaLookAndFeel()
{
    using E = EditorColours;
    // The scheme comes first because setting it makes the base class reassign its own colour ids,
    // which would overwrite the colours set below. The nine entries are positional: window, widget
    // and menu backgrounds, outline, default text and fill, highlighted text and fill, menu text.
    setColourScheme ({ E::background, E::band, E::control, E::line, E::text, E::control, E::text, E::accent, E::text });

    setColour (juce::ResizableWindow::backgroundColourId, c (E::background));
    setColour (juce::TextButton::buttonColourId, c (E::control));
    setColour (juce::TextButton::buttonOnColourId, c (E::accent));
    setColour (juce::TextButton::textColourOffId, c (E::text));
    setColour (juce::TextButton::textColourOnId, c (E::black));
    setColour (juce::ComboBox::backgroundColourId, c (E::control));
    setColour (juce::ComboBox::outlineColourId, c (E::line));
    setColour (juce::ComboBox::textColourId, c (E::text));
    setColour (juce::ComboBox::arrowColourId, c (E::dimText));
    setColour (juce::PopupMenu::backgroundColourId, c (E::band));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, c (E::accent));
    setColour (juce::PopupMenu::highlightedTextColourId, c (E::black));
    setColour (juce::PopupMenu::textColourId, c (E::text));
    setColour (juce::Label::textColourId, c (E::text));
    setColour (juce::Slider::rotarySliderFillColourId, c (E::accent));
    setColour (juce::Slider::rotarySliderOutlineColourId, c (E::line));
    setColour (juce::Slider::thumbColourId, c (E::text));
    setColour (juce::Slider::trackColourId, c (E::accent));
    setColour (juce::Slider::backgroundColourId, c (E::line));
    setColour (juce::Slider::textBoxTextColourId, c (E::text));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
    // Alpha 0x66 is 102 of 255, or 40 percent, so the selected text stays readable through the
    // highlight.
    setColour (juce::Slider::textBoxHighlightColourId, c (E::accent).withAlpha ((juce::uint8) 0x66));
    setColour (juce::TextEditor::backgroundColourId, c (E::control));
    setColour (juce::TextEditor::textColourId, c (E::text));
    setColour (juce::TextEditor::outlineColourId, c (E::line));
    setColour (juce::TextEditor::focusedOutlineColourId, c (E::accent));
    setColour (juce::TextEditor::highlightColourId, c (E::accent).withAlpha ((juce::uint8) 0x66));
    setColour (juce::CaretComponent::caretColourId, c (E::text));
    setColour (juce::ListBox::backgroundColourId, c (E::control));
    setColour (juce::ToggleButton::textColourId, c (E::text));
    setColour (juce::ToggleButton::tickColourId, c (E::accent));
    setColour (juce::AlertWindow::backgroundColourId, c (E::band));
    setColour (juce::AlertWindow::textColourId, c (E::text));
}

std::shared_ptr<GroovanaLookAndFeel> GroovanaLookAndFeel::getShared()
{
    // Held over both the check and the creation, so two callers at once cannot each make an
    // instance.
    const ScopedSpinLock lock (sharedLock);

    if (auto live = sharedInstance.lock())
        return live;

    auto created = std::make_shared<GroovanaLookAndFeel>();
    // The weak reference does not keep the object alive: the caller must store the returned
    // pointer for as long as a component uses the theme.
    sharedInstance = created;
    return created;
}

// Divides each channel's distance to 255, so a colour moves towards white without overflowing, and
// white stays white. A channel of 36 is 219 away: hovering gives 255 - 202 = 53, pressing 255 -
// 182 = 73. Alpha is kept.
juce::Colour GroovanaLookAndFeel::lightened (juce::Colour colour, bool down)
{
    const double divisor = down ? 1.2 : 1.08;
    const auto lift = [divisor] (juce::uint8 v)
    { return (juce::uint8) (255 - (int) ((255 - v) / divisor)); };
    return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
}

void GroovanaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    auto colour = backgroundColour;
    if (down || highlighted)
        colour = lightened (colour, down);

    // The half-pixel inset centres the 1-pixel outline on the edge pixels, keeping it sharp and
    // inside the button; the jmax stops a button of zero size from giving a negative box.
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax ((float) button.getWidth() - 1.0f, 0.0f), juce::jmax ((float) button.getHeight() - 1.0f, 0.0f));
    g.setColour (colour);
    g.fillRoundedRectangle (box, 6.0f);

    // A button that is toggled on shows its fill alone, without the outline.
    if (button.getToggleState())
        return;

    g.setColour (c (EditorColours::line));
    g.drawRoundedRectangle (box, 6.0f, 1.0f);
}

juce::Font GroovanaLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The text grows with the button up to 15: a height of 20 gives 11, and from 28 upwards the
    // cap applies.
    return editorFont (juce::jmin ((float) buttonHeight * 0.55f, 15.0f));
}

void GroovanaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax ((float) width - 1.0f, 0.0f), juce::jmax ((float) height - 1.0f, 0.0f));
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, 6.0f, 1.0f);

    // The arrow hangs from the right edge and ignores the button rectangle passed in: at width 100
    // it spans x 80 to 88, 4 pixels high around the middle.
    const float w = (float) width, mid = (float) height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (w - 20.0f, mid - 2.0f);
    chevron.lineTo (w - 16.0f, mid + 2.0f);
    chevron.lineTo (w - 12.0f, mid - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (1.5f));
}

void GroovanaLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only the plain horizontal style is drawn here; vertical, bar and multi-thumb sliders go to
    // the base class with their arguments unchanged.
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const float left = (float) x;
    const float ty = (float) y + (float) (height - 4) / 2.0f;
    g.setColour (c (EditorColours::line));
    g.fillRoundedRectangle (left, ty, (float) width, 4.0f, 2.0f);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    // sliderPos is a pixel position, not a proportion, so the filled length is its distance from
    // the left end; a position left of the track gives zero width instead of a negative one.
    g.fillRoundedRectangle (juce::jmin (left, sliderPos), ty, juce::jmax (sliderPos - left, 0.0f), 4.0f, 2.0f);

    g.setColour (c (EditorColours::text));
    g.fillEllipse (sliderPos - 6.0f, (float) y + (float) height / 2.0f - 6.0f, 12.0f, 12.0f);
}

void GroovanaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float p, float startAngle, float endAngle, juce::Slider& slider)
{
    const float bw = (float) juce::jmax (width - 8, 0), bh = (float) juce::jmax (height - 8, 0);
    const float cx = (float) x + 4.0f + bw / 2.0f, cy = (float) y + 4.0f + bh / 2.0f;
    const float radius = juce::jmin (bw, bh) / 2.0f;
    const float lineWidth = juce::jmax (radius * 0.14f, 3.0f);
    // A stroke lies half on each side of its path, so the path moves in by half the line width to
    // keep the outer edge within radius. A 64 by 64 knob has radius 28, line width 3.92 and arc
    // radius 26.04.
    const float arcRadius = radius - lineWidth / 2.0f;
    const juce::PathStrokeType stroke (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const auto strokeArc = [&] (float from, float to, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, stroke);
    };

    strokeArc (startAngle, endAngle, c (EditorColours::line));

    const float value = startAngle + p * (endAngle - startAngle);
    // The value arc starts at the value zero when the range crosses it, otherwise at the start
    // angle. With an unskewed range of -12 to 12 the proportion is 0.5, so the arc grows either
    // way from the middle.
    float zeroProportion = 0.0f;
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        zeroProportion = (float) slider.valueToProportionOfLength (0.0);
    const float zero = startAngle + zeroProportion * (endAngle - startAngle);

    // At zero nothing is drawn, as the rounded stroke ends would leave a dot. The smaller angle
    // goes first, so values below zero are drawn in the same direction.
    if (std::abs (value - zero) > 0.001f)
        strokeArc (juce::jmin (value, zero), juce::jmax (value, zero), slider.findColour (juce::Slider::rotarySliderFillColourId));

    const float cap = arcRadius - 1.4f * lineWidth;
    g.setColour (c (EditorColours::control));
    g.fillEllipse (cx - cap, cy - cap, cap * 2.0f, cap * 2.0f);

    // Angles run clockwise from the top, hence sine for x and minus cosine for y: angle 0 points
    // straight up. The pointer covers 30 to 80 percent of the cap's radius.
    const float s = std::sin (value), co = std::cos (value);
    g.setColour (c (EditorColours::text));
    g.drawLine (cx + s * 0.3f * cap, cy - co * 0.3f * cap, cx + s * 0.8f * cap, cy - co * 0.8f * cap, 2.5f);
}

juce::Label* GroovanaLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label and gives it the slider's colours, so the changes below must
    // follow it; they make the value dim although the slider's own text colour is the bright one.
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (editorFont (13.0f));
    label->setColour (juce::Label::textColourId, c (EditorColours::dimText));
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    return label;
}

} // namespace groovana
