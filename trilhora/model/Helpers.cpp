/*
 * Converts times, levels and names between values and shown text, makes ids, and computes the gain
 * of emphasis regions. The text parsers are lenient: they read a leading number and ignore what
 * follows it. The region gain works on plain numbers only, which suits the audio thread.
 */
#include "trilhora/model/Helpers.h"

#include <cmath>
#include <random>

namespace tra
{

namespace
{
/** Skips leading blanks, then reads [sign] digits [. digits]; 0 when there is no number. */
double leadingDecimal (const juce::String& text, bool allowFraction)
{
    // The number is copied out character by character, so "12.5abc" gives 12.5, and with fractions
    // off "1.5" gives 1. A lone sign or dot has no digit and counts as 0.
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    juce::String number;
    bool anyDigit = false;

    if (*p == '-' || *p == '+')
        number << (juce::juce_wchar) p.getAndAdvance();

    while (p.isDigit())
    {
        number << (juce::juce_wchar) p.getAndAdvance();
        anyDigit = true;
    }

    if (allowFraction && *p == '.')
    {
        number << (juce::juce_wchar) p.getAndAdvance();

        while (p.isDigit())
        {
            number << (juce::juce_wchar) p.getAndAdvance();
            anyDigit = true;
        }
    }

    return anyDigit ? number.getDoubleValue() : 0.0;
}
} // namespace

juce::String formatTime (double seconds)
{
    if (! (seconds > 0.0)) // negative values and NaN count as 0
        seconds = 0.0;

    const auto minutes = (juce::int64) (seconds / 60.0);
    const auto rest = seconds - 60.0 * (double) minutes;
    auto restText = juce::String (rest, 1);

    // Pads the seconds to two digits before the point: 63.4 leaves a rest of "3.4", shown as
    // "1:03.4".
    while (restText.length() < 4)
        restText = "0" + restText;

    return juce::String (minutes) + ":" + restText;
}

double parseTime (const juce::String& text)
{
    const auto cleaned = text.trim().replaceCharacter (',', '.');

    if (cleaned.isEmpty())
        return -1.0;

    const auto colon = cleaned.indexOfChar (':');

    if (colon < 0)
        return leadingDecimal (cleaned, true);

    // The minutes are read as a whole number and the seconds with their fraction: "1:23,5" becomes
    // 1 * 60 + 23.5 = 83.5. Text without a colon was already taken as plain seconds.
    const auto minutes = leadingDecimal (cleaned.substring (0, colon), false);
    const auto seconds = leadingDecimal (cleaned.substring (colon + 1), true);
    return minutes * 60.0 + seconds;
}

juce::String formatDecibels (float gainDb)
{
    if (gainDb <= -30.0f)
        return "Mudo";

    return (gainDb > 0.0f ? "+" : "") + juce::String ((double) gainDb, 1) + " dB";
}

juce::String faderDbText (double gain)
{
    if ((float) gain <= 0.0005f)
        return "-inf";

    return juce::String (juce::jmax (-100.0, 20.0 * std::log10 (gain)), 1) + " dB";
}

juce::String toUpperPortuguese (const juce::String& text)
{
    static const juce::String lower = juce::String::fromUTF8 (u8"áàâãäéèêëíìîïóòôõöúùûüçñ");
    static const juce::String upper = juce::String::fromUTF8 (u8"ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ");

    auto result = text;

    // The two strings pair up by index, so a letter added to one needs its capital at the same
    // place in the other.
    for (int i = 0; i < lower.length(); ++i)
        result = result.replaceCharacter (lower[i], upper[i]);

    return result.toUpperCase();
}

juce::String createUniqueId()
{
    // One generator per thread, seeded once from the system's random device, so concurrent calls
    // share no state and need no lock.
    thread_local std::mt19937_64 generator { []
                                             {
                                                 std::random_device device;
                                                 std::seed_seq seed { device(), device(), device(), device(), device(), device(), device(), device() };
                                                 return std::mt19937_64 (seed);
                                             }() };

    juce::uint8 bytes[16];

    for (int i = 0; i < 16; i += 8)
    {
        auto word = generator();

        for (int b = 0; b < 8; ++b)
            bytes[i + b] = (juce::uint8) (word >> (8 * b));
    }

    // Sets the version nibble to 4 and the top two bits of byte 8 to binary 10, as a random UUID
    // requires; the other 122 bits stay random.
    bytes[6] = (juce::uint8) ((bytes[6] & 0x0f) | 0x40);
    bytes[8] = (juce::uint8) ((bytes[8] & 0x3f) | 0x80);

    return juce::String::toHexString (bytes, 16, 0);
}

juce::StringArray getMarkerNameSuggestions()
{
    return { "Intro", "Entrada", "Verso 1", "Verso 2", "Verso 3", "Verso 4", juce::String::fromUTF8 (u8"Pré-refrão"), juce::String::fromUTF8 (u8"Refrão"), "Ponte", juce::String::fromUTF8 (u8"Preparação"), "Break", "Coral", "Solo", "Virada", "Volta", "Final" };
}

float regionGainAt (const std::vector<Region>& regions, double t) noexcept
{
    float gain = 1.0f;

    for (const auto& region : regions)
    {
        const auto s = region.start;
        const auto e = region.end;

        // Written as a negated condition so that a NaN time or bound skips the region, as does an
        // empty or reversed one.
        if (! (s <= t && t <= e && s < e))
            continue;

        // The fade takes at most half the region, so the two ramps never overlap, and at least 1
        // ms, so the divisions below never see zero.
        const auto fade = std::max (std::min ((e - s) * 0.5, region.fadeMs / 1000.0), 0.001);
        const auto ramp = (float) std::min ({ 1.0, (t - s) / fade, (e - t) / fade });
        const auto target = region.gainDb <= -30.0f ? 0.0f : std::pow (10.0f, region.gainDb * 0.05f);

        // At -6 dB the target is about 0.5; halfway through a fade the ramp is 0.5 and the factor
        // about 0.75. Overlapping regions multiply.
        gain *= 1.0f + (target - 1.0f) * ramp;
    }

    return gain;
}

bool isSupportedAudioFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().fromFirstOccurrenceOf (".", false, false);

    for (auto* known : { "wav", "mp3", "aif", "aiff", "flac", "ogg" })
        if (extension.equalsIgnoreCase (known))
            return true;

    return false;
}

juce::String getAudioFileWildcard()
{
    // Keep this list in step with isSupportedAudioFile, which tests the same extensions.
    return "*.wav;*.mp3;*.aif;*.aiff;*.flac;*.ogg";
}

bool isNumberCharacter (juce::juce_wchar character) noexcept
{
    return (character >= '0' && character <= '9') || character == ',' || character == '.';
}

bool markerTimeLess (const Marker& a, const Marker& b) noexcept
{
    return a.time < b.time;
}

} // namespace tra
