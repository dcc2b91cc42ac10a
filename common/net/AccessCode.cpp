/*
 * Builds a code by drawing 64 random bytes at a time, skipping those that would favour some
 * characters and mapping the rest onto the alphabet until the length is reached.
 */
#include "common/net/AccessCode.h"
#include "common/net/NetPlatform.h"

namespace common
{

juce::String AccessCode::make (int length)
{
    // Bytes of 248 and above are dropped so that byte % 31 stays uniform (248 = 8 * 31).
    constexpr int usableLimit = (256 / alphabetSize) * alphabetSize;

    juce::String code;
    unsigned char pool[64];

    while (code.length() < length)
    {
        // A failed draw also discards the characters gathered so far.
        if (! net::secureRandomBytes (pool, sizeof (pool)))
            return {};

        for (auto byte : pool)
        {
            if (byte >= usableLimit)
                continue;

            code += juce::String::charToString ((juce::juce_wchar) alphabet[byte % alphabetSize]);

            if (code.length() == length)
                break;
        }
    }

    return code;
}

} // namespace common
