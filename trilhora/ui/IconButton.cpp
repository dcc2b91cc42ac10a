/*
 * Paints a rounded button from a fill colour, a vector icon and an optional caption. Icons are
 * built as paths on a 10 x 10 grid and scaled to the button at paint time, so one description
 * serves every size. The setters store the new icon, colour or caption and ask for a repaint;
 * paintButton then derives the whole layout from the current size and those stored values, keeping
 * no geometry between paints.
 */
#include "trilhora/ui/IconButton.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"

#include <cmath>

namespace tra
{

namespace
{
// Starts a new sub-path at the first point, joins the others with lines and closes the shape, so
// callers list each corner once and can add several polygons to one path.
void addPolygon (juce::Path& p, std::initializer_list<juce::Point<float>> points)
{
    bool first = true;

    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);

        first = false;
    }

    p.closeSubPath();
}
} // namespace

juce::Path IconButton::createIconPath (int kind)
{
    juce::Path p;

    switch (kind)
    {
        case play:
            // An equilateral triangle of side 10: its height is 10 * sqrt(3) / 2, about 8.66.
            addPolygon (p, { { 0, 0 }, { 0, 10 }, { 8.66f, 5 } });
            break;
        case pause:
            p.addRoundedRectangle (0.0f, 0.0f, 3.4f, 10.0f, 0.6f);
            p.addRoundedRectangle (6.6f, 0.0f, 3.4f, 10.0f, 0.6f);
            break;
        case stop:
            p.addRoundedRectangle (0.0f, 0.0f, 10.0f, 10.0f, 1.2f);
            break;
        case previous:
            p.addRectangle (0.0f, 0.0f, 1.8f, 10.0f);
            addPolygon (p, { { 10, 0 }, { 10, 10 }, { 2, 5 } });
            break;
        case next:
            addPolygon (p, { { 0, 0 }, { 0, 10 }, { 8, 5 } });
            p.addRectangle (8.2f, 0.0f, 1.8f, 10.0f);
            break;
        case add:
            p.addRectangle (4.1f, 0.0f, 1.8f, 10.0f);
            p.addRectangle (0.0f, 4.1f, 10.0f, 1.8f);
            break;
        case folder:
            addPolygon (p, { { 0, 1.5f }, { 4, 1.5f }, { 5, 3 }, { 10, 3 }, { 10, 9 }, { 0, 9 } });
            break;
        case save:
            p.addRoundedRectangle (0.0f, 0.0f, 10.0f, 10.0f, 1.2f);
            p.addRectangle (2.2f, 1.2f, 5.6f, 2.8f);
            p.addEllipse (3.4f, 5.2f, 3.2f, 3.2f);
            // Even-odd filling turns the rectangle and circle inside the outer square into holes;
            // with non-zero winding they could merge into a solid block.
            p.setUsingNonZeroWinding (false);
            break;
        case metronome:
            addPolygon (p, { { 3, 0 }, { 7, 0 }, { 10, 10 }, { 0, 10 } });
            p.addRectangle (4.6f, 1.5f, 0.9f, 7.0f);
            p.setUsingNonZeroWinding (false);
            break;
        case back:
            addPolygon (p, { { 7, 0 }, { 7, 10 }, { 0, 5 } });
            break;
        case settings:
        {
            // An eight-pointed star: outer points lie at radius 5 every 45 degrees, and inner ones
            // at radius 3.6 half a step later. Using sin for x and minus cos for y starts at the
            // top and goes clockwise, so i = 0 gives (5, 0) and then about (6.38, 1.67).
            const auto pi = juce::MathConstants<float>::pi;

            for (int i = 0; i < 8; ++i)
            {
                const auto a = (float) i * pi / 4.0f;
                const auto b = a + pi / 8.0f;
                const juce::Point<float> outer (5.0f + 5.0f * std::sin (a), 5.0f - 5.0f * std::cos (a));
                const juce::Point<float> inner (5.0f + 3.6f * std::sin (b), 5.0f - 3.6f * std::cos (b));

                if (i == 0)
                    p.startNewSubPath (outer);
                else
                    p.lineTo (outer);

                p.lineTo (inner);
            }

            p.closeSubPath();
            p.addEllipse (3.2f, 3.2f, 3.6f, 3.6f);
            // Even-odd filling makes the central circle a hole.
            p.setUsingNonZeroWinding (false);
            break;
        }
        case remove:
            p.addRectangle (0.5f, 1.2f, 9.0f, 1.3f);
            p.addRectangle (3.5f, 0.0f, 3.0f, 1.2f);
            p.addRoundedRectangle (1.5f, 3.2f, 7.0f, 6.8f, 0.8f);
            break;
        case up:
            addPolygon (p, { { 0, 8 }, { 10, 8 }, { 5, 1 } });
            break;
        case down:
            addPolygon (p, { { 0, 2 }, { 10, 2 }, { 5, 9 } });
            break;
        case edit:
            addPolygon (p, { { 0, 10 }, { 0.6f, 7.4f }, { 7.4f, 0.6f }, { 9.4f, 2.6f }, { 2.6f, 9.4f } });
            break;
        case rewind:
            addPolygon (p, { { 5, 0 }, { 5, 10 }, { 0, 5 } });
            addPolygon (p, { { 10, 0 }, { 10, 10 }, { 5, 5 } });
            break;
        case forward:
            addPolygon (p, { { 0, 0 }, { 0, 10 }, { 5, 5 } });
            addPolygon (p, { { 5, 0 }, { 5, 10 }, { 10, 5 } });
            break;
        // An unknown kind leaves the path empty, and paintButton then draws no icon.
        default:
            break;
    }

    return p;
}

