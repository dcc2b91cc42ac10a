// Audio files made to hurt a reader: headers whose fields no real file has, written as bytes.
#pragma once

#include <juce_core/juce_core.h>

namespace tra::test
{
inline void putLE (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

inline void putBE (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = bytes; --i >= 0;)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

/** A bare 44-byte PCM WAV header with the given fields and no sample data after it. */
inline juce::MemoryBlock wavHeader (juce::uint32 channels, juce::uint32 bits, juce::uint32 dataBytes)
{
    juce::MemoryOutputStream out;
    const auto blockAlign = channels * ((bits + 7) / 8);
    out.write ("RIFF", 4);
    putLE (out, 36 + dataBytes, 4);
    out.write ("WAVEfmt ", 8);
    putLE (out, 16, 4);
    putLE (out, 1, 2);
    putLE (out, channels, 2);
    putLE (out, 44100, 4);
    putLE (out, 44100 * blockAlign, 4);
    putLE (out, blockAlign, 2);
    putLE (out, bits, 2);
    out.write ("data", 4);
    putLE (out, dataBytes, 4);
    return out.getMemoryBlock();
}

/** An AIFF with a COMM chunk of the given fields and an SSND chunk that claims soundBytes
    but holds none. */
inline juce::MemoryBlock aiffHeader (juce::uint32 channels, juce::uint32 bits, juce::uint32 frames, juce::uint32 soundBytes = 8)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    putBE (out, 4 + 26 + 16, 4);
    out.write ("AIFFCOMM", 8);
    putBE (out, 18, 4);
    putBE (out, channels, 2);
    putBE (out, frames, 4);
    putBE (out, bits, 2);
    const unsigned char rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    out.write (rate44100, 10);
    out.write ("SSND", 4);
    putBE (out, soundBytes, 4);
    putBE (out, 0, 4);
    putBE (out, 0, 4);
    return out.getMemoryBlock();
}

/** A 44-byte WAV claiming 2000 channels of 24 bits: JUCE's reader looped forever on it. */
inline juce::MemoryBlock wideWavHeader()
{
    return wavHeader (2000, 24, 0xfffffff0u);
}

} // namespace tra::test
