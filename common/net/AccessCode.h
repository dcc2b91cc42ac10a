// Access codes for the phone remotes: short codes a musician can type, drawn from the
// operating system's secure random source (never from a seeded generator, so that one code
// tells nothing about another). Safe from any thread.
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

struct AccessCode
{
    /** Lower-case letters without i, l and o, then the digits 2 to 9. */
    static constexpr const char* alphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    static constexpr int alphabetSize = 31;
    static constexpr int defaultLength = 10;

    /** A new code of the given length, each character uniform over the alphabet.
        Empty when the system's random source fails (an empty code grants nothing). */
    static juce::String make (int length = defaultLength);
};

} // namespace common
