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
SingleInstance::SingleInstance (const juce::File& f, const juce::String& n) :
    folder (f), name (n) {}

SingleInstance::~SingleInstance()
{
    if (listener != nullptr)
    {
        listener = nullptr;
        getSocketFile().deleteFile();
    }

    if (lockHandle >= 0)
        ::close (lockHandle); // releases the lock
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

int SingleInstance::openLock()
{
    if (lockHandle < 0 && folder != juce::File())
        lockHandle = ::open (getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    return lockHandle;
}

bool SingleInstance::isAnotherRunning()
{
    if (isPrimary())
        return false;

    const auto fd = openLock();

    if (fd < 0)
        return false; // no usable folder: behave as the only instance

    if (flock (fd, LOCK_EX | LOCK_NB) == 0)
    {
        flock (fd, LOCK_UN);
        return false;
    }

    return errno == EWOULDBLOCK;
}

bool SingleInstance::sendToRunningInstance (const juce::String& commandLine, int timeoutMs)
{
    sockaddr_un address;

    if (! fillAddress (getSocketFile(), address))
        return false;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The first instance may still be starting: retry until its socket answers.
    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (fd < 0)
            return false;

        if (::connect (fd, (const sockaddr*) &address, sizeof (address)) == 0)
        {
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
    if (isPrimary())
        return true;

    const auto fd = openLock();

    if (fd < 0)
        return true; // no private folder: run without the single-instance guard

    if (flock (fd, LOCK_EX | LOCK_NB) != 0)
        return false;

    sockaddr_un address;
    const auto socketFile = getSocketFile();

    if (! fillAddress (socketFile, address))
        return true;

    ::unlink (socketFile.getFullPathName().toRawUTF8()); // left over from a crashed run: we hold the lock

    const auto listening = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (listening < 0)
        return true;

    if (::bind (listening, (const sockaddr*) &address, sizeof (address)) != 0 || ::listen (listening, 8) != 0)
    {
        ::close (listening);
        return true;
    }

    ::chmod (socketFile.getFullPathName().toRawUTF8(), 0600);
    listener = std::make_unique<Listener> (listening, std::move (onAnotherInstance));
    listener->startThread();
    return true;
}

} // namespace common

#else

namespace common
{

// Elsewhere the framework's own single-instance handling is used; this layer stands aside.
struct SingleInstance::Listener
{
};

SingleInstance::SingleInstance (const juce::File& f, const juce::String& n) :
    folder (f), name (n) {}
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

int SingleInstance::openLock()
{
    return -1;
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
    return true;
}

} // namespace common

#endif
