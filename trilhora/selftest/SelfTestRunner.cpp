/*
 * Runs the whole self-test on one thread of control: make the folder, build the shared run object,
 * call the check groups one after another, then reset the engine and delete the folder. The groups
 * share that object and the engine, and some rely on files or takes left by earlier ones, so their
 * order matters.
 */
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

    // Without a folder no group can run, so the report ends here with one failed line and the
    // engine is left untouched.
    if (! folder.isDirectory())
    {
        report.recordCheck (false, "pasta temporaria do teste criada");
        return report.finalText();
    }

    const SelfTestUserFolders userFolders (folder);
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
        runStudioClickChecks (run);
        runDrumMidiChecks (run);
        runPianoRollChecks (run);
        runDrumMachineChecks (run);
        runInstrumentChecks (run);
        run.identityHost.reset();
    }
    else
        report.recordCheck (false, "arquivos de tom gravados");

    // Reached whether or not the tones could be written, so the engine is emptied before the
    // folder goes.
    engine.unloadDrumHost();
    engine.stopRecording();
    engine.setStudioMode (false);
    engine.stop();
    engine.stopPreview();
    engine.unloadSong();
    removeSelfTestFolder (folder);
    return report.finalText();
}

} // namespace tra
