/*
    Writing pictures: PNG files, the store images with the logo, and component snapshots at the
    scale of the "--snapshots" mode.

    Includes: juce_gui_basics. Threads: message thread.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

/** Creates the parent folder when missing, replaces an existing file and writes the image as PNG;
    true when the whole file was written. */
bool writePng (const juce::Image& image, const juce::File& file);

/** A width x height image on the background colour with the logo at the scale factor (fraction
    of the image), optionally with the word mark and the tagline, saved as name in the folder. */
bool writeStoreImage (const juce::File& folder, int width, int height, float logoScale, bool withWordmark, bool withTagline, const juce::String& name);

/** Paints the image for writeStoreImage (exposed for checks). */
juce::Image renderStoreImage (int width, int height, float logoScale, bool withWordmark, bool withTagline);

/** The application icon drawn centred into a transparent square image; invalid when the icon
    cannot be built. */
juce::Image renderAppIcon (int size);

/** Renders a component into a PNG at the given scale; true when written. */
bool renderComponentToPng (juce::Component& component, const juce::File& file, float scale);

/** Renders at the scale of the running application's snapshot mode (1.0 when there is none). */
bool renderComponentToPng (juce::Component& component, const juce::File& file);

} // namespace tra
