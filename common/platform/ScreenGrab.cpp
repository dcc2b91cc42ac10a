/*
 * Copies a rectangle of the X root window into a JUCE image, over a display connection opened and
 * closed within the call. The area is clipped, fetched in one request and converted pixel by
 * pixel.
 */
#include "common/platform/ScreenGrab.h"

#if JUCE_LINUX
    #include <X11/Xlib.h>
    #include <X11/Xutil.h>
#endif

namespace common
{

juce::Image grabScreenArea (juce::Rectangle<int> area)
{
#if JUCE_LINUX
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    const auto root = DefaultRootWindow (display);
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, root, &attributes);
    // XGetImage fails with an X error when the area reaches outside the root window. On a
    // 1920-pixel-wide root, x 1800 with width 300 becomes width 120, and the returned image is
    // that much narrower.
    area = area.getIntersection ({ 0, 0, attributes.width, attributes.height });
    juce::Image result;

    if (! area.isEmpty())
    {
        if (auto* image = XGetImage (display, root, area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
            const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto p = XGetPixel (image, x, y);
                    // 0x336699 splits into red 0x33, green 0x66 and blue 0x99; this Colour
                    // constructor makes it opaque.
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
                }

            XDestroyImage (image);
        }
    }

    XCloseDisplay (display);
    return result;
#else
    juce::ignoreUnused (area);
    return {};
#endif
}

} // namespace common
