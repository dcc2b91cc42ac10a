/*
    Which download page a program may open from a web-service answer: only an https address on
    the download site's own host, for both programs. Anything else opens the site's own page.

    Includes: juce_core. Threads: any.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

/** Host part of an address ("https://a.b:8443/x" -> "a.b"); empty when there is none or it
    carries user information. */
juce::String hostOf (const juce::String& address);

/** True when the page is an https address, without blanks or control characters, whose host
    equals the site's host. */
bool isAllowedDownloadPage (const juce::String& page, const juce::String& site);

} // namespace common
