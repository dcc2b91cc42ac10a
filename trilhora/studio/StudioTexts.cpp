/*
 * Turns a song's tempo, meter and click offset into label texts and grid times. The grid functions
 * take tempo and beats through the clamped getters, so their divisors stay above 0, while the
 * labels print the song's stored values. Bar and beat snapping share one rounding function and
 * differ only in the step.
 */
#include "trilhora/studio/StudioTexts.h"

#include "trilhora/model/Helpers.h"

#include <cmath>

namespace tra
{

double studioBpm (const Song& song) noexcept
{
    return juce::jlimit (20.0, 400.0, song.bpm);
}

int studioBeatsPerBar (const Song& song) noexcept
{
    return song.beatsPerBar <= 0 ? 1 : juce::jmin (song.beatsPerBar, 32);
}

double studioBarLength (const Song& song) noexcept
{
    return studioBeatsPerBar (song) * 60.0 / studioBpm (song);
}

juce::String tempoNumber (double value, int decimals)
{
    if (std::abs (value - std::round (value)) < 1.0e-9)
        return juce::String ((juce::int64) std::llround (value));

    return juce::String (value, decimals);
}

juce::String meterText (const Song& song)
{
    return juce::String (song.beatsPerBar) + "/" + juce::String (song.beatUnit);
}

juce::String barText (const Song& song, double p)
{
    const double beat = 60.0 / studioBpm (song);
    const int beats = studioBeatsPerBar (song);
    const double offset = song.clickOffsetMs / 1000.0;
    // Counts whole beats since the click offset. At 120 BPM in 4/4 without offset, 5.0 s is beat
    // 10, shown as 3.3; times before the offset show 1.1.
    const auto n = (juce::int64) std::floor (juce::jmax (p - offset, 0.0) / beat + 0.000001);

    return "Compasso " + juce::String (n / beats + 1) + "." + juce::String (n % beats + 1) + "     " + tempoNumber (song.bpm, 1) + " BPM  " + meterText (song);
}

juce::String selectionRangeText (double start, double end)
{
    if (! (end > start + 0.005))
        return juce::String::fromUTF8 (u8"sem seleção");

    return formatTime (start) + " a " + formatTime (end) + "  (" + juce::String (end - start, 2).replaceCharacter ('.', ',') + " s)";
}

// Step must be above 0. With step 0.5 and offset 0.1, 1.3 rounds 2.4 to 2 and gives 1.1.
static double nearestLine (double t, double step, double offset) noexcept
{
    return juce::jmax (0.0, std::round ((t - offset) / step) * step + offset);
}

double nearestBarTime (const Song& song, double t) noexcept
{
    return nearestLine (t, studioBarLength (song), song.clickOffsetMs / 1000.0);
}

double nearestBeatTime (const Song& song, double t) noexcept
{
    return nearestLine (t, 60.0 / studioBpm (song), song.clickOffsetMs / 1000.0);
}

} // namespace tra
