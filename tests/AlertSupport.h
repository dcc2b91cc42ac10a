// Windows on a bare test display, for the suites of both programs: X errors ignored as a
// program's framework handler does, and the alert in front. JUCE 8 opens an alert one message
// after it is asked for (JUCE 7 at once), so under JUCE 8 an alert is waited for a moment.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
    #include <dlfcn.h>
#endif

namespace test_support
{

/** Outside a JUCE application Xlib's default error handler ends the process on the first harmless
    error of a bare X server; the program runs with the framework's handler, which ignores them. */
inline void ignoreXErrors()
{
#if JUCE_LINUX
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*)
                     { return 0; });

        return true;
    }();
    juce::ignoreUnused (installed);
#endif
}

/** Lets JUCE 8 open an alert that was just asked for; nothing under JUCE 7. */
template <typename Ready>
void letAlertOpen (Ready ready)
{
#if JUCE_MAJOR_VERSION >= 8
    for (int i = 0; i < 50 && ! ready(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
#else
    juce::ignoreUnused (ready);
#endif
}

/** The topmost alert window on the desktop, or nullptr. */
inline juce::AlertWindow* alertOnDesktop()
{
    const auto find = []() -> juce::AlertWindow*
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                return alert;

        return nullptr;
    };

    letAlertOpen ([&]
                  { return find() != nullptr; });
    return find();
}

} // namespace test_support
