/*
 * Lays out and draws one bar as a row of numbered circles, with sizes and colours worked out
 * afresh at each paint.
 */
#include "trilhora/live/BeatIndicator.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"

namespace tra
{

BeatIndicator::BeatIndicator() = default;
BeatIndicator::~BeatIndicator() = default;

void BeatIndicator::paint (juce::Graphics& g)
{
    const int n = dotCount (beatsPerBar);
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The dots share the width left after the gaps, capped by the height: 4 beats in 184 x 50 give
    // (184 - 24) / 4 = 40.
    const float d = juce::jmin ((w - gap * (float) (n - 1)) / (float) n, h);

    // In a narrow component the gaps alone can exceed the width, leaving a negative diameter.
    if (d <= 0.0f)
        return;

    g.setFont (makeFont (0.45f * d, juce::Font::bold));

    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> square ((float) i * (d + gap), h / 2.0f - d / 2.0f, d, d);
        const bool lit = i == beat;

        g.setColour (! lit ? Palette::raised : countingIn ? Palette::yellow
                                           : i == 0       ? Palette::cyan
                                                          : Palette::accent);
        g.fillEllipse (square);
        g.setColour (lit ? juce::Colours::black : Palette::textMuted);
        g.drawText (juce::String (i + 1), square, juce::Justification::centred, false);
    }
}

} // namespace tra
