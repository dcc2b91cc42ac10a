/*
    The built-in self-test of "--selftest" and the screenshot generator of "--snapshots".
    The checks themselves are in trilhora/selftest.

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

/** Builds a small demo library (in the output folder, never the user's) and writes a screenshot
    of every screen of the main window into the folder; the names of the files not written. */
juce::StringArray generateSnapshots (TrilhoraApplication& app, const juce::File& folder);

} // namespace tra
