/*
    The built-in self-test of "--selftest"; the checks themselves are in trilhora/selftest.

    Includes: the application object. Threads: message thread (inside initialise).
*/
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

class TrilhoraApplication;

/** Runs the self-test's checks (trilhora/selftest) and writes the report (CR LF, UTF-8 without
    BOM); true only when every check passed and the report was written. A report that cannot
    be written is named on stderr. */
bool runSelfTest (TrilhoraApplication& app, const juce::File& reportFile);

} // namespace tra