IconButton::IconButton (int iconKind, juce::Colour baseColour, const juce::String& tooltip) :
    juce::Button ({}),
    icon (iconKind),
    colour (baseColour)
{
    setTooltip (tooltip);
}

IconButton::~IconButton() = default;

void IconButton::setLabel (const juce::String& newLabel)
{
    label = newLabel;
    repaint();
}

void IconButton::setIcon (int newIcon, juce::Colour newColour)
{
    icon = newIcon;
    colour = newColour;
    repaint();
}

void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool enabled = isEnabled();
    const auto fill = Palette::forButtonState (colour, enabled, shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted, 0.35f);

    // One pixel is left free on each side, which also gives the outline's stroke room. The lower
    // limit of 0 keeps a button under 2 pixels from yielding a negative size.
    const auto w = (float) juce::jmax (0, getWidth() - 2);
    const auto h = (float) juce::jmax (0, getHeight() - 2);
    const juce::Rectangle<float> area (1.0f, 1.0f, w, h);
    const auto corner = juce::jmin (0.3f * h, 12.0f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);

    // The test uses the base colour, not the state-dependent fill, so a control-coloured button
    // keeps its outline while hovered, pressed or disabled.
    if (colour == Palette::control)
    {
        g.setColour (Palette::border);
        g.drawRoundedRectangle (area, corner, 1.0f);
    }

    // The inset on all four sides follows the height: h = 40 gives 11.2, leaving a box 17.6 high.
    const auto inset = 0.28f * h;
    const juce::Rectangle<float> box (1.0f + inset, 1.0f + inset, juce::jmax (0.0f, w - 2.0f * inset), juce::jmax (0.0f, h - 2.0f * inset));
    const auto foreground = enabled ? Palette::text : Palette::textMuted;
    auto iconArea = box;

    if (label.isNotEmpty())
    {
        // The icon takes a square at the left of the box and the caption gets the rest. In a box
        // narrower than it is tall, the square uses the full width, gap becomes 0 and no text is
        // drawn.
        const auto side = juce::jmin (box.getWidth(), box.getHeight());
        const auto gap = juce::jmin (8.0f, box.getWidth() - side);
        iconArea = box.withWidth (side);

        const juce::Rectangle<float> textArea (box.getX() + side + gap, box.getY(), box.getWidth() - side - gap, box.getHeight());
        const auto fontHeight = juce::jmin (0.38f * h, 16.0f);

        if (fontHeight >= 1.0f && textArea.getWidth() > 0.0f && textArea.getHeight() > 0.0f)
        {
            g.setColour (foreground);
            g.setFont (makeFont (fontHeight, juce::Font::bold));
            g.drawText (label, textArea, juce::Justification::centredLeft, true);
        }
    }

    auto path = createIconPath (icon);

    if (! path.isEmpty() && iconArea.getWidth() > 0.0f && iconArea.getHeight() > 0.0f)
    {
        // Scales with proportions kept and centres the result, so an icon that does not fill its
        // 10 x 10 grid still fits the area undistorted.
        path.applyTransform (path.getTransformToScaleToFit (iconArea, true, juce::Justification::centred));
        g.setColour (foreground);
        g.fillPath (path);
    }
}

} // namespace tra
