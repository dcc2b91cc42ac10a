// Times another program doing the same job as ours (lame, sox, ...), so that a bench prints
// its figure as a ratio against the peer's from the same run on the same machine. A peer that
// is not installed gives a negative time, and the bench then prints no ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench
{

/** True when the program is on PATH. */
inline bool peerInstalled (const std::string& program)
{
    const std::string command = "command -v '" + program + "' >/dev/null 2>&1";
    return std::system (command.c_str()) == 0;
}

namespace detail
{
/** Starts the command with its standard output into outFd (or /dev/null) and the rest to
        /dev/null; the child's process id, or -1. */
inline pid_t spawn (const std::vector<std::string>& args, int outFd)
{
    std::vector<char*> argv;

    for (auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));

    argv.push_back (nullptr);
    const pid_t pid = fork();

    if (pid == 0)
    {
        const int null = open ("/dev/null", O_RDWR);
        dup2 (null, 0);
        dup2 (outFd >= 0 ? outFd : null, 1);
        dup2 (null, 2);
        execvp (argv[0], argv.data());
        _exit (127);
    }

    return pid;
}

inline double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace detail

/** Wall seconds the command took to run to its end; negative when it is not installed or
    failed. */
inline double peerSeconds (const std::vector<std::string>& args)
{
    if (args.empty() || ! peerInstalled (args[0]))
        return -1.0;

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = detail::spawn (args, -1);
    int status = 0;

    if (pid < 0 || waitpid (pid, &status, 0) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1.0;

    return detail::secondsSince (start);
}

/** Wall seconds from starting the command to the first byte it writes to its standard output;
    the command is then stopped. Negative when it is not installed or wrote nothing. */
inline double peerFirstOutputSeconds (const std::vector<std::string>& args)
{
    if (args.empty() || ! peerInstalled (args[0]))
        return -1.0;

    int pipeFds[2];

    if (pipe (pipeFds) != 0)
        return -1.0;

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = detail::spawn (args, pipeFds[1]);
    close (pipeFds[1]);
    char byte = 0;
    const bool wrote = pid > 0 && read (pipeFds[0], &byte, 1) == 1;
    const double seconds = detail::secondsSince (start);
    close (pipeFds[0]);

    if (pid > 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }

    return wrote ? seconds : -1.0;
}

/** Puts the peer's time beside ours in the bench's counters, from the seconds both took over
    the same runs: "<peer>Ms", the peer's time per run, and "x<Peer>", how many times faster we
    are (above 1: faster than the peer). Nothing when the peer did not run. */
inline void reportAgainstPeer (benchmark::State& state, const std::string& peer, double oursSeconds, double peerSecondsTaken, int runs)
{
    if (peerSecondsTaken <= 0.0 || oursSeconds <= 0.0 || runs <= 0)
        return;

    auto title = peer;
    title[0] = (char) std::toupper ((unsigned char) title[0]);
    state.counters[peer + "Ms"] = peerSecondsTaken * 1000.0 / runs;
    state.counters["x" + title] = peerSecondsTaken / oursSeconds;
}

} // namespace bench
