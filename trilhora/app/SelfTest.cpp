#include "trilhora/app/SelfTest.h"
#include "trilhora/selftest/SelfTestRunner.h"

#include <iostream>

#include "trilhora/app/TrilhoraApplication.h"

namespace tra
{

bool runSelfTest (TrilhoraApplication& app, const juce::File& reportFile)
{
    bool passed = false;
    const auto report = runSelfTestChecks (app.engine, passed);

    // The exit code still follows the checks' result only when the report could be written.
    if (! writeTextCrLf (reportFile, report))
    {
        std::cerr << juce::String::fromUTF8 (u8"--selftest: não foi possível gravar o relatório ").toStdString()
                  << reportFile.getFullPathName().toStdString() << std::endl;
        return false;
    }

    return passed;
}

} // namespace tra
