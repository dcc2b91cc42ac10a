// The drum machine's phone server for the browser tests of its page: the real RemoteServer on
// 127.0.0.1 with the page and icon compiled in. It reads commands from standard input, one a line
// ("state <json>", "catalog <json>", "quit"), and writes every phone command it receives as a
// line "cmd <json>" on standard output.
//
// Usage: groovana_page_host <first port> <access code>
#include "groovana/remote/RemoteContent.h"
#include "groovana/remote/RemoteServer.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <mutex>
#include <string>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: groovana_page_host <first port> <access code>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    groovana::RemoteServer server;
    std::mutex output;
    server.setBindAddress ("127.0.0.1");
    server.setAccessCode (argv[2]);
    server.setContent (groovana::phonePage(), groovana::phoneIcon());
    server.onCommand = [&output] (const juce::var& command)
    {
        const std::lock_guard<std::mutex> lock (output);
        std::cout << "cmd " << juce::JSON::toString (command, true).toStdString() << std::endl;
    };

    if (! server.start (juce::String (argv[1]).getIntValue()))
    {
        std::cerr << "no free port\n";
        return 1;
    }

    {
        const std::lock_guard<std::mutex> lock (output);
        std::cout << "ready " << server.getPort() << std::endl;
    }

    for (std::string line; std::getline (std::cin, line);)
    {
        const juce::String text (juce::CharPointer_UTF8 (line.c_str()));
        const auto word = text.upToFirstOccurrenceOf (" ", false, false);
        const auto rest = text.fromFirstOccurrenceOf (" ", false, false);

        if (word == "quit")
            break;
        if (word == "state")
            server.setState (rest);
        else if (word == "catalog")
            server.setCatalog (rest);

        const std::lock_guard<std::mutex> lock (output);
        std::cout << "ok " << word.toStdString() << std::endl;
    }

    server.stop();
    return 0;
}
