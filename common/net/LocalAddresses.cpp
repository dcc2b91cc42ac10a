// The computer's LAN addresses in the order the phone remote offers them: a phone's own
// hotspot network first, then home routers, then larger private networks, then the rest
// (virtual-machine host networks last among them).
#include "common/net/LocalAddresses.h"

namespace common
{

juce::StringArray orderLocalAddresses (const juce::StringArray& addresses)
{
    juce::StringArray hotspot, home, large, others;

    for (auto& address : addresses)
    {
        if (address.startsWith ("127.") || address.startsWith ("169.254.") || address == "0.0.0.0")
            continue;

        auto& group = address.startsWith ("172.20.10.")                                           ? hotspot
                      : (address.startsWith ("192.168.") && ! address.startsWith ("192.168.56.")) ? home
                      : address.startsWith ("10.")                                                ? large
                                                                                                  : others;
        group.addIfNotAlreadyThere (address);
    }

    juce::StringArray result;
    result.addArray (hotspot);
    result.addArray (home);
    result.addArray (large);
    result.addArray (others);
    return result;
}

juce::StringArray getLocalAddresses()
{
    juce::StringArray texts;

    for (auto& address : juce::IPAddress::getAllAddresses (false))
        texts.add (address.toString());

    return orderLocalAddresses (texts);
}

} // namespace common
