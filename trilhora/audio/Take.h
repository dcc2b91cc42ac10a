// The result of stopping a recording (AudioEngine::Take): where the take file is and where
// it sits on the song's time line. Plain value type.
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

struct Take
{
    juce::String file;     // full path of the WAV written; empty when nothing was recording
    double start = 0.0;    // seconds on the song's time line, never negative
    double rawStart = 0.0; // the same before clamping (negative when latency correction reaches before 0)
    double length = 0.0;   // seconds of audio handed to the writer
    double sampleRate = 0.0;
    int channels = 1;
    bool valid = false;             // a first block was captured and at least one sample written
    juce::int64 droppedSamples = 0; // input the writer could not take (written as silence, timing kept)
    bool diskFull = false;          // a write failed (full disk): the file holds the first length seconds only,
                                    // and the take says so with diskFullText (length)
};

} // namespace tra
