/*
 * Registers one callback for JACK's errors and information, which appends each message with a
 * timestamp to the chosen file. A mutex guards both the file choice and the writing.
 */
#include "common/platform/JackMessages.h"

#include <dlfcn.h>
#include <mutex>

namespace common
{
namespace
{
std::mutex logMutex;
juce::File jackLog;

void appendToLog (const char* message)
{
    const std::lock_guard<std::mutex> lock (logMutex);

    if (jackLog != juce::File())
        jackLog.appendText (juce::Time::getCurrentTime().toISO8601 (true) + " JACK: " + juce::String::fromUTF8 (message) + "\n",
                            false,
                            false,
                            "\n");
}
} // namespace

void sendJackMessagesTo (const juce::File& logFile)
{
    {
        const std::lock_guard<std::mutex> lock (logMutex);
        // Set before the callbacks are registered, so the first message already has a destination.
        jackLog = logFile;
    }

    logFile.getParentDirectory().createDirectory();

    // The framework loads the JACK library at run time; this handle is the same loaded library.
    using Handler = void (*) (const char*);
    using SetHandler = void (*) (Handler);
    // Being static, the handle is opened once and never closed here.
    static void* const library = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return;

    // dlsym gives null for a setter the library lacks, and that one is skipped.
    for (const char* setter : { "jack_set_error_function", "jack_set_info_function" })
        if (auto* set = reinterpret_cast<SetHandler> (dlsym (library, setter)))
            set (appendToLog);
}

} // namespace common
