/*
 * Converts between juce::String and sequences of code points, and supplies the character,
 * trimming, search and line operations that work on them. In this form an index is a character
 * column, which UTF-8 bytes cannot offer. Case mapping replaces one character by exactly one
 * other, so changing case never shifts a column. The functions keep no state and return new values
 * instead of changing the caller's text.
 */
#include "trilhora/cifras/ChordTextCore.h"

#include <cwctype>

namespace tra::chordtext
{

Text toText (const juce::String& s)
{
    Text t;
    // The byte count is never below the number of code points, so the loop does not reallocate.
    t.reserve ((size_t) s.getNumBytesAsUTF8());

    for (auto p = s.getCharPointer(); ! p.isEmpty();)
        t.push_back ((char32_t) p.getAndAdvance());

    return t;
}

juce::String toString (const Text& t)
{
    if (t.empty())
        return {};

    // Encoded by hand: reading char32_t storage through juce_wchar pointers would alias two types.
    std::string utf8;
    utf8.reserve (t.size() + 8);

    for (auto c : t)
    {
        // The branches write one to four bytes: a lead byte with the top bits, then 6 bits in each
        // following byte. The degree sign 0xB0 takes the second branch and gives C2 B0; 0x2075
        // takes the third and gives E2 81 B5.
        if (c < 0x80)
        {
            utf8.push_back ((char) c);
        }
        else if (c < 0x800)
        {
            utf8.push_back ((char) (0xC0 | (c >> 6)));
            utf8.push_back ((char) (0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            utf8.push_back ((char) (0xE0 | (c >> 12)));
            utf8.push_back ((char) (0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back ((char) (0x80 | (c & 0x3F)));
        }
        else
        {
            utf8.push_back ((char) (0xF0 | ((c >> 18) & 0x07)));
            utf8.push_back ((char) (0x80 | ((c >> 12) & 0x3F)));
            utf8.push_back ((char) (0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back ((char) (0x80 | (c & 0x3F)));
        }
    }

    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

//==============================================================================
// Latin-1 and Latin Extended-A are mapped here; other scripts fall back to the C library.

static bool isLatin1Letter (char32_t c) noexcept
{
    // 0xD7 and 0xF7 are the multiplication and division signs in the middle of the letters. The
    // three single values are the feminine ordinal, the micro sign and the masculine ordinal.
    return (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c == 0xAA || c == 0xB5 || c == 0xBA;
}

char32_t lowerChar (char32_t c) noexcept
{
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + 32 : c;

    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;

    if (c < 0x100)
        return c;

    if (c >= 0x100 && c <= 0x17F)
    {
        // The capital Y with diaeresis has its small form back in Latin-1, so the neighbour rule
        // below does not fit it.
        if (c == 0x178)
            return 0xFF;

        // In this block a capital is followed directly by its small letter, but the capitals are
        // even in some ranges and odd in others: 0x100 pairs with 0x101, 0x139 with 0x13A. 0x138
        // and 0x149 lie in neither range and stay unchanged.
        const bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);

        if (evenUpper && (c % 2) == 0)
            return c + 1;

        if (oddUpper && (c % 2) == 1)
            return c + 1;

        return c;
    }

    // From here on the result depends on the C locale in force.
    return (char32_t) std::towlower ((wint_t) c);
}

char32_t upperChar (char32_t c) noexcept
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') ? c - 32 : c;

    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;

    // Mirror of the special case in lowerChar; subtracting 32 would give 0xDF, the sharp s.
    if (c == 0xFF)
        return 0x178;

    if (c < 0x100)
        return c;

    if (c <= 0x17F)
    {
        const bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);

        if (evenUpper && (c % 2) == 1)
            return c - 1;

        if (oddUpper && (c % 2) == 0 && c > 0x139)
            return c - 1;

        return c;
    }

    return (char32_t) std::towupper ((wint_t) c);
}

bool isLetter (char32_t c) noexcept
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');

    if (c < 0x100)
        return isLatin1Letter (c);

    if (c <= 0x24F)
        return true; // Latin Extended-A and -B are all letters

    return std::iswalpha ((wint_t) c) != 0;
}

bool isLetterOrDigit (char32_t c) noexcept
{
    if (isDigit (c))
        return true;

    // Asked separately because isLetter would turn down the digits of other scripts.
    if (c > 0x24F)
        return std::iswalnum ((wint_t) c) != 0;

    return isLetter (c);
}

//==============================================================================

Text lower (Text t)
{
    for (auto& c : t)
        c = lowerChar (c);

    return t;
}

Text trimStart (const Text& t)
{
    size_t i = 0;

    while (i < t.size() && isWhite (t[i]))
        ++i;

    return t.substr (i);
}

Text trimEnd (const Text& t)
{
    size_t n = t.size();

    while (n > 0 && isWhite (t[n - 1]))
        --n;

    return t.substr (0, n);
}

Text trim (const Text& t)
{
    // A text of white space only comes out empty; both helpers accept an empty text.
    return trimStart (trimEnd (t));
}

bool isBlank (const Text& t) noexcept
{
    for (auto c : t)
        if (! isWhite (c))
            return false;

    return true;
}

bool startsWith (TextView t, TextView prefix) noexcept
{
    return t.size() >= prefix.size() && t.compare (0, prefix.size(), prefix) == 0;
}

bool endsWith (TextView t, TextView suffix) noexcept
{
    // The size test must come first: without it the unsigned subtraction would wrap for a suffix
    // longer than the text, and compare would throw inside a noexcept function.
    return t.size() >= suffix.size() && t.compare (t.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains (TextView t, TextView part) noexcept
{
    return t.find (part) != TextView::npos;
}

bool contains (TextView t, char32_t c) noexcept
{
    return t.find (c) != TextView::npos;
}

Text replaceAll (Text t, TextView from, TextView to)
{
    // An empty search text matches at every position without moving on, so the loop below would
    // never end.
    if (from.empty())
        return t;

    auto pos = t.find (from);

    if (pos == Text::npos)
        return t;

    // Built afresh: replacing in place moves the whole tail once per occurrence.
    Text out;
    out.reserve (t.size());
    size_t done = 0;

    for (; pos != Text::npos; pos = t.find (from, done))
    {
        out.append (t, done, pos - done);
        out.append (to);
        // The search resumes behind the match in the source, so inserted text is not searched
        // again and may itself contain the searched text.
        done = pos + from.size();
    }

    out.append (t, done, Text::npos);
    return out;
}

Text replaceChar (Text t, char32_t from, char32_t to)
{
    for (auto& c : t)
        if (c == from)
            c = to;

    return t;
}

Text padTo (Text t, size_t length)
{
    // A text that is already long enough is returned whole, never cut.
    if (t.size() < length)
        t.append (length - t.size(), U' ');

    return t;
}

int leadingSpaces (const Text& t) noexcept
{
    int n = 0;

    // Only the plain space counts, so a tab ends the run.
    while ((size_t) n < t.size() && t[(size_t) n] == U' ')
        ++n;

    return n;
}

std::vector<Text> splitLines (const Text& t)
{
    std::vector<Text> lines;
    Text current;

    for (size_t i = 0; i < t.size(); ++i)
    {
        const auto c = t[i];

        if (c == U'\n' || c == U'\r')
        {
            lines.push_back (current);
            current.clear();

            // Skipping the line feed makes CR LF one break; a lone carriage return also ends a
            // line.
            if (c == U'\r' && i + 1 < t.size() && t[i + 1] == U'\n')
                ++i;
        }
        else
        {
            current.push_back (c);
        }
    }

    // Added even when empty, so the result has at least one line, and "a\n" gives "a" and an empty
    // line.
    lines.push_back (current);
    return lines;
}

Text joinLines (const std::vector<Text>& lines)
{
    Text out;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Separators go between lines only, so joining the result of splitLines restores the text,
        // with each line break now a single line feed.
        if (i > 0)
            out.push_back (U'\n');

        out += lines[i];
    }

    return out;
}

} // namespace tra::chordtext
