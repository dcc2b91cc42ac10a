#include "trilhora/audio/TakeWriting.h"

#include <unistd.h>

namespace tra
{

CheckedFileStream::CheckedFileStream (const juce::File& file, size_t bufferBytes, std::atomic<bool>& failedFlag) :
    stream (file, bufferBytes), failed (failedFlag)
{
}

bool CheckedFileStream::check (bool ok)
{
    if (! ok || stream.getStatus().failed())
    {
        failed = true;
        return false;
    }

    return true;
}

bool CheckedFileStream::reachedDisk() const
{
    // The file stream's own flush does not tell when the disk took only part of its buffer (a
    // disk that fills half way through it): everything written so far must be in the file.
    return stream.getFile().getSize() >= extent;
}

void CheckedFileStream::flush()
{
    stream.flush();
    check (reachedDisk());
}

bool CheckedFileStream::setPosition (juce::int64 position)
{
    // Moving flushes the buffer first: a failure there is a failed write too.
    const bool moved = stream.setPosition (position);
    return check (moved && reachedDisk());
}

bool CheckedFileStream::write (const void* data, size_t bytes)
{
    // Once a write failed, nothing more goes to the file: its end is what the disk took.
    if (failed.load() || ! check (stream.write (data, bytes)))
        return false;

    extent = juce::jmax (extent, stream.getPosition());
    return true;
}

//==============================================================================
namespace
{
juce::uint32 readLE32 (const juce::uint8* p)
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
}

void writeLE32 (juce::uint8* p, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (juce::uint8) (v >> (8 * i));
}
} // namespace

RepairedWav repairCutShortWav (const juce::File& file)
{
    RepairedWav result;
    const auto size = file.getSize();

    // The header and the chunk list up to the data, never more than the first 64 KiB.
    juce::MemoryBlock head;
    {
        juce::FileInputStream in (file);

        if (! in.openedOk() || size < 12)
            return result;

        in.readIntoMemoryBlock (head, juce::jmin ((juce::int64) 65536, size));
    }

    const auto* bytes = static_cast<const juce::uint8*> (head.getData());
    const auto headSize = (juce::int64) head.getSize();

    if (std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
        return result;

    int blockAlign = 0;
    juce::int64 dataStart = -1;

    for (juce::int64 at = 12; at + 8 <= headSize;)
    {
        const auto chunkSize = (juce::int64) readLE32 (bytes + at + 4);

        if (std::memcmp (bytes + at, "fmt ", 4) == 0 && at + 8 + 16 <= headSize)
        {
            blockAlign = (int) (bytes[at + 8 + 12] | (bytes[at + 8 + 13] << 8));
            result.sampleRate = (double) readLE32 (bytes + at + 8 + 4);
        }
        else if (std::memcmp (bytes + at, "data", 4) == 0)
        {
            dataStart = at + 8;
            break;
        }

        at += 8 + chunkSize + (chunkSize & 1);
    }

    if (dataStart < 0 || blockAlign <= 0 || result.sampleRate <= 0.0)
        return result;

    result.frames = juce::jmax ((juce::int64) 0, size - dataStart) / blockAlign;
    const auto dataBytes = result.frames * blockAlign;

    if (dataStart + dataBytes > (juce::int64) 0xfffffff0)
        return result;

    // Cut to the whole frames (a pad byte is not added: that would grow the file).
    if (dataStart + dataBytes < size && ::truncate (file.getFullPathName().toRawUTF8(), (off_t) (dataStart + dataBytes)) != 0)
        return result;

    juce::uint8 field[4];
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return result;

    writeLE32 (field, (juce::uint32) (dataStart + dataBytes - 8));
    bool ok = out.setPosition (4) && out.write (field, 4);
    writeLE32 (field, (juce::uint32) dataBytes);
    ok = ok && out.setPosition (dataStart - 4) && out.write (field, 4);
    out.flush();
    result.ok = ok && out.getStatus().wasOk();
    return result;
}

juce::String diskFullText (double seconds)
{
    const auto whole = (int) std::floor (juce::jmax (0.0, seconds));
    return juce::String::fromUTF8 (u8"Disco cheio: a gravação parou em ") + juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2) + ".";
}

} // namespace tra
