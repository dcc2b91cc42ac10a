/*
 * Cuts the host out of two addresses as plain text and compares them without regard to case; an
 * empty host on either side refuses the page.
 */
#include "common/platform/DownloadPage.h"

namespace common
{

juce::String hostOf (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");

    if (schemeEnd <= 0)
        return {};

    auto authority = address.substring (schemeEnd + 3);
    const auto end = authority.indexOfAnyOf ("/?#");

    if (end >= 0)
        authority = authority.substring (0, end);

    if (authority.containsChar ('@') || authority.isEmpty())
        return {};

    // An IPv6 literal has colons of its own: "[::1]:80" gives "[::1]".
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false);

    return authority.upToFirstOccurrenceOf (":", false, false);
}

bool isAllowedDownloadPage (const juce::String& page, const juce::String& site)
{
    for (auto c : page)
        if (c <= ' ' || c == 0x7f)
            return false;

    if (! page.startsWithIgnoreCase ("https://"))
        return false;

    const auto host = hostOf (page);
    const auto siteHost = hostOf (site);
    return host.isNotEmpty() && siteHost.isNotEmpty() && host.equalsIgnoreCase (siteHost);
}

} // namespace common
