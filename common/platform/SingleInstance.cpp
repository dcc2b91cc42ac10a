#include "common/platform/SingleInstance.h"

#if JUCE_LINUX

    #include <atomic>
    #include <cerrno>
    #include <cstring>
    #include <fcntl.h>
    #include <poll.h>
    #include <sys/file.h>
    #include <sys/socket.h>
    #include <sys/stat.h>
    #include <sys/un.h>
    #include <unistd.h>

namespace common
{

namespace
{
bool fillAddress (const juce::File& file, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    const auto path = file.getFullPathName().toStdString();

    if (path.size() >= sizeof (address.sun_path))
        return false;

    std::memcpy (address.sun_path, path.c_str(), path.size());
    return true;
}

/** A folder only this user can enter: created with mode 0700, refused when it is a link,
    belongs to someone else or is open to others. */
bool isPrivateFolder (const juce::File& dir)
{
    struct stat info
    {
    };

    if (lstat (dir.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return S_ISDIR (info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool readAll (int fd, std::string& out, int timeoutMs)
{
    char buffer[4096];
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        pollfd p { fd, POLLIN, 0 };
        const auto left = (int) (end - juce::Time::getMillisecondCounter());

        if (left <= 0 || poll (&p, 1, juce::jmin (left, 100)) < 0)
            return false;

        if ((p.revents & (POLLIN | POLLHUP)) == 0)
            continue;

        const auto n = ::read (fd, buffer, sizeof (buffer));

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        if (n == 0)
            return true;

        out.append (buffer, (size_t) n);

        if (out.size() > (size_t) SingleInstance::maxMessageBytes)
            return false;
    }
}
} // namespace

//==============================================================================
struct SingleInstance::Listener : public juce::Thread
{
    Listener (int socketHandle, std::function<void (const juce::String&)> callback) :
        juce::Thread ("instancia unica"), fd (socketHandle), onMessage (std::move (callback))
    {
    }

    ~Listener() override
    {
        signalThreadShouldExit();
        stopThread (2000);
        ::close (fd);
        *alive = false;
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd p { fd, POLLIN, 0 };

            if (poll (&p, 1, 100) <= 0 || (p.revents & POLLIN) == 0)
                continue;

            const auto client = ::accept (fd, nullptr, nullptr);

            if (client < 0)
                continue;

            handle (client);
            ::close (client);
        }
    }

    void handle (int client)
    {
        // Only the same user may talk to us (the folder is private too).
        ucred peer {};
        socklen_t length = sizeof (peer);

        if (getsockopt (client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid())
            return;

        std::string message;

        if (! readAll (client, message, 2000))
            return;

        const char ack = '1';
        [[maybe_unused]] const auto written = ::write (client, &ack, 1);

        const auto text = juce::String::fromUTF8 (message.data(), (int) message.size());
        auto flag = alive;
        auto callback = onMessage;

        juce::MessageManager::callAsync ([flag, callback, text]
                                         {
            if (*flag && callback)
                callback (text); });
    }

    const int fd;
    std::function<void (const juce::String&)> onMessage;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

//==============================================================================
namespace
{
int openLockFile (const juce::File& file)
{
    return ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

enum class LockState
{
    taken,
    heldElsewhere,
    unusable
};

LockState tryLock (int fd)
{
    if (fd < 0)
        return LockState::unusable;

    if (flock (fd, LOCK_EX | LOCK_NB) == 0)
        return LockState::taken;

    return errno == EWOULDBLOCK ? LockState::heldElsewhere : LockState::unusable;
}

/** True when another process holds the lock of that file (nothing is taken). */
bool isHeldElsewhere (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    const auto fd = openLockFile (file);
    const auto state = tryLock (fd);

    if (state == LockState::taken)
        flock (fd, LOCK_UN);

    if (fd >= 0)
        ::close (fd);

    return state == LockState::heldElsewhere;
}

void closeHandle (int& fd)
{
    if (fd >= 0)
        ::close (fd); // releases its lock

    fd = -1;
}
} // namespace

SingleInstance::SingleInstance (const juce::File& folder, const juce::String& oldName, const juce::File& runtimeDir) :
    dataFolder (folder), runtime (runtimeDir), legacyName (oldName) {}

SingleInstance::~SingleInstance()
{
    if (listener != nullptr)
    {
        listener = nullptr;
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }

    // Nobody listens any more: a start from now on finds the lock free and no path in it.
    if (lockHandle >= 0 && primary)
    {
        [[maybe_unused]] const auto cleared = ::ftruncate (lockHandle, 0);
    }

    closeHandle (legacyLockHandle);
    closeHandle (lockHandle);
}

juce::File SingleInstance::runtimeFolder()
{
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && isPrivateFolder (juce::File (runtime)))
        return juce::File (runtime);

    auto fallback = juce::File ("/tmp").getChildFile ("trilhora-" + juce::String ((int) getuid()));
    ::mkdir (fallback.getFullPathName().toRawUTF8(), 0700);
    return isPrivateFolder (fallback) ? fallback : juce::File();
}

juce::String SingleInstance::nameFor (const juce::File& settingsFolder, const juce::String& program)
{
    const auto hash = (juce::uint64) settingsFolder.getFullPathName().hashCode64();
    return program + "-" + juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

bool SingleInstance::isAnotherRunning()
{
    if (primary)
        return false;

    return isHeldElsewhere (getLockFile()) || (runtime != juce::File() && isHeldElsewhere (getLegacyLockFile()));
}

juce::File SingleInstance::runningSocket()
{
    // An earlier build listens where it always did.
    if (legacyHeldElsewhere)
        return getLegacySocketFile();

    // The running instance wrote where it listens into the lock (it may not have done so yet).
    const auto lock = getLockFile();

    if (lock.getSize() > 0 && lock.getSize() <= 4096)
    {
        const auto path = lock.loadFileAsString().trim();

        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }

    return {};
}

bool SingleInstance::sendToRunningInstance (const juce::String& commandLine, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The first instance may still be starting: retry until its socket answers.
    while (juce::Time::getMillisecondCounter() < end)
    {
        sockaddr_un address;
        const auto target = runningSocket();

        if (target == juce::File() || ! fillAddress (target, address))
        {
            juce::Thread::sleep (50);
            continue;
        }

        const auto fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (fd < 0)
            return false;

        if (::connect (fd, (const sockaddr*) &address, sizeof (address)) == 0)
        {
            // The command line goes to this user's own program only.
            ucred peer {};
            socklen_t length = sizeof (peer);

            if (getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid())
            {
                ::close (fd);
                return false;
            }

            const auto bytes = commandLine.toStdString();
            const auto sent = ::write (fd, bytes.data(), juce::jmin (bytes.size(), (size_t) maxMessageBytes));
            ::shutdown (fd, SHUT_WR);
            std::string answer;
            const auto ok = sent >= 0 && readAll (fd, answer, juce::jmax (100, (int) (end - juce::Time::getMillisecondCounter()))) && answer == "1";
            ::close (fd);
            return ok;
        }

        ::close (fd);
        juce::Thread::sleep (50);
    }

    return false;
}

bool SingleInstance::becomePrimary (std::function<void (const juce::String&)> onAnotherInstance)
{
    if (primary)
        return true;

    // The lock beside the files: every start that would open them meets it.
    dataFolder.createDirectory();

    if (lockHandle < 0 && dataFolder.isDirectory())
        lockHandle = openLockFile (getLockFile());

    switch (tryLock (lockHandle))
    {
        case LockState::heldElsewhere:
            return false;
        case LockState::unusable:
            closeHandle (lockHandle); // a folder without locks: the runtime folder's alone guards
            break;
        case LockState::taken:
            break;
    }

    // An earlier build running on the same settings holds the old lock: hand over to it.
    if (legacyLockHandle < 0 && runtime != juce::File() && legacyName.isNotEmpty())
        legacyLockHandle = openLockFile (getLegacyLockFile());

    switch (tryLock (legacyLockHandle))
    {
        case LockState::heldElsewhere:
            legacyHeldElsewhere = true;
            closeHandle (legacyLockHandle);
            closeHandle (lockHandle);
            return false;
        case LockState::unusable:
            closeHandle (legacyLockHandle);
            break;
        case LockState::taken:
            break;
    }

    primary = true;

    if (lockHandle >= 0 || legacyLockHandle >= 0)
        listen (std::move (onAnotherInstance));

    return true; // without any lock (no usable folder) the program runs unguarded
}

bool SingleInstance::listen (std::function<void (const juce::String&)> onAnotherInstance)
{
    // Where earlier builds look for it when its lock is ours, else beside the lock in the data
    // folder (a socket path has a length limit; a long one is not used).
    juce::Array<juce::File> places;

    if (legacyLockHandle >= 0)
        places.add (getLegacySocketFile());

    if (lockHandle >= 0)
        places.add (dataFolder.getChildFile (".instancia-unica.sock"));

    for (const auto& place : places)
    {
        sockaddr_un address;

        if (! fillAddress (place, address))
            continue;

        ::unlink (place.getFullPathName().toRawUTF8()); // left over from a crashed run: we hold the lock

        const auto listening = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (listening < 0)
            return false;

        if (::bind (listening, (const sockaddr*) &address, sizeof (address)) != 0 || ::listen (listening, 8) != 0)
        {
            ::close (listening);
            continue;
        }

        ::chmod (place.getFullPathName().toRawUTF8(), 0600);
        socketFile = place;
        listener = std::make_unique<Listener> (listening, std::move (onAnotherInstance));
        listener->startThread();

        // A later start reads from the lock where to hand over its command line.
        if (lockHandle >= 0)
        {
            const auto path = place.getFullPathName().toStdString();
            [[maybe_unused]] const auto cleared = ::ftruncate (lockHandle, 0);
            [[maybe_unused]] const auto written = ::pwrite (lockHandle, path.data(), path.size(), 0);
        }

        return true;
    }

    return false;
}

} // namespace common

#else

namespace common
{

// Elsewhere the framework's own single-instance handling is used; this layer stands aside.
struct SingleInstance::Listener
{
};

SingleInstance::SingleInstance (const juce::File& folder, const juce::String& oldName, const juce::File& runtimeDir) :
    dataFolder (folder), runtime (runtimeDir), legacyName (oldName) {}
SingleInstance::~SingleInstance() = default;
juce::File SingleInstance::runtimeFolder()
{
    return {};
}

juce::String SingleInstance::nameFor (const juce::File& settingsFolder, const juce::String& program)
{
    const auto hash = (juce::uint64) settingsFolder.getFullPathName().hashCode64();
    return program + "-" + juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

bool SingleInstance::isAnotherRunning()
{
    return false;
}
bool SingleInstance::sendToRunningInstance (const juce::String&, int)
{
    return false;
}
bool SingleInstance::becomePrimary (std::function<void (const juce::String&)>)
{
    primary = true;
    return true;
}
bool SingleInstance::listen (std::function<void (const juce::String&)>)
{
    return false;
}
juce::File SingleInstance::runningSocket()
{
    return {};
}

} // namespace common

#endif
