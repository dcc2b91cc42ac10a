// The framework's own X connection is reached through its window system, whose declarations
// come with the X headers; its event loop's hook for one descriptor is the one its VST3 plug-in
// wrapper uses when a host's run loop reports the descriptor (its header moved in JUCE 8).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "common/platform/QueuedWindowEvents.h"

#if JUCE_LINUX
    #if JUCE_MAJOR_VERSION >= 8
        #include <juce_events/native/juce_EventLoopInternal_linux.h>
    #else
        #include <juce_events/native/juce_linux_EventLoopInternal.h>
    #endif
#endif

namespace common
{

bool QueuedWindowEventsWatch::handleWaitingEvents()
{
#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;

        if (XEventsQueued (display, QueuedAlready) == 0)
            return false;
    }

    // What the loop runs when the connection's socket has data: every queued event handled.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
    return true;
#else
    return false;
#endif
}

} // namespace common
