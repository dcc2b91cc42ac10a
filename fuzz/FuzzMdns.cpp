// mDNS packets: the responder's whole decision on a received query, and the client's reading of
// an answer.
#include "FuzzSupport.h"
#include "common/net/MdnsResponder.h"

namespace net = common;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static net::MdnsResponder responder ("trilhora");
    static const juce::StringArray addresses { "192.168.0.10", "10.0.0.5" };

    const auto bytes = (int) juce::jmin (size, (size_t) 65535);
    juce::ignoreUnused (responder.repliesFor (data, bytes, "192.168.0.20", 5353, addresses));
    juce::ignoreUnused (responder.repliesFor (data, bytes, "10.0.0.9", 40000, addresses));
    juce::ignoreUnused (net::MdnsResponder::parseAnswer (data, bytes, "trilhora.local"));
    return 0;
}
