/*
 * Turns a text into a grid of dark and light modules and draws it scaled to the component. setText
 * rebuilds the grid; a size of zero means there is no code, and paint then draws the fallback text
 * instead.
 */
#include "trilhora/remote/QrView.h"

#include "common/platform/QrImage.h"

namespace tra
{

QrView::QrView() = default;
QrView::~QrView() = default;

void QrView::setText (const juce::String& text, const juce::String& newFallback)
{
    // Reset first, so an empty text or an invalid image leaves nothing of the previous code.
    modules.clear();
    size = 0;
    fallback = newFallback;

    if (text.isNotEmpty())
    {
        const auto image = common::makeQrImage (text, 1, 0);

        if (image.isValid())
        {
            size = image.getWidth();
            modules.resize ((size_t) (size * size));

            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    modules[(size_t) (x + y * size)] = image.getPixelAt (x, y).getBrightness() < 0.5f;
        }
    }

    repaint();
}

juce::Rectangle<int> QrView::squareBounds() const
{
    const int side = juce::jmin (getWidth(), getHeight());
    return { (getWidth() - side) / 2, (getHeight() - side) / 2, side, side };
}

void QrView::paint (juce::Graphics& g)
{
    const auto square = squareBounds();
    g.setColour (juce::Colour (0xffffffff));
    g.fillRoundedRectangle (square.toFloat(), 10.0f);

    if (size > 0)
    {
        // With 21 modules in a 290 pixel square, a module is 290 / 29 = 10 pixels and the code
        // starts 40 pixels in.
        const float module = (float) square.getWidth() / (float) (size + 8); // four modules of quiet zone each side
        const float left = (float) square.getX() + 4.0f * module, top = (float) square.getY() + 4.0f * module;
        g.setColour (juce::Colour (0xff000000));

        // Dark squares are drawn 0.4 pixel larger than a module, so neighbours overlap and no
        // light seams show at fractional sizes.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (isDark (x, y))
                    g.fillRect (left + (float) x * module, top + (float) y * module, module + 0.4f, module + 0.4f);
    }
    else
    {
        g.setColour (juce::Colour (0xff8b94a8));
#if JUCE_MAJOR_VERSION >= 8
        g.setFont (juce::Font (juce::FontOptions (14.0f)));
#else
        g.setFont (juce::Font (14.0f));
#endif
        g.drawText (fallback, square, juce::Justification::centred, true);
    }
}

} // namespace tra
