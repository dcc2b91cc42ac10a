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
        runPhoneChecks (run);
        runLyricsChecks (run);
        runVersionChecks (run);
        runChordRowChecks (run);
        runChordWindowChecks (run);
        runChartPasteChecks (run);
        runChartScreenChecks (run);
    }
    else
        report.recordCheck (false, "arquivos de tom gravados");

    // The studio's effect checks come with the effect chain, which this build lacks: a run that
    // passed would claim checks it never made.
    report.recordCheck (false, "verificacoes dos efeitos do estudio ainda nao disponiveis");

    engine.stopRecording();
    engine.setStudioMode (false);
    engine.stop();
    engine.stopPreview();
    engine.unloadSong();
    removeSelfTestFolder (folder);
    return report.finalText();
}

} // namespace tra
