// A phone-remote server for the browser tests of the phone pages: the real RemoteServer on
// 127.0.0.1 (or every interface, for "*") with the pages compiled into the program. It reads commands from standard input,
// one a line ("control <json>", "band <json>", "producers <id,id>", "kick <device>", "quit"), and writes every
// phone command it receives as a line "cmd <json>" on standard output.
//
// Usage: tra_page_host <first port> <admin code> <band code> [listen address]
#include "tests/support/PageHostLoop.h"
#include "trilhora/remote/RemotePages.h"
#include "trilhora/remote/RemoteServer.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: tra_page_host <first port> <admin code> <band code>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    tra::RemoteServer server;
    tra::test::PageHostLoop loop;
    server.setBindAddress (tra::test::PageHostLoop::listenAddress (argc > 4 ? argv[4] : nullptr));
    server.setAdminCode (argv[2]);
    server.setBandCode (argv[3]);
    server.setContent (tra::remotePages::controllerPage(), tra::remotePages::bandPage(), tra::remotePages::icon());
    server.onCommand = [&loop] (const juce::var& command)
    {
        loop.printCommand (command);
        return true;
    };

    return loop.run (server, juce::String (argv[1]).getIntValue(), [&server] (const juce::String& word, const juce::String& rest)
                     {
        if (word == "control")
            server.setControlState (rest);
        else if (word == "band")
            server.setBandState (rest);
        else if (word == "kick")
            server.kickDevice (rest, "kicked");
        else if (word == "producers")
            server.setProducers (juce::StringArray::fromTokens (rest, ",", {})); });
}
