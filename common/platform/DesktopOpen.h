/*
    Opening a web page or a local folder with the desktop's default application, for both
    programs. Every place that opens a page or a folder calls openInDesktop. The address or path
    is handed over as one value, never through a shell.

    Includes: juce_core. Threads: any; may wait up to a second for xdg-open to answer (a still
    running opener is reaped on a thread of its own).
*/
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace common
{

/** Opens an http(s) address in the web browser, or a local folder or file (an absolute path or a
    file:// address) in the file manager / its default application. GIO's default-application
    launch first; xdg-open, given the address as one argument, when GIO cannot. Returns false when
    nothing could open it: the caller then shows the address so the user can open it by hand. */
bool openInDesktop (const juce::String& urlOrPath);

/** Replaces the opener (tests); an empty function restores the desktop's one. */
void setDesktopOpener (std::function<bool (const juce::String&)> opener);

} // namespace common
