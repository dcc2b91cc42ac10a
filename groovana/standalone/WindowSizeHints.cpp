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
            publishSizeLimitsNow (*safe);
    });
}

void publishSizeLimitsNow (juce::ResizableWindow& window)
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
    const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    if (XSizeHints* hints = XAllocSizeHints())
    {
        long supplied = 0;
        XGetWMNormalHints (display, handle, hints, &supplied);
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = juce::jmax (1, juce::roundToInt (limits->getMinimumWidth() * scale));
        hints->min_height = juce::jmax (1, juce::roundToInt (limits->getMinimumHeight() * scale));
        hints->max_width = juce::jmax (1, juce::roundToInt (limits->getMaximumWidth() * scale));
        hints->max_height = juce::jmax (1, juce::roundToInt (limits->getMaximumHeight() * scale));
        XSetWMNormalHints (display, handle, hints);
        XFree (hints);
    }

    XSync (display, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
#else
    juce::ignoreUnused (window);
#endif
}

} // namespace groovana
