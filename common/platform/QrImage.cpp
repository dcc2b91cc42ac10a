/*
 * Encodes the text with qrcodegen and paints each dark module as a filled square, turning an
 * encoding failure into a null image.
 */
#include "common/platform/QrImage.h"

#include <qrcodegen.hpp>

#include <stdexcept>

namespace common
{

juce::Image makeQrImage (const juce::String& text, int moduleSize, int quietZone)
{
    if (moduleSize <= 0 || quietZone < 0)
        return {};

    try
    {
        const auto qr = qrcodegen::QrCode::encodeText (text.toRawUTF8(), qrcodegen::QrCode::Ecc::MEDIUM);
        // The quiet zone counts on both sides: 21 modules with a zone of 4 make 29, or 145 pixels
        // at module size 5.
        const auto modules = qr.getSize() + 2 * quietZone;
        const auto pixels = modules * moduleSize;

        // Passing false leaves the pixels uncleared, so the white fill must come before any
        // module.
        juce::Image image (juce::Image::ARGB, pixels, pixels, false);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);

        for (int y = 0; y < qr.getSize(); ++y)
            for (int x = 0; x < qr.getSize(); ++x)
                if (qr.getModule (x, y))
                    g.fillRect ((x + quietZone) * moduleSize, (y + quietZone) * moduleSize, moduleSize, moduleSize);

        return image;
    }
    catch (const std::exception&) // qrcodegen throws data_too_long when the text does not fit
    {
        return {};
    }
}

} // namespace common
