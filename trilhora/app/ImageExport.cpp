#include "trilhora/app/ImageExport.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/LogoComponent.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/app/TrilhoraApplication.h"

namespace tra
{

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return false;

    const auto parent = file.getParentDirectory();

    if (! parent.isDirectory() && ! parent.createDirectory())
        return false;

    if (file.exists() && ! file.deleteFile())
        return false;

    juce::PNGImageFormat png;
    bool written = false;

    {
        juce::FileOutputStream stream (file);

        if (stream.openedOk())
            written = png.writeImageToStream (image, stream) && (stream.flush(), stream.getStatus().wasOk());
    }

    if (! written)
        file.deleteFile();

    return written;
}

juce::Image renderAppIcon (int size)
{
    auto icon = createAppIconDrawable();

    if (icon == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    icon->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, (float) size, (float) size), juce::RectanglePlacement::centred, 1.0f);
    return image;
}

namespace
{
/** The word mark in its two runs (gradient on the first two letters), centred in the area. */
void drawWordmark (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight)
{
    const juce::String word (LogoComponent::productWord);
    const auto first = word.substring (0, 2), rest = word.substring (2);

    auto font = makeFont (fontHeight, juce::Font::bold).withExtraKerningFactor (0.04f);
    const auto w1 = measureGlyphWidth (font, first);
    const auto w2 = measureGlyphWidth (font, rest);
    const auto total = w1 + w2 + 2.0f;
    const auto x0 = area.getCentreX() - total / 2.0f;

    g.setFont (font);
    g.setGradientFill (juce::ColourGradient (Palette::pressed (Palette::accent), x0, area.getY(), Palette::cyan, x0 + w1 + 2.0f, area.getBottom(), false));
    g.drawText (first, juce::Rectangle<float> (x0, area.getY(), w1 + 2.0f, area.getHeight()), juce::Justification::centredLeft, false);

    g.setColour (Palette::text);
    g.drawText (rest, juce::Rectangle<float> (x0 + w1 + 2.0f, area.getY(), w2 + 4.0f, area.getHeight()), juce::Justification::centredLeft, false);
}
} // namespace

juce::Image renderStoreImage (int width, int height, float logoScale, bool withWordmark, bool withTagline)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    g.fillAll (Palette::background);

    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    const auto side = juce::jlimit (1.0f, juce::jmin (w, h), logoScale * juce::jmin (w, h));

    // Text sizes follow the icon, shrunk when the word would not fit the image's width.
    auto wordHeight = withWordmark ? side * 0.26f : 0.0f;

    if (withWordmark)
    {
        const auto width100 = measureGlyphWidth (makeFont (100.0f, juce::Font::bold).withExtraKerningFactor (0.04f),
                                                 LogoComponent::productWord);
        if (width100 > 0.0f)
            wordHeight = juce::jmin (wordHeight, 100.0f * w * 0.86f / width100);
    }

    auto taglineHeight = withTagline ? juce::jmax (10.0f, wordHeight * 0.28f) : 0.0f;

    if (withTagline)
    {
        const auto width100 = measureGlyphWidth (makeFont (100.0f), LogoComponent::tagline);
        if (width100 > 0.0f)
            taglineHeight = juce::jmin (taglineHeight, 100.0f * w * 0.9f / width100);
    }

    const auto gap = side * 0.10f;
    const auto total = side + (withWordmark ? gap + wordHeight * 1.2f : 0.0f) + (withTagline ? gap * 0.5f + taglineHeight * 1.3f : 0.0f);
    auto y = (h - total) / 2.0f;

    if (auto icon = createAppIconDrawable())
        icon->drawWithin (g, juce::Rectangle<float> ((w - side) / 2.0f, y, side, side), juce::RectanglePlacement::centred, 1.0f);

    y += side;

    if (withWordmark)
    {
        y += gap;
        drawWordmark (g, juce::Rectangle<float> (0.0f, y, w, wordHeight * 1.2f), wordHeight);
        y += wordHeight * 1.2f;
    }

    if (withTagline)
    {
        y += gap * 0.5f;
        g.setColour (Palette::textMuted);
        g.setFont (makeFont (taglineHeight));
        g.drawText (LogoComponent::tagline, juce::Rectangle<float> (0.0f, y, w, taglineHeight * 1.3f), juce::Justification::centred, false);
    }

    return image;
}

bool writeStoreImage (const juce::File& folder, int width, int height, float logoScale, bool withWordmark, bool withTagline, const juce::String& name)
{
    return writePng (renderStoreImage (width, height, logoScale, withWordmark, withTagline), folder.getChildFile (name));
}

bool renderComponentToPng (juce::Component& component, const juce::File& file, float scale)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
        return false;

    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    return writePng (image, file);
}

bool renderComponentToPng (juce::Component& component, const juce::File& file)
{
    auto* app = dynamic_cast<TrilhoraApplication*> (juce::JUCEApplicationBase::getInstance());
    return renderComponentToPng (component, file, app != nullptr ? app->snapshotScale : 1.0f);
}

} // namespace tra
