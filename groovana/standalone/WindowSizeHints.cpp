#include "groovana/standalone/WindowSizeHints.h"

#if JUCE_LINUX
    #include <X11/Xlib.h>
    #include <X11/Xutil.h>
#endif

namespace groovana
{

void publishSizeLimits (juce::ResizableWindow& window)
{
    // The framework's own hints may still wait in its connection's output buffer: write ours once
    // it has been flushed, a moment later.
    juce::Timer::callAfterDelay (100, [safe = juce::Component::SafePointer<juce::ResizableWindow> (&window)]
                                 {
        if (safe != nullptr)
            publishSizeLimitsNow (*safe); });
}

void publishSizeLimitsNow (juce::ResizableWindow& window, bool onlyWhenChanged)
{
#if JUCE_LINUX
    auto* peer = window.getPeer();
    auto* limits = window.getConstrainer();
    if (peer == nullptr || limits == nullptr)
        return;

    // A connection of our own: the framework's display connection is not public.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const auto handle = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());
    const auto scale = peer->getPlatformScaleFactor();

    // A window that went away meanwhile must not end the program (Xlib's default error handler
    // does): errors of this short exchange are ignored.
    const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*)
                                                   { return 0; });

    if (XSizeHints* hints = XAllocSizeHints())
    {
        long supplied = 0;
        XGetWMNormalHints (display, handle, hints, &supplied);
        const int minWidth = juce::jmax (1, juce::roundToInt (limits->getMinimumWidth() * scale));
        const int minHeight = juce::jmax (1, juce::roundToInt (limits->getMinimumHeight() * scale));
        const int maxWidth = juce::jmax (1, juce::roundToInt (limits->getMaximumWidth() * scale));
        const int maxHeight = juce::jmax (1, juce::roundToInt (limits->getMaximumHeight() * scale));
        const bool shown = (hints->flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize) && hints->min_width == minWidth && hints->min_height == minHeight && hints->max_width == maxWidth && hints->max_height == maxHeight;

        if (! (shown && onlyWhenChanged))
        {
            hints->flags |= PMinSize | PMaxSize;
            hints->min_width = minWidth;
            hints->min_height = minHeight;
            hints->max_width = maxWidth;
            hints->max_height = maxHeight;
            XSetWMNormalHints (display, handle, hints);
        }
        XFree (hints);
    }

    XSync (display, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
#else
    juce::ignoreUnused (window, onlyWhenChanged);
#endif
}

//==============================================================================
SizeLimitsKeeper::SizeLimitsKeeper (juce::ResizableWindow& w) :
    window (w)
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    startTimer (checkEveryMs);
}

SizeLimitsKeeper::~SizeLimitsKeeper()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    stopTimer();
}

void SizeLimitsKeeper::publishSoon()
{
    // The framework's own hints may still wait in its connection's output buffer.
    if (getTimerInterval() != publishAfterMs)
        startTimer (publishAfterMs);
}

void SizeLimitsKeeper::publishFor (const juce::MouseEvent& event)
{
    if (event.eventComponent != nullptr && event.eventComponent->getTopLevelComponent() == &window)
        publishSoon();
}

void SizeLimitsKeeper::timerCallback()
{
    // Then a look now and again: the framework also writes its own hints on notices of the window
    // manager (the frame's size, a new parent) that tell the window nothing.
    startTimer (checkEveryMs);
    publishSizeLimitsNow (window, true);
}

} // namespace groovana
