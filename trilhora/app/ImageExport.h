/*
    Writing pictures: PNG files, the store images with the logo, and component snapshots at the
    scale of the "--snapshots" mode.

    Includes: juce_gui_basics. Threads: message thread.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

/** Creates the parent folder when missing, replaces an existing file and writes the image as PNG
    (an RGB image without alpha, an ARGB one with it); true when the whole file was written. */
bool writePng (const juce::Image& image, const juce::File& file);

/** Where the parts of a store image go: the logo square, then the word mark's and the tagline's
    boxes, the whole block centred vertically. Sizes follow the image's width. */
struct StoreImageLayout
{
    float logoSize = 0.0f;       // S = w * logo fraction
    float wordmarkHeight = 0.0f; // L = 0.13 w with the word mark
    float taglineHeight = 0.0f;  // T = 0.045 w with the tagline
    float gap = 0.0f;            // G = 0.05 w with the word mark
    float blockHeight = 0.0f;    // S + G + L (+ G / 2 + T)
    float top = 0.0f;            // (h - block) / 2
    juce::Rectangle<float> logo;
    float wordmarkY = 0.0f; // top of the word mark's box
    float taglineY = 0.0f;  // top of the tagline's box
};

StoreImageLayout storeImageLayout (int width, int height, float logoFraction, bool withWordmark, bool withTagline);

/** The two colours of a store image's background gradient, top and bottom. */
juce::Colour storeTopColour();
juce::Colour storeBottomColour();

/** Width of the box around the laid-out glyphs of the text on one line (glyphs without advance
    or line height left out). */
float glyphBoxWidth (const juce::Font& font, const juce::String& text);

/** A width x height RGB image (no alpha): the background gradient, the logo and, optionally, the
    word mark and the tagline, laid out by storeImageLayout. */
juce::Image renderStoreImage (int width, int height, float logoFraction, bool withWordmark, bool withTagline);

/** renderStoreImage saved as the child name of the folder; true when written. */
bool writeStoreImage (const juce::File& folder, int width, int height, float logoFraction, bool withWordmark, bool withTagline, const juce::String& name);

/** The application icon drawn centred into a transparent square image; invalid when the icon
    cannot be built. */
juce::Image renderAppIcon (int size);

/** Renders a component into a PNG at the given scale; true when written. */
bool renderComponentToPng (juce::Component& component, const juce::File& file, float scale);

/** Renders at the scale of the running application's snapshot mode (1.0 when there is none). */
bool renderComponentToPng (juce::Component& component, const juce::File& file);

} // namespace tra
