#include "trilhora/audio/PluginCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The module is called through the VST3 SDK's own declarations (the copy the framework carries):
// a home-made copy of its interfaces is a different type, and the optimiser may resolve a
// call through an interface that nothing in this program implements to the pure virtual itself.
#include <pluginterfaces/base/ipluginbase.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace tra::plugincheck
{

namespace
{
std::mutex& lock()
{
    static std::mutex m;
    return m;
}

juce::File& checkerOverride()
{
    static juce::File f;
    return f;
}

using Key = std::tuple<juce::String, juce::int64, juce::int64>;

std::map<Key, Verdict>& cache()
{
    static std::map<Key, Verdict> c;
    return c;
}

/** Where a Linux VST3 bundle keeps its module for this machine, as hosts look for it. */
juce::File moduleFileOf (const juce::File& bundle)
{
    struct utsname names
    {
    };
    const juce::String machine (::uname (&names) == 0 ? names.machine : "x86_64");
    return bundle.getChildFile ("Contents").getChildFile (machine + "-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

/** The file that changes when the bundle is replaced: its Linux module, else the path. */
juce::File moduleOf (const juce::File& bundle)
{
    const auto module = moduleFileOf (bundle);
    return module.existsAsFile() ? module : bundle;
}

/** Runs the checker on the bundle; its exit code (-1 when it died or was killed) and what
        it wrote on stdout. JUCE's ChildProcess reads with a blocking fread, which a hanging
        child would hold for ever, so this is done with posix_spawn, poll and waitpid. */
int runChild (const juce::File& checker, const juce::String& bundlePath, juce::String& said)
{
    int ends[2];

    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, ends[1], STDOUT_FILENO);

    const auto program = checker.getFullPathName().toStdString();
    const auto bundle = bundlePath.toStdString();
    char* const argv[] = { const_cast<char*> (program.c_str()), const_cast<char*> (bundle.c_str()), nullptr };
    pid_t pid = 0;
    const auto spawned = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (ends[1]);

    if (spawned != 0)
    {
        ::close (ends[0]);
        return -1;
    }

    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) checkTimeoutMs;
    bool finished = false;

    while (! finished)
    {
        const auto left = (int) (deadline - juce::Time::getMillisecondCounter());

        if (left <= 0)
            break;

        pollfd p { ends[0], POLLIN, 0 };

        if (::poll (&p, 1, juce::jmin (left, 100)) < 0 && errno != EINTR)
            break;

        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        {
            char buffer[4096];
            const auto got = ::read (ends[0], buffer, sizeof (buffer));

            if (got > 0)
                output.write (buffer, (size_t) got);
            else if (got == 0 || errno != EINTR)
                finished = true; // the child closed its stdout: it has ended
        }
    }

    ::close (ends[0]);

    if (! finished)
        ::kill (pid, SIGKILL); // hung: the same as a crash

    int status = 0;

    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }

    said = output.toString();
    return finished && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

Verdict verdictOf (int exitCode, const juce::String& said)
{
    if (exitCode == 0 && said.contains ("ok "))
        return Verdict::opens;

    if (exitCode == 3 && said.contains ("none"))
        return Verdict::noInstrument;

    // A normal exit with our report is a module that refused; anything else died.
    return exitCode == 1 && said.contains ("fail ") ? Verdict::failed : Verdict::crashed;
}
} // namespace

bool moduleGivesFactory (const juce::String& bundlePath)
{
    const auto module = moduleFileOf (juce::File (bundlePath));
    juce::DynamicLibrary library;

    if (! module.existsAsFile() || ! library.open (module.getFullPathName()))
        return false;

    // The module's exported functions, as the framework's VST3 wrapper and the SDK declare them.
    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = ::GetFactoryProc;

    // As hosts do: a module without the entry call is still asked for its factory, one whose
    // entry call refuses is not.
    if (auto* entry = reinterpret_cast<EntryFunction> (library.getFunction ("ModuleEntry")))
        if (! entry (library.getNativeHandle()))
            return false;

    bool gives = false;

    if (auto* factoryOf = reinterpret_cast<FactoryFunction> (library.getFunction ("GetPluginFactory")))
    {
        if (auto* factory = factoryOf())
        {
            gives = true;
            factory->release(); // the caller of GetPluginFactory owns one reference
        }
    }

    if (auto* exitCall = reinterpret_cast<ExitFunction> (library.getFunction ("ModuleExit")))
        exitCall();

    return gives;
}

juce::String failedText()
{
    return juce::String::fromUTF8 (u8"Este plugin não pôde ser aberto (ele travou ao ser carregado).");
}

void setCheckerPath (const juce::File& checker)
{
    std::lock_guard<std::mutex> l (lock());
    checkerOverride() = checker;
}

juce::File getCheckerPath()
{
    {
        std::lock_guard<std::mutex> l (lock());

        if (checkerOverride() != juce::File())
            return checkerOverride();
    }

    return findCheckerBeside (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

juce::File findCheckerBeside (const juce::File& executable)
{
    // Beside the program in the build tree; in the installed tree, in lib/trilhora of the
    // prefix whose bin/ holds the program.
    const auto beside = executable.getSiblingFile (checkerFileName);

    if (beside.existsAsFile())
        return beside;

    const auto installed = executable.getParentDirectory().getParentDirectory().getChildFile ("lib").getChildFile ("trilhora").getChildFile (checkerFileName);
    return installed.existsAsFile() ? installed : beside;
}

Verdict check (const juce::String& bundlePath)
{
    const auto module = moduleOf (juce::File (bundlePath));
    const Key key { bundlePath, module.getSize(), module.getLastModificationTime().toMilliseconds() };

    {
        std::lock_guard<std::mutex> l (lock());

        if (const auto found = cache().find (key); found != cache().end())
            return found->second;
    }

    const auto checker = getCheckerPath();

    if (! checker.existsAsFile())
        return Verdict::notChecked;

    juce::String said;
    const auto exitCode = runChild (checker, bundlePath, said);
    const auto verdict = verdictOf (exitCode, said);
    std::lock_guard<std::mutex> l (lock());
    cache()[key] = verdict;
    return verdict;
}

void clearCache()
{
    std::lock_guard<std::mutex> l (lock());
    cache().clear();
}

//==============================================================================
int runCheckInThisProcess (const juce::String& bundlePath)
{
    if (! moduleGivesFactory (bundlePath))
    {
        std::cout << "none" << std::endl;
        return 3;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);
    bool opened = false, anyInstrument = false;

    for (auto* type : types)
    {
        if (! type->isInstrument)
            continue;

        anyInstrument = true;

        // JUCE makes the instance only with the component's edit controller: a class without
        // one gives no instance here.
        juce::String error;
        auto instance = format.createInstanceFromDescription (*type, 48000.0, 512, error);

        if (instance != nullptr)
        {
            instance->prepareToPlay (48000.0, 512);
            instance->releaseResources();
            std::cout << "ok " << type->name << std::endl;
            opened = true;
        }
        else
        {
            std::cout << "fail " << type->name << ": " << error << std::endl;
        }
    }

    if (! anyInstrument)
    {
        std::cout << "none" << std::endl;
        return 3;
    }

    return opened ? 0 : 1;
}

} // namespace tra::plugincheck
