// The drum machine's phone server for the browser tests of its page: the real RemoteServer on
// 127.0.0.1 (or every interface, for "*") with the page and icon compiled in. It reads commands from standard input, one a line
// ("state <json>", "catalog <json>", "quit"), and writes every phone command it receives as a
// line "cmd <json>" on standard output.
//
// Usage: groovana_page_host <first port> <access code> [listen address]
#include "groovana/remote/RemoteContent.h"
#include "groovana/remote/RemoteServer.h"
#include "tests/support/PageHostLoop.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: groovana_page_host <first port> <access code>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    groovana::RemoteServer server;
    tra::test::PageHostLoop loop;
    server.setBindAddress (tra::test::PageHostLoop::listenAddress (argc > 3 ? argv[3] : nullptr));
    server.setAccessCode (argv[2]);
    server.setContent (groovana::phonePage(), groovana::phoneIcon());
    server.onCommand = [&loop] (const juce::var& command)
    { loop.printCommand (command); };

    return loop.run (server, juce::String (argv[1]).getIntValue(), [&server] (const juce::String& word, const juce::String& rest)
                     {
        if (word == "state")
            server.setState (rest);
        else if (word == "catalog")
            server.setCatalog (rest); });
}
