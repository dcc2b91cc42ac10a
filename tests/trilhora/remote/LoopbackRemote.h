// A phone-remote bridge that meets no network but loopback: its server listens on 127.0.0.1 at
// the given port and its name responder answers on the loopback interface at port + 11, the
// last port of a test's block of 12 (the server never gets that far in the tests).
#pragma once

#include "trilhora/model/Library.h"
#include "trilhora/remote/RemoteControl.h"

#include <memory>

namespace tra::test
{

inline std::unique_ptr<RemoteControl> makeLoopbackRemote (Library& library, juce::PropertiesFile& settings, RemoteStage& stage, int port)
{
    settings.setValue (RemoteControl::keyPort, port);
    common::MdnsResponder::Options mdns;
    mdns.bindAddress = "127.0.0.1";
    mdns.port = port + 11;
    mdns.groupAddress = "127.0.0.1";
    mdns.groupPort = port + 11;
    mdns.addresses = []
    { return juce::StringArray ("127.0.0.1"); };
    auto remote = std::make_unique<RemoteControl> (&library, &settings, &stage, mdns);
    remote->getServer().setBindAddress ("127.0.0.1");
    return remote;
}

} // namespace tra::test
