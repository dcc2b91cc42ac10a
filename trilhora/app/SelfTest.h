/*
    The built-in self-test of "--selftest" and the screenshot generator of "--snapshots".
    The self-test reports only the checks it really ran, and any part of the program it cannot
    check yet as a failure, so a passing report always means every check ran and passed.

    Includes: the application object. Threads: message thread (inside initialise).
*/
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

class TrilhoraApplication;

/** One line of the report. */
struct SelfTestCheck
{
    juce::String name;
    bool passed = false;
    juce::String detail;
};

/** The checks this build can run, in report order (the last one names what is not covered). */
std::vector<SelfTestCheck> runSelfTestChecks();

/** The report: "OK   " / "FAIL " lines and "RESULTADO: OK" or "RESULTADO: FALHOU" (LF breaks). */
juce::String selfTestReport (const std::vector<SelfTestCheck>& checks);

/** Runs the checks and writes the report (CR LF); true only when every check passed and the
    report was written. */
bool runSelfTest (TrilhoraApplication& app, const juce::File& reportFile);

/** Builds a small demo library (in the output folder, never the user's) and writes a screenshot
    of every screen of the main window into the folder. */
bool generateSnapshots (TrilhoraApplication& app, const juce::File& folder);

} // namespace tra
