// A VST3 bundle tried in a short-lived child process before it is loaded into the program:
// a module that crashes or hangs while it is loaded, or whose instrument has no edit
// controller (which JUCE's hosting cannot survive), takes the child down and not the show.
// The verdict is kept per bundle path, size and modification time.
//
// The child is the small "trilhora-plugin-check" program that sits beside the executable in
// the build tree and in <prefix>/lib/trilhora once installed (or the one setCheckerPath names). Threads: any but the audio thread; a check blocks for up
// to checkTimeoutMs.
#pragma once

#include <juce_core/juce_core.h>

namespace tra::plugincheck
{

constexpr int checkTimeoutMs = 5000;
constexpr const char* checkerFileName = "trilhora-plugin-check";

enum class Verdict
{
    opens,        // the child loaded the module and made an instrument with its controller
    noInstrument, // the child loaded the module, which lists no instrument (the host says why)
    failed,       // the module lists an instrument, but none could be made
    crashed,      // the child died, hung past the time-out, or said nothing we understand
    notChecked    // no checker program: the caller loads as it would without one
};

/** Whether the bundle holds a module for this machine (Contents/<machine>-linux/<name>.so) that
    loads, accepts its entry call and whose factory entry point returns a factory. JUCE's VST3
    hosting is handed only such a bundle: JUCE 8 does not survive every module without a
    factory. Runs the module's entry points in this process: call it after check() has tried
    the bundle in the child (or in the child itself). */
bool moduleGivesFactory (const juce::String& bundlePath);

/** The text the studio shows for failed and crashed. */
juce::String failedText();

/** The checker program: the one set here, else findCheckerBeside (the running executable).
    A missing file means checks give notChecked. */
void setCheckerPath (const juce::File& checker);
juce::File getCheckerPath();

/** The checker that belongs to this executable: beside it, else in ../lib/trilhora/ (the
    installed layout, bin/Trilhora and lib/trilhora/trilhora-plugin-check); the file beside it
    when neither exists. */
juce::File findCheckerBeside (const juce::File& executable);

/** The verdict for the bundle (cached by path, size and modification time of its module). */
Verdict check (const juce::String& bundlePath);

/** Forgets every cached verdict (a benchmark's cold run). */
void clearCache();

/** The checker's own work, for its main(): loads the bundle in this process, reports on
    stdout one line per instrument class ("ok <name>" or "fail <name>: <why>", or "none" when
    there is none) and returns the exit code: 0 when one instrument opened, 1 when none did,
    3 when the module lists no instrument. */
int runCheckInThisProcess (const juce::String& bundlePath);

} // namespace tra::plugincheck
