/*
 * Renders pictures of the app (its icon, store images with logo and text, snapshots of components)
 * and writes them as PNG files. The store image functions first compute a layout from the image
 * size, then paint background, icon, word mark and tagline into it. File output from here ends in
 * writePng, which reports failure by returning false and removes an incomplete file.
 */
#include "trilhora/app/ImageExport.h"

#include "trilhora/app/TrilhoraApplication.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/LogoComponent.h"
#include "trilhora/ui/Palette.h"

namespace tra
{

bool writePng (const juce::Image& image, const juce::File& file)
{
    // An invalid image is refused before the disk is touched, so an existing file of that name
    // survives.
    if (! image.isValid())
        return false;

    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so the old picture has to go first.
    file.deleteFile();

    juce::PNGImageFormat png;
    bool written = false;

    {
        // The inner scope closes the stream before the clean-up below, since an open file cannot
        // be deleted on every platform.
        juce::FileOutputStream stream (file, 16384);

        // The comma operator flushes before the status is read, so an error while writing the last
        // buffered bytes also counts as a failure.
        if (stream.openedOk())
            written = png.writeImageToStream (image, stream) && (stream.flush(), stream.getStatus().wasOk());
    }

    if (! written)
        file.deleteFile(); // no half-written picture under its name

    return written;
}

juce::Image renderAppIcon (int size)
{
    auto icon = createAppIconDrawable();

    // Without an icon the result is an invalid image, which writePng turns down.
    if (icon == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    icon->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, (float) size, (float) size), juce::RectanglePlacement::centred, 1.0f);
    return image;
}

// All sizes scale with the width; the height only centres the block. For 1000 by 1000 with a
// fraction of 0.4 and both texts, the logo is 400, the gap 50, the word mark 130 and the tagline
// 45. The block is 400 + 50 + 130 + 25 + 45 = 650 high, so it starts at 175, with the word mark at
// 625 and the tagline at 780. A block taller than the image gets a negative top and overhangs
// equally above and below.
StoreImageLayout storeImageLayout (int width, int height, float logoFraction, bool withWordmark, bool withTagline)
{
    const auto w = (float) width, h = (float) height;
    StoreImageLayout layout;
    layout.logoSize = w * logoFraction;
    layout.wordmarkHeight = withWordmark ? 0.13f * w : 0.0f;
    layout.taglineHeight = withTagline ? 0.045f * w : 0.0f;
    layout.gap = withWordmark ? 0.05f * w : 0.0f;
    layout.blockHeight = layout.logoSize + layout.gap + layout.wordmarkHeight + (withTagline ? layout.gap / 2.0f + layout.taglineHeight : 0.0f);
    layout.top = (h - layout.blockHeight) / 2.0f;
    layout.logo = { (w - layout.logoSize) / 2.0f, layout.top, layout.logoSize, layout.logoSize };
    layout.wordmarkY = layout.top + layout.logoSize + layout.gap;
    layout.taglineY = layout.wordmarkY + layout.wordmarkHeight + layout.gap / 2.0f;
    return layout;
}

juce::Colour storeTopColour()
{
    return Palette::background.brighter (0.06f);
}

juce::Colour storeBottomColour()
{
    return Palette::background.darker (0.25f);
}

float glyphBoxWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Rectangle<float> box;
    bool any = false;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto bounds = glyphs.getGlyph (i).getBounds();

        // Glyphs without an area, such as spaces, are skipped.
        if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
            continue;

        // The first box is taken as it is, because a union with the default rectangle could pull
        // in the origin. Text without visible glyphs gives a width of 0.
        box = any ? box.getUnion (bounds) : bounds;
        any = true;
    }

    return box.getWidth();
}

namespace
{
/** The word mark in two runs, the first two letters in the gradient, centred on the width. */
void drawWordmark (juce::Graphics& g, float width, float y, float height)
{
    const juce::String word (LogoComponent::productWord);
    const auto head = word.substring (0, 2), tail = word.substring (2);

    const auto font = makeFont (0.82f * height, juce::Font::bold).withExtraKerningFactor (0.04f);
    const auto wHead = glyphBoxWidth (font, head);
    const auto wAll = glyphBoxWidth (font, word);
    const auto x0 = (width - wAll) / 2.0f;
    // The head gets 2 px of slack and the whole word 4 px. With a head of 60 and a word of 300,
    // the split is 62 and the tail gets 242. The limit keeps the tail's width from going negative.
    const auto split = juce::jmin (wAll + 4.0f, wHead + 2.0f);

    g.setFont (font);
    g.setGradientFill (juce::ColourGradient (Palette::accent.brighter (0.25f), x0, y, Palette::cyan, x0 + split, y + height, false));
    g.drawText (head, juce::Rectangle<float> (x0, y, split, height), juce::Justification::centredLeft, false);

    g.setColour (Palette::text);
    g.drawText (tail, juce::Rectangle<float> (x0 + split, y, wAll + 4.0f - split, height), juce::Justification::centredLeft, false);
}
} // namespace

juce::Image renderStoreImage (int width, int height, float logoFraction, bool withWordmark, bool withTagline)
{
    // Sizes below 1 are raised to 1, and the code below reads the size back from the image. The
    // pixels are not cleared here, so the gradient fill has to cover all of them.
    juce::Image image (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), false);
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    juce::Graphics g (image);

    g.setGradientFill (juce::ColourGradient (storeTopColour(), 0.0f, 0.0f, storeBottomColour(), 0.0f, h, false));
    g.fillAll();

    const auto layout = storeImageLayout (image.getWidth(), image.getHeight(), logoFraction, withWordmark, withTagline);

    if (auto icon = createAppIconDrawable())
        icon->drawWithin (g, layout.logo, juce::RectanglePlacement::centred, 1.0f);

    if (withWordmark)
        drawWordmark (g, w, layout.wordmarkY, layout.wordmarkHeight);

    if (withTagline)
    {
        g.setColour (Palette::textMuted);
        g.setFont (makeFont (0.8f * layout.taglineHeight));
        g.drawText (LogoComponent::tagline, juce::Rectangle<float> (0.0f, layout.taglineY, w, layout.taglineHeight), juce::Justification::centred, false);
    }

    return image;
}

bool writeStoreImage (const juce::File& folder, int width, int height, float logoFraction, bool withWordmark, bool withTagline, const juce::String& name)
{
    return writePng (renderStoreImage (width, height, logoFraction, withWordmark, withTagline), folder.getChildFile (name));
}

bool renderComponentToPng (juce::Component& component, const juce::File& file, float scale)
{
    // A component without a size has nothing to capture, so no file is written.
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
        return false;

    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    return writePng (image, file);
}

bool renderComponentToPng (juce::Component& component, const juce::File& file)
{
    // The cast gives null when another application object, or none, is running; the scale is then
    // 1.
    auto* app = dynamic_cast<TrilhoraApplication*> (juce::JUCEApplicationBase::getInstance());
    return renderComponentToPng (component, file, app != nullptr ? app->snapshotScale : 1.0f);
}

} // namespace tra
