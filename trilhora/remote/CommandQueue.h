// The phone commands waiting for the message thread: a short queue that the server's
// connection threads fill and the bridge empties one command per message. A command whose
// latest value is all that counts (a song to load, a level, a position) replaces the same
// command waiting at the end of the queue instead of queuing behind it, so a phone that sends
// hundreds of them leaves the stage free for the next play. A full queue takes nothing more:
// the phone is answered that the stage is busy. Safe from any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <mutex>

namespace tra
{

class CommandQueue
{
public:
    static constexpr size_t defaultLimit = 16;

    enum class Push
    {
        queued,      ///< taken; a drain is already on its way
        queuedFirst, ///< taken; the caller must post a drain
        folded,      ///< replaced the same command waiting at the end
        full         ///< refused: the stage is busy
    };

    explicit CommandQueue (size_t limit = defaultLimit) :
        maxSize (limit) {}

    Push push (const juce::var& command);

    /** The oldest command; false (and no drain pending any more) when none is waiting. */
    bool pop (juce::var& command);

    size_t size();

    /** What makes two commands the same setting ("vol" of track 2, "load"); empty for a
        command that must run as often as it was sent (play, stop, a message). */
    static juce::String foldKey (const juce::var& command);

private:
    std::mutex mutex;
    std::deque<juce::var> waiting;
    bool drainPending = false;
    size_t maxSize;
};

} // namespace tra
