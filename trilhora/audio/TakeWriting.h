// A take's file when the disk fills up: the stream under the take's writer that notices the
// first failed write, and the repair that turns what reached the disk into a valid WAV.
// Plain functions and one stream class; the stream is written by the recorder's thread and its
// failure flag read by the audio thread.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace tra
{

/** A buffered file stream that raises a flag on its first failed write or flush (a full disk,
    a file-size limit), also one that reached the disk only in part: JUCE's threaded writer
    drops the writer's result, so the flag is how the engine learns of it. */
class CheckedFileStream : public juce::OutputStream
{
public:
    CheckedFileStream (const juce::File& file, size_t bufferBytes, std::atomic<bool>& failedFlag);

    bool openedOk() const { return stream.openedOk(); }

    void flush() override;
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool setPosition (juce::int64 position) override;
    bool write (const void* data, size_t bytes) override;

private:
    bool check (bool ok);
    bool reachedDisk() const;

    juce::FileOutputStream stream;
    std::atomic<bool>& failed;
    juce::int64 extent = 0; // the end of what was written, which a flush must have put in the file
};

/** What a repaired take holds. */
struct RepairedWav
{
    bool ok = false;        // the file is a valid WAV now (perhaps of no frames)
    juce::int64 frames = 0; // whole frames of audio in it
    double sampleRate = 0.0;
};

/** Makes the WAV whose writing stopped half way valid for what is on the disk: the data chunk
    keeps its whole frames, the file is cut after them and the RIFF and data sizes say so. The
    file never grows. Only a plain RIFF file with a "fmt " chunk and then a "data" chunk is
    repaired; anything else gives ok false. */
RepairedWav repairCutShortWav (const juce::File& file);

/** "Disco cheio: a gravação parou em m:ss." for a take that stopped after that many seconds. */
juce::String diskFullText (double seconds);

} // namespace tra
