/*
 * Keeps waiting commands in a deque behind one mutex and tracks whether a drain is on its way.
 * push overwrites the newest entry, refuses the command or appends it; its result tells the caller
 * whether to start a drain. pop hands out the oldest entry and must be called until it returns
 * false, because only that call ends the drain.
 */
#include "trilhora/remote/CommandQueue.h"

namespace tra
{

juce::String CommandQueue::foldKey (const juce::var& command)
{
    const auto c = command.getProperty ("c", {}).toString();

    if (c == "load" || c == "seek" || c == "master" || c == "clickVol" || c == "monMusic")
        return c;

    if (c == "vol")
        return c + ":" + command.getProperty ("t", {}).toString();

    // Sub-track 1 of track 2 gives "subVol:2:1", so levels of different sub-tracks never fold
    // together.
    if (c == "subVol")
        return c + ":" + command.getProperty ("t", {}).toString() + ":" + command.getProperty ("s", {}).toString();

    return {};
}

CommandQueue::Push CommandQueue::push (const juce::var& command)
{
    const auto key = foldKey (command);
    std::lock_guard<std::mutex> lock (mutex);

    // Only the last waiting command is replaced: one further back may have others after it
    // that depend on it (a level of the song a load brings).
    if (key.isNotEmpty() && ! waiting.empty() && foldKey (waiting.back()) == key && waiting.back().getProperty ("_role", {}) == command.getProperty ("_role", {}))
    {
        waiting.back() = command;
        return Push::folded;
    }

    // Checked after folding, so a full queue still accepts a newer value for its last entry.
    if (waiting.size() >= maxSize)
        return Push::full;

    waiting.push_back (command);

    if (drainPending)
        return Push::queued;

    drainPending = true;
    return Push::queuedFirst;
}

bool CommandQueue::pop (juce::var& command)
{
    std::lock_guard<std::mutex> lock (mutex);

    if (waiting.empty())
    {
        // Cleared under the lock push takes, so the next command gets queuedFirst and starts a new
        // drain.
        drainPending = false;
        return false;
    }

    command = std::move (waiting.front());
    waiting.pop_front();
    return true;
}

size_t CommandQueue::size()
{
    std::lock_guard<std::mutex> lock (mutex);
    return waiting.size();
}

} // namespace tra
