#pragma once

// The standard-input loop of the page hosts (the phone servers that the browser tests drive):
// "ready <port>" once the server listens, "ok <word>" after each line handled, "cmd <json>" for
// each phone command, until "quit" or the end of the input.

#include "common/net/HttpServer.h"

#include <functional>
#include <iostream>
#include <mutex>
#include <string>

namespace tra::test
{

class PageHostLoop
{
public:
    /** The address a page host listens on, from its optional argument: 127.0.0.1 without one,
        every interface for "*". */
    static juce::String listenAddress (const char* argument)
    {
        const juce::String given (argument != nullptr ? argument : "127.0.0.1");
        return given == "*" ? juce::String() : given;
    }

    /** Writes one phone command as a line; safe from the server's connection threads. */
    void printCommand (const juce::var& command)
    {
        const std::lock_guard<std::mutex> lock (output);
        std::cout << "cmd " << juce::JSON::toString (command, true).toStdString() << std::endl;
    }

    /** Starts the server and hands each input line's first word and the rest to handle. */
    int run (common::HttpServer& server, int firstPort, const std::function<void (const juce::String&, const juce::String&)>& handle)
    {
        if (! server.start (firstPort))
        {
            std::cerr << "no free port\n";
            return 1;
        }

        print ("ready " + std::to_string (server.getPort()));

        for (std::string line; std::getline (std::cin, line);)
        {
            const juce::String text (juce::CharPointer_UTF8 (line.c_str()));
            const auto word = text.upToFirstOccurrenceOf (" ", false, false);

            if (word == "quit")
                break;

            handle (word, text.fromFirstOccurrenceOf (" ", false, false));
            print ("ok " + word.toStdString());
        }

        server.stop();
        return 0;
    }

private:
    void print (const std::string& line)
    {
        const std::lock_guard<std::mutex> lock (output);
        std::cout << line << std::endl;
    }

    std::mutex output;
};

} // namespace tra::test
