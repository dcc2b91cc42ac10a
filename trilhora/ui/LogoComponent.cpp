/*
 * Draws the logo from an SVG built into the program and a word mark in two colours. The
 * constructor parses the SVG once into a drawable, which each paint scales to the current size.
 * paint derives the layout from the component's width and height: icon at the left, word beside
 * it, tagline beneath the word if requested. It also records the widths of the two word runs, so
 * their getters return 0 until the first paint.
 */
#include "trilhora/ui/LogoComponent.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"

namespace tra
{

namespace
{
const char* const iconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <defs>
    <linearGradient id="tra-bg" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="512" y2="512">
      <stop offset="0" stop-color="#7C5CFF"/>
      <stop offset="1" stop-color="#22D3EE"/>
    </linearGradient>
  </defs>
  <rect x="0" y="0" width="512" height="512" rx="116" ry="116" fill="url(#tra-bg)"/>
  <rect x="88" y="120" width="36" height="128" rx="18" ry="18" fill="#FFFFFF" fill-opacity="0.80"/>
  <rect x="138" y="120" width="36" height="178" rx="18" ry="18" fill="#FFFFFF" fill-opacity="0.88"/>
  <rect x="188" y="120" width="36" height="228" rx="18" ry="18" fill="#FFFFFF" fill-opacity="0.95"/>
  <rect x="238" y="120" width="36" height="272" rx="18" ry="18" fill="#FFFFFF" fill-opacity="1.0"/>
  <rect x="288" y="120" width="36" height="228" rx="18" ry="18" fill="#FFFFFF" fill-opacity="0.95"/>
  <rect x="338" y="120" width="36" height="178" rx="18" ry="18" fill="#FFFFFF" fill-opacity="0.88"/>
  <rect x="388" y="120" width="36" height="128" rx="18" ry="18" fill="#FFFFFF" fill-opacity="0.80"/>
</svg>)svg";
} // namespace

// The pointer refers to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* getAppIconSvg() noexcept
{
    return iconSvg;
}

std::unique_ptr<juce::Drawable> createAppIconDrawable()
{
    if (auto xml = juce::parseXML (juce::String (iconSvg)))
        return juce::Drawable::createFromSVG (*xml);

    return nullptr;
}

LogoComponent::LogoComponent (bool showTagline) :
    icon (createAppIconDrawable()),
    withTagline (showTagline)
{
    // Clicks pass through the logo to whatever lies behind it.
    setInterceptsMouseClicks (false, false);
}

LogoComponent::~LogoComponent() = default;

void LogoComponent::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto s = juce::jmin (W, H);

    if (icon != nullptr)
        icon->drawWithin (g, { 0.0f, 0.0f, s, H }, juce::RectanglePlacement::centred, 1.0f);

    // With W = 300 and H = 60, s is 60, gap 13.2 and R, the width left for text, 226.8. When W is
    // not larger than H, the icon takes the full width and gap and R are 0.
    const auto gap = juce::jmin (W - s, 0.22f * H);
    const auto x0 = s + gap;
    const auto R = W - s - gap;
    // The tagline takes the bottom 28% of the height and the word the remaining M.
    const auto t = withTagline ? 0.28f * H : 0.0f;
    const auto M = H - t;

    const juce::String word (productWord);
    const auto first = word.substring (0, 2);
    const auto second = word.substring (2);

    // Reset first, so the getters report 0 and not an earlier paint's widths when there is no
    // height for the word.
    firstRunWidth = secondRunWidth = 0.0f;

    if (M > 0.0f)
    {
        const auto font = makeFont (0.62f * M, juce::Font::bold).withExtraKerningFactor (0.04f);
        g.setFont (font);

        // The first two letters get their measured width plus 2 pixels of slack, capped at R; the
        // other letters get what remains, possibly nothing.
        firstRunWidth = juce::jmin (R, measureGlyphWidth (font, first) + 2.0f);
        secondRunWidth = juce::jmax (0.0f, R - firstRunWidth);

        if (firstRunWidth > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (Palette::pressed (Palette::accent), x0, 0.0f, Palette::cyan, x0 + firstRunWidth, M, false));
            g.drawText (first, juce::Rectangle<float> (x0, 0.0f, firstRunWidth, M), juce::Justification::centredLeft, false);
        }

        if (secondRunWidth > 0.0f)
        {
            g.setColour (Palette::text);
            g.drawText (second, juce::Rectangle<float> (x0 + firstRunWidth, 0.0f, secondRunWidth, M), juce::Justification::centredLeft, false);
        }
    }

    if (withTagline && t > 0.0f)
    {
        g.setColour (Palette::textMuted);
        g.setFont (makeFont (0.7f * t));
        g.drawText (tagline, juce::Rectangle<float> (x0 + 2.0f, M, juce::jmax (0.0f, R - 2.0f), t), juce::Justification::topLeft, false);
    }
}

} // namespace tra
