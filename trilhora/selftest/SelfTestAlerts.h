// Windows a check group may leave behind: a message box that a failing operation opened (a chart
// that cannot be saved, a paste without chords). The group's guard closes them when it ends, so
// a failed check leaves no window on the screen of a batch run.
#pragma once

#include "trilhora/selftest/SelfTestReport.h"

namespace tra
{

/** Closes every alert window on the desktop when it goes out of scope. When a check of its group
    failed it first lets alerts that were asked for open (JUCE 8 opens them one message later). */
class ScopedAlertCleanup
{
public:
    explicit ScopedAlertCleanup (const SelfTestReport& reportToWatch);
    ~ScopedAlertCleanup();

    /** Dismisses the alerts on the desktop and waits (at most 1 s) until they are gone. */
    static void closeAlerts();

private:
    const SelfTestReport& report;
    int failuresBefore = 0;

    JUCE_DECLARE_NON_COPYABLE (ScopedAlertCleanup)
};

} // namespace tra
