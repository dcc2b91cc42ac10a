/*
    One background job shown in a modal progress window with "Cancelar". The work runs on the
    task's own thread and talks only through setProgress / setStatusMessage / threadShouldExit and
    its return value; the completion receives that value on the message thread. The starter
    creates the task with new, calls launch() and forgets it: the task frees itself on the message
    thread once its completion has run.

    Includes: juce_gui_basics. Threads: constructed and launched on the message thread.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tra
{

template <typename Result>
class ProgressTask : public juce::ThreadWithProgressWindow
{
public:
    using Work = std::function<Result (ProgressTask&)>;
    using Completion = std::function<void (Result)>;

    ProgressTask (const juce::String& title, Work workToRun, Completion onDone) :
        juce::ThreadWithProgressWindow (title, true, true, 10000, juce::String::fromUTF8 (u8"Cancelar")),
        work (std::move (workToRun)),
        completion (std::move (onDone))
    {
    }

    void run() override
    {
        if (work)
            result = work (*this);
    }

    /** Pumps nothing itself: the posted message that owns the task deletes it after the
        completion has returned. */
    void threadComplete (bool) override
    {
        auto value = result;
        auto done = completion;
        std::shared_ptr<ProgressTask> self (this);
        juce::MessageManager::callAsync ([self] {});

        if (done)
            done (std::move (value));
    }

private:
    Work work;
    Completion completion;
    Result result {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressTask)
};

} // namespace tra
