#include "common/platform/DesktopOpen.h"

#include <gio/gio.h>

#include <chrono>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace common
{
namespace
{
std::mutex openerMutex;
std::function<bool (const juce::String&)> customOpener;

juce::String toUri (const juce::String& urlOrPath)
{
    if (juce::File::isAbsolutePath (urlOrPath))
        return juce::URL (juce::File (urlOrPath)).toString (false);

    return urlOrPath;
}

bool launchThroughGio (const juce::String& uri)
{
    GError* error = nullptr;
    const auto launched = g_app_info_launch_default_for_uri (uri.toRawUTF8(), nullptr, &error);

    if (error != nullptr)
        g_error_free (error);

    return launched != FALSE;
}

bool launchThroughXdgOpen (const juce::String& uri)
{
    // posix_spawnp reports an opener that is not installed; the address is one argv entry.
    const std::string address = uri.toStdString();
    char program[] = "xdg-open";
    char* argv[] = { program, const_cast<char*> (address.c_str()), nullptr };
    pid_t pid = 0;

    if (posix_spawnp (&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;

    // xdg-open hands the address on and exits; it fails fast when no application takes it.
    // Wait a moment for that answer, then leave a still-running opener to a reaper.
    for (int waited = 0; waited < 1000; waited += 20)
    {
        int status = 0;

        if (waitpid (pid, &status, WNOHANG) == pid)
            return WIFEXITED (status) && WEXITSTATUS (status) == 0;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    std::thread ([pid]
                 { waitpid (pid, nullptr, 0); })
        .detach();
    return true;
}
} // namespace

bool openInDesktop (const juce::String& urlOrPath)
{
    std::function<bool (const juce::String&)> opener;

    {
        const std::lock_guard<std::mutex> lock (openerMutex);
        opener = customOpener;
    }

    if (opener)
        return opener (urlOrPath);

    const auto trimmed = urlOrPath.trim();

    if (trimmed.isEmpty())
        return false;

    const auto uri = toUri (trimmed);
    return launchThroughGio (uri) || launchThroughXdgOpen (uri);
}

void setDesktopOpener (std::function<bool (const juce::String&)> opener)
{
    const std::lock_guard<std::mutex> lock (openerMutex);
    customOpener = std::move (opener);
}

} // namespace common
