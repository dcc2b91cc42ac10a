// The computer's LAN addresses as the phone remotes offer them to a phone. Safe from any thread.
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

/** This computer's IPv4 addresses in the order the phone remotes offer them (see
    orderLocalAddresses); loopback and link-local addresses left out. */
juce::StringArray getLocalAddresses();

/** The ordering of getLocalAddresses applied to a given list of dotted addresses: a phone's own
    hotspot network first, then home routers, then larger private networks, then the rest
    (virtual-machine host networks last among them). */
juce::StringArray orderLocalAddresses (const juce::StringArray& addresses);

} // namespace common
