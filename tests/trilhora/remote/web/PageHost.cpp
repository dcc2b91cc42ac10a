// A phone-remote server for the browser tests of the phone pages: the real RemoteServer on
// 127.0.0.1 with the pages compiled into the program. It reads commands from standard input,
// one a line ("control <json>", "band <json>", "producers <id,id>", "kick <device>", "quit"), and writes every
// phone command it receives as a line "cmd <json>" on standard output.
//
// Usage: tra_page_host <first port> <admin code> <band code>
#include "trilhora/remote/RemotePages.h"
#include "trilhora/remote/RemoteServer.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <mutex>
#include <string>

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: tra_page_host <first port> <admin code> <band code>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    tra::RemoteServer server;
    std::mutex output;
    server.setBindAddress ("127.0.0.1");
    server.setAdminCode (argv[2]);
    server.setBandCode (argv[3]);
    server.setContent (tra::remotePages::controllerPage(), tra::remotePages::bandPage(), tra::remotePages::icon());
    server.onCommand = [&output] (const juce::var& command)
    {
        const std::lock_guard<std::mutex> lock (output);
        std::cout << "cmd " << juce::JSON::toString (command, true).toStdString() << std::endl;
        return true;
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
        if (word == "control")
            server.setControlState (rest);
        else if (word == "band")
            server.setBandState (rest);
        else if (word == "kick")
            server.kickDevice (rest, "kicked");
        else if (word == "producers")
            server.setProducers (juce::StringArray::fromTokens (rest, ",", {}));

        const std::lock_guard<std::mutex> lock (output);
        std::cout << "ok " << word.toStdString() << std::endl;
    }

    server.stop();
    return 0;
}
