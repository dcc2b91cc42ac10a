#include "trilhora/selftest/SelfTestRunner.h"

#include "trilhora/selftest/SelfTestFolder.h"
#include "trilhora/selftest/SelfTestRun.h"

namespace tra
{

juce::String runSelfTestChecks (AudioEngine& engine, bool& passed)
{
    passed = true;
    SelfTestReport report (passed);
    const auto folder = createSelfTestFolder();

    if (! folder.isDirectory())
    {
        report.recordCheck (false, "pasta temporaria do teste criada");
        return report.finalText();
    }

    SelfTestRun run (engine, report, folder);

    if (run.prepare())
    {
        runPlaybackChecks (run);
        runImportChecks (run);
        runRoutingChecks (run);
        runRecordingChecks (run);
        runEditChecks (run);
        runCompactionChecks (run);
    }
    else
        report.recordCheck (false, "arquivos de tom gravados");

    engine.stopRecording();
    engine.setStudioMode (false);
    engine.stop();
    engine.stopPreview();
    engine.unloadSong();
    removeSelfTestFolder (folder);
    return report.finalText();
}

} // namespace tra
