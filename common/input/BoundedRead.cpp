/*
 * Gathers a stream in 16 KB pieces and converts it to text only once the whole has arrived, so
 * every failure leaves text empty.
 */
#include "common/input/BoundedRead.h"

namespace common
{

bool readAtMost (juce::InputStream& stream, size_t maxBytes, juce::String& text, const std::function<bool()>& keepGoing)
{
    text.clear();
    juce::MemoryBlock bytes;
    char buffer[16384];

    while (! stream.isExhausted())
    {
        if (keepGoing && ! keepGoing())
            return false;

        const auto got = stream.read (buffer, (int) sizeof (buffer));

        if (got < 0)
            return false;

        if (got == 0)
            break;

        // Checked before appending, so the block never outgrows maxBytes; exactly maxBytes still
        // passes.
        if (bytes.getSize() + (size_t) got > maxBytes)
            return false;

        bytes.append (buffer, (size_t) got);
    }

    text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    return true;
}

} // namespace common
