/*
 * Counts the report lines that start with "FAIL " when the guard is built and again when it is
 * destroyed. If the count has grown, the message loop runs for 50 ms so that late alerts can open
 * before the cleanup. The cleanup hides and dismisses the alert windows, then keeps the loop
 * turning while they are deleted, so it belongs on the message thread.
 */
#include "trilhora/selftest/SelfTestAlerts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

namespace
{
int countFailures (const juce::String& text)
{
    // A failure on the very first line has no newline before it, so the search below would miss
    // it.
    int count = text.startsWith ("FAIL ") ? 1 : 0;

    for (int at = text.indexOf ("\nFAIL "); at >= 0; at = text.indexOf (at + 1, "\nFAIL "))
        ++count;

    return count;
}

juce::Array<juce::AlertWindow*> alertsOnDesktop()
{
    juce::Array<juce::AlertWindow*> alerts;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            alerts.add (alert);

    return alerts;
}
} // namespace

ScopedAlertCleanup::ScopedAlertCleanup (const SelfTestReport& reportToWatch) :
    report (reportToWatch), failuresBefore (countFailures (reportToWatch.getText()))
{
}

ScopedAlertCleanup::~ScopedAlertCleanup()
{
    if (countFailures (report.getText()) > failuresBefore)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    closeAlerts();
}

void ScopedAlertCleanup::closeAlerts()
{
    auto alerts = alertsOnDesktop();

    if (alerts.isEmpty())
        return;

    // A dismissed asynchronous alert is deleted by the modal manager on a later message.
    for (auto* alert : alerts)
    {
        alert->setVisible (false);
        alert->exitModalState (0);
    }

    for (int waited = 0; waited < 1000 && ! alertsOnDesktop().isEmpty(); waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

} // namespace tra
