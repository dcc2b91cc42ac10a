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

juce::String hostOfHeader (const juce::String& header)
{
    auto host = header.trim();

    if (host.startsWithChar ('['))
    {
        // An IPv6 literal: only the loopback's is ours (the server listens on IPv4).
        const auto end = host.indexOfChar (']');
        // For "[::1]:8080" this is ":8080" and the result is "[::1]", brackets kept, which is the
        // form isOwnHost compares with.
        const auto port = host.substring (end + 1);

        if (end < 0 || (port.isNotEmpty() && ! (port.startsWithChar (':') && port.length() > 1 && port.substring (1).containsOnly ("0123456789"))))
            return {};

        return host.substring (0, end + 1).toLowerCase();
    }

    if (const auto colon = host.indexOfChar (':'); colon >= 0)
    {
        const auto port = host.substring (colon + 1);

        // A second colon lands in the port text and fails the digit test, so IPv6 text without
        // brackets is refused.
        if (port.isEmpty() || ! port.containsOnly ("0123456789"))
            return {};

        host = host.substring (0, colon);
    }

    // Done after the port is cut off, since the dot stands before the colon: "Desk.local.:8080"
    // ends as "desk.local".
    if (host.endsWithChar ('.'))
        host = host.dropLastCharacters (1);

    return host.containsAnyOf (" \t/@") ? juce::String() : host.toLowerCase();
}

bool isIPv4Literal (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ".", "");

    if (parts.size() != 4)
        return false;

    // The length limit comes before getIntValue, so the number is at most 999 when it is compared
    // with 255.
    for (auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;

    return true;
}

bool isOwnHost (const juce::String& host, const juce::String& fixedName, const juce::StringArray& addresses)
{
    if (host.isEmpty())
        return false;

    if (host == "localhost" || host == "[::1]" || (fixedName.isNotEmpty() && host.equalsIgnoreCase (fixedName)))
        return true;

    // The literal test has to come first: a name such as "127.example.com" also starts with "127."
    // and would otherwise pass as loopback.
    return isIPv4Literal (host) && (host.startsWith ("127.") || addresses.contains (host));
}

juce::StringArray getLocalAddresses()
{
    juce::StringArray texts;

    for (auto& address : juce::IPAddress::getAllAddresses (false))
        texts.add (address.toString());

    return orderLocalAddresses (texts);
}

} // namespace common
