// A spoken cue recorded end to end through a JACK server on its dummy driver (scripts/test.sh
// starts it): the take replaces only its own stretch of an existing cue.
#include "EditorTestSupport.h"
#include "JackSupport.h"

#include "trilhora/audio/CueGenerator.h"
#include "trilhora/editor/MarkerEditor.h"

using namespace tra;
using namespace tra::test;

namespace
{
/** The largest difference between two stretches of two files, measured by sox. */
double soxDifference (const juce::File& a, const juce::File& b, double from, double to)
{
    TempFolder temp;
    const auto ta = temp / "a.wav", tb = temp / "b.wav";
    const auto length = juce::String (to - from, 3);
    runTool ({ "sox", a.getFullPathName(), ta.getFullPathName(), "trim", juce::String (from, 3), length });
    runTool ({ "sox", b.getFullPathName(), tb.getFullPathName(), "trim", juce::String (from, 3), length });
    juce::ChildProcess p;
    p.start (juce::StringArray { "sox", "-m", "-v", "1", ta.getFullPathName(), "-v", "-1", tb.getFullPathName(), "-n", "stat" },
             juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut);
    const auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (30000);
    return out.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getDoubleValue();
}
} // namespace

TEST (MarkerEditorJack, ATakeReplacesOnlyItsStretchOfTheOldCue)
{
    EditorFixture f;
    f.engine.audioDeviceStopped();
    f.engine.initialise (nullptr);
    auto& manager = f.engine.getDeviceManager();
    TRA_OPEN_JACK_DEVICE_OR_SKIP (manager, 4, 2);
    f.engine.setOutputs (0, 2);
    f.engine.setCountInBars (0);
    f.engine.setClickEnabled (false);
    ASSERT_TRUE (f.engine.hasActiveInput());

    auto song = EditorFixture::songWith ("HINO", { writeTestWav (f.temp / "banda.wav", 60.0, 1, 16, 48000.0, 0.0f).getFullPathName() });
    const auto oldCue = writeTestWav (f.vsFolder.getChildFile ("Regencias").getChildFile ("regencia-" + song.id + "-1.wav"), 60.0, 1, 24);
    setRecordedCue (song, oldCue.getFullPathName());
    const auto keptCopy = f.temp / "antiga.wav";
    ASSERT_TRUE (oldCue.copyFileTo (keptCopy));
    ASSERT_TRUE (f.engine.loadSong (song).isEmpty());
    f.engine.seek (20.0);

    Song changed;
    MarkerEditor editor (f.context, song, nullptr, {}, [&changed] (const Song& s)
                         { changed = s; });
    editor.toggleCueRecording();
    ASSERT_TRUE (editor.recording);
    pumpFor (1500);
    editor.toggleCueRecording();

    const juce::File cue (findRecordedCueFile (changed));
    ASSERT_TRUE (cue.existsAsFile()) << editor.cueStatus.getText();
    EXPECT_FALSE (oldCue.exists()); // the cue written before is replaced
    EXPECT_EQ (runTool ({ "soxi", "-c", cue.getFullPathName() }).trim(), "1");
    EXPECT_EQ (runTool ({ "soxi", "-b", cue.getFullPathName() }).trim(), "24");

    // "Gravado: 00:20 a 00:21 ..." : compare before the take and after it (with room for its fades).
    const auto status = editor.cueStatus.getText();
    const int endSeconds = status.fromFirstOccurrenceOf (" a 00:", false, false).getIntValue();
    EXPECT_LT (soxDifference (keptCopy, cue, 0.0, 19.9), 1.0e-4) << status;
    EXPECT_LT (soxDifference (keptCopy, cue, endSeconds + 1.1, 59.9), 1.0e-4) << status;
    EXPECT_GT (soxDifference (keptCopy, cue, 20.1, 21.0), 0.1); // the stretch itself was replaced

    manager.closeAudioDevice();
}
