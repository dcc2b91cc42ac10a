/*
 * Builds the report text in call order; the pass flag is a reference to the caller's bool, so the
 * closing line shows its value when finalText is called.
 */
#include "trilhora/selftest/SelfTestReport.h"

namespace tra
{

void SelfTestReport::recordCheck (bool ok, const juce::String& description)
{
    text << (ok ? "OK   " : "FAIL ") << description << "\n";

    if (! ok)
        passed = false;
}

void SelfTestReport::addInformation (const juce::String& line)
{
    text << "     " << line << "\n";
}

void SelfTestReport::addNote (const juce::String& line)
{
    text << line << "\n";
}

juce::String SelfTestReport::finalText() const
{
    return text + (passed ? "RESULTADO: OK\n" : "RESULTADO: FALHOU\n");
}

} // namespace tra
