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

/** The host a request's Host header names: without its port, in lower case, without a final
    dot. Empty when the header is not one host with an optional port of digits. */
juce::String hostOfHeader (const juce::String& header);

/** True for dotted-decimal IPv4 text: four numbers of 0 to 255. */
bool isIPv4Literal (const juce::String& text);

/** True when host (as hostOfHeader gives it) names this computer to a phone remote: "localhost",
    a loopback address, the fixed name (compared ignoring case), or one of addresses. A page of
    another site that has its own name point at this computer (DNS rebinding) names its own. */
bool isOwnHost (const juce::String& host, const juce::String& fixedName, const juce::StringArray& addresses);

} // namespace common
