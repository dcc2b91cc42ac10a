// The stage mixer's channel strip (dB read-out, meter fill and fall, buttons by kind) and the
// beat indicator, checked on the strip's own values and on what it paints.
#include "trilhora/live/BeatIndicator.h"
#include "trilhora/live/ChannelStrip.h"

#include "trilhora/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace tra::test
{

namespace
{
/** Rows of the meter column (its horizontal centre) painted in something other than the well. */
int litMeterRows (ChannelStrip& strip)
{
    auto image = snapshot (strip);
    const auto meter = strip.meterArea.getSmallestIntegerContainer();
    const int x = meter.getCentreX();
    // Counts one pixel per row, so the result is a height in rows that can be compared with the
    // meter area's height.
    int lit = 0;

    // A row counts as lit when its colour lies more than 24 from the well's colour, so a slight
    // blend with the background is not taken for fill.
    for (int y = meter.getY(); y < meter.getBottom(); ++y)
        if (colourDistance (image.getPixelAt (x, y), juce::Colour (0xff0c0e13)) > 24)
            ++lit;

    return lit;
}

/** Centres of the filled dots of the indicator along its middle row. */
std::vector<juce::Colour> dotColours (BeatIndicator& indicator)
{
    // The image starts fully transparent, because the scan below tells dots from gaps by alpha
    // alone.
    auto image = juce::Image (juce::Image::ARGB, indicator.getWidth(), indicator.getHeight(), true);
    {
        juce::Graphics g (image);
        indicator.paintEntireComponent (g, true);
    }

    std::vector<juce::Colour> result;
    const int y = indicator.getHeight() / 2;
    bool inside = false;
    int start = 0;

    // The scan runs one column past the image. There filled is false without reading a pixel, so a
    // dot that touches the right edge is still closed and counted.
    for (int x = 0; x <= image.getWidth(); ++x)
    {
        const bool filled = x < image.getWidth() && image.getPixelAt (x, y).getAlpha() > 200;

        if (filled && ! inside)
            start = x;

        // The colour is read two pixels in from the left end of the run, past its blended edge. A
        // run must be wider than that for the sample to fall on the dot.
        if (! filled && inside)
            result.push_back (image.getPixelAt (start + 2, y));

        inside = filled;
    }

    return result;
}
} // namespace

TEST (ChannelStrip, DecibelReadOutAndSilentSetValues)
{
    ScopedLookAndFeel lf;
    ChannelStrip strip ("Baixo", juce::Colour (0xfff59e0b), false, 0, false, false);
    int calls = 0;
    strip.onVolumeChange = [&] (float)
    { ++calls; };
    // All the button callbacks share one function and one counter with the volume callback, so a
    // single zero below covers the four of them.
    strip.onMuteChange = strip.onSoloChange = strip.onMonitorChange = [&] (bool)
    { ++calls; };

    // The texts follow 20 * log10(gain) with one decimal: 1.5 gives 3.52 and reads "3.5 dB",
    // 0.0006 gives -64.44 and reads "-64.4 dB". At 0.0005, about -66 dB, the read-out has already
    // turned to "-inf".
    const std::pair<float, const char*> cases[] = { { 1.0f, "0.0 dB" }, { 1.5f, "3.5 dB" }, { 0.0005f, "-inf" }, { 0.0006f, "-64.4 dB" } };

    for (auto [gain, text] : cases)
    {
        strip.setValues (gain, true, true);
        EXPECT_EQ (strip.dbLabel.getText(), juce::String (text)) << gain;
    }

    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (strip.muteButton.getToggleState());
    EXPECT_TRUE (strip.soloButton.getToggleState());

    // The synchronous notification runs the callback before the next line, so no message loop is
    // needed. The fader holds linear gain: 0.5 is -6.02 dB.
    strip.fader.setValue (0.5, juce::sendNotificationSync); // the user's move does report
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (strip.dbLabel.getText(), "-6.0 dB");
}

TEST (ChannelStrip, MeterFillFollowsTheDecibelScale)
{
    ScopedLookAndFeel lf;
    ChannelStrip strip ("Teclas", juce::Colour (0xff22d3ee), false, 0, false, false);
    strip.setBounds (0, 0, 98, 400);
    const int height = (int) strip.meterArea.getHeight();
    // The tolerances below are a few rows, so they mean something only on a meter that is much
    // taller than that.
    ASSERT_GT (height, 100);

    strip.setLevel (1.0f);
    // The scale spans 63 dB, from -60 to +3, so a gain of 1 (0 dB) fills 60/63 of it: about 286
    // rows of a 300-row meter.
    EXPECT_NEAR (litMeterRows (strip), height * 60.0 / 63.0, 2.5);

    // A gain of 1.413 is +3 dB, the top of the scale, so the whole column is lit.
    strip.setLevel (1.413f);
    EXPECT_NEAR (litMeterRows (strip), height, 1.5);

    // A new strip is needed here: on the first one a lower level would only start the fall from
    // 1.413, and the meter would still show fill. 0.001 is -60 dB, the bottom of the scale.
    ChannelStrip quiet ("Teclas", juce::Colour (0xff22d3ee), false, 0, false, false);
    quiet.setBounds (0, 0, 98, 400);
    quiet.setLevel (0.001f);
    EXPECT_EQ (litMeterRows (quiet), 0);
}

TEST (ChannelStrip, MeterJumpsUpFallsByATickAndEndsEmpty)
{
    ChannelStrip strip ("Guia", juce::Colour (0xff7c5cff), true, 0, false, false);
    strip.setLevel (0.5f);
    strip.setLevel (0.9f);
    // A rise is taken over at once, with no smoothing between 0.5 and 0.9.
    EXPECT_FLOAT_EQ (strip.level, 0.9f);

    strip.setLevel (0.0f);
    // One call is one tick of the fall, which keeps 86% of the level: 0.9 * 0.86 = 0.774, then
    // 0.774 * 0.86 = 0.666.
    EXPECT_NEAR (strip.level, 0.774f, 1.0e-4);
    strip.setLevel (0.0f);
    EXPECT_NEAR (strip.level, 0.666f, 1.0e-3);

    // Held at silence it does not stop part-way down (about -43 dB) but ends at 0.
    for (int tick = 0; tick < 200; ++tick)
        strip.setLevel (0.0f);

    // The comparison is exact on purpose: multiplying by 0.86 for 202 ticks would still leave
    // about 5e-14, so the level has to be set to 0 at some point of the fall.
    EXPECT_EQ (strip.level, 0.0f);
}

TEST (ChannelStrip, ButtonsByKindOfStrip)
{
    ScopedLookAndFeel lf;
    // After the name and colour come the sub-track flag, the number of sub-tracks, whether they
    // are expanded, and the master flag.
    ChannelStrip collapsed ("Metais", juce::Colour (0xff22c55e), false, 3, false, false);
    ChannelStrip expanded ("Metais", juce::Colour (0xff22c55e), false, 3, true, false);
    ChannelStrip single ("Baixo", juce::Colour (0xfff59e0b), false, 0, false, false);
    ChannelStrip sub ("Trompete", juce::Colour (0xff22c55e), true, 0, false, false);
    ChannelStrip master ("MASTER\n(PA)", juce::Colour (0xff7c5cff), false, 0, false, true);

    EXPECT_EQ (collapsed.subsButton.getButtonText(), "3  >");
    EXPECT_EQ (collapsed.subsButton.getTooltip(), "Mostrar sub-faixas");
    EXPECT_FALSE (collapsed.subsButton.getToggleState());
    EXPECT_EQ (expanded.subsButton.getButtonText(), "<  3");
    EXPECT_EQ (expanded.subsButton.getTooltip(), "Recolher sub-faixas");
    EXPECT_TRUE (expanded.subsButton.getToggleState());

    int subsClicks = 0;
    collapsed.onSubsClicked = [&]
    { ++subsClicks; };
    // triggerClick posts a message, so the callback runs only once the message loop is pumped.
    collapsed.subsButton.triggerClick();
    pumpFor (20);
    EXPECT_EQ (subsClicks, 1);
    EXPECT_FALSE (collapsed.subsButton.getToggleState()); // the screen rebuilds it; a click never toggles

    // The buttons are members of a strip of any kind, so whether a strip offers one is told by its
    // parent, not by its existence.
    auto isChild = [] (juce::Component& parent, juce::Component& child)
    { return child.getParentComponent() == &parent; };
    EXPECT_FALSE (isChild (single, single.subsButton));
    EXPECT_TRUE (isChild (sub, sub.monitorButton));
    EXPECT_FALSE (isChild (single, single.monitorButton));
    EXPECT_TRUE (isChild (master, master.muteButton));
    EXPECT_FALSE (isChild (master, master.soloButton));
    EXPECT_FALSE (isChild (master, master.monitorButton));
    EXPECT_FALSE (isChild (master, master.subsButton));

    // Track strips keep the number row even without sub-tracks, so their faders line up.
    collapsed.setBounds (0, 0, 98, 360);
    single.setBounds (0, 0, 98, 360);
    master.setBounds (0, 0, 98, 360);
    EXPECT_EQ (single.fader.getY(), collapsed.fader.getY());
    // The master has no number row, so its fader starts higher than those of the track strips.
    EXPECT_LT (master.fader.getY(), single.fader.getY());
    // With no solo button beside it, the mute button takes the full width less 18 pixels: 80 of
    // 98.
    EXPECT_EQ (master.muteButton.getWidth(), master.getWidth() - 18);

    collapsed.setBounds (0, 0, 98, 360);
    expanded.setBounds (0, 0, 98, 360);
    sub.setBounds (0, 0, 86, 340);
    savePng (sheetOf ({ &collapsed, &expanded, &single, &sub, &master }), "live-strips");
}

TEST (BeatIndicator, DotsLitByBeatAndCountIn)
{
    ScopedLookAndFeel lf;
    BeatIndicator indicator;
    // 32 pixels for each of the 16 dots that can appear at most, which leaves gaps for the scan to
    // separate them.
    indicator.setSize (16 * 32, 24);

    struct Case
    {
        // beat counts from 0, and litIndex is the dot expected to be lit. A litIndex of -1 expects
        // no lit dot, and litColour is then not used.
        int beatsPerBar, beat;
        bool countingIn;
        size_t dots;
        int litIndex;
        juce::uint32 litColour;
    };

    const Case cases[] = {
        { 0, 0, false, 1, 0, 0xff22d3ee },   // below 1: one dot
        { 20, 1, false, 16, 1, 0xff7c5cff }, // at most 16
        { 4, 0, true, 4, 0, 0xfffbbf24 },    // counting in: yellow, even on the first beat
        { 4, 0, false, 4, 0, 0xff22d3ee },
        { 4, -1, false, 4, -1, 0 },
    };

    for (const auto& c : cases)
    {
        indicator.beatsPerBar = c.beatsPerBar;
        indicator.beat = c.beat;
        indicator.countingIn = c.countingIn;
        const auto colours = dotColours (indicator);
        // A wrong number of dots ends the test here, since comparing colours by index would then
        // say nothing.
        ASSERT_EQ (colours.size(), c.dots) << c.beatsPerBar;

        for (size_t i = 0; i < colours.size(); ++i)
        {
            // The index is cast to int so that a litIndex of -1 matches no dot and the unlit
            // colour is expected throughout.
            const auto expected = (int) i == c.litIndex ? juce::Colour (c.litColour) : juce::Colour (0xff262c3b);
            EXPECT_COLOUR_NEAR (colours[i], expected, 8) << "bpb " << c.beatsPerBar << " dot " << i;
        }
    }
}

} // namespace tra::test
