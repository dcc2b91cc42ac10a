/*
    QR codes as images, for the phone-remote windows of both programs.

    Includes: juce_graphics. Threads: any (no component involved).
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace common
{

/** The QR code of a text (UTF-8, error correction level M) as an ARGB image: black modules of
    moduleSize pixels on white, with quietZone white modules around. A null image when the text
    does not fit in a QR code or the sizes are not positive. */
juce::Image makeQrImage (const juce::String& text, int moduleSize, int quietZone = 4);

} // namespace common
