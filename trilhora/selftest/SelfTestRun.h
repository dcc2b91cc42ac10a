// What the self-test's check groups share: the private folder, the tone fixtures, the test
// song, the application's engine driven block by block through its callback (no audio device),
// and the report. One instance lives for the whole run, on the message thread.
#pragma once

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/audio/Take.h"
#include "trilhora/model/Song.h"
#include "trilhora/selftest/SelfTestReport.h"

namespace tra
{

struct SelfTestRun
{
    SelfTestRun (AudioEngine& engineToUse, SelfTestReport& reportToUse, const juce::File& folderToUse) :
        engine (engineToUse), report (reportToUse), folder (folderToUse)
    {
    }

    /** Writes "Kick.wav" (60 Hz) and "Bass.wav" (110 Hz), 2 s each, and builds the test song
        "Teste" from the WAV files of the folder. False when a tone could not be written. */
    bool prepare();

    /** One 512-sample block of the engine's callback into the output buffer, no input, then
        a sleep of sleepMs for the engine's read-ahead. */
    void block (int sleepMs = 10);

    /** The same with the input buffer's channels as the callback's input. */
    void blockWithInput (const juce::AudioBuffer<float>& input, int sleepMs);

    /** Largest absolute sample of the output buffer over both channels. */
    float blockPeak() const;

    AudioEngine& engine;
    SelfTestReport& report;
    juce::File folder;
    Song testSong;    // T
    Song routingSong; // S
    Take studioTake;  // the stereo take of the studio checks
    Take secondTake;  // take 2, punched into version 1
    juce::AudioBuffer<float> output { 2, 512 };
    std::unique_ptr<GroovanaHost> identityHost; // the host that refused a WAV file; lives to the end
    int liveNoteDelayBlocks = 0;                // blocks between playing the recorded note and
                                                // handing it over (tests make it late on purpose)
    bool giveDrumKit = true;                    // the hosted drum machine gets the run's kit
                                                // (tests leave it without one on purpose)
};

/** A reader for a WAV file the run wrote, or null when it is missing, not a regular file or
    shorter than its header says (as a write into a full folder leaves it). */
std::unique_ptr<juce::AudioFormatReader> openWrittenWav (const juce::File& file);

/** Formats a value with the given decimals, as the descriptions show them. */
juce::String decimals (double value, int places);

/** The checks of playback, mixing and preview: 17 lines, in their order. Leaves the regions on
    the test song and the engine stopped with no song loaded. */
void runPlaybackChecks (SelfTestRun& run);

/** The checks of import, classification, tempo and markers: 10 lines, in their order. */
void runImportChecks (SelfTestRun& run);

/** The checks of output routing, the test tones and the spoken cues: 14 lines and one
    information line. Leaves routing song S loaded with every track muted. */
void runRoutingChecks (SelfTestRun& run);

/** The checks of recording and studio takes: 12 lines. Leaves "voz-v1.wav", "voz-v2.wav",
    "tomada2.wav" and the takes for the later groups, the engine in studio mode, paused. */
void runRecordingChecks (SelfTestRun& run);

/** The checks of the studio's audio edits and of its effect chain: 13 lines. */
void runEditChecks (SelfTestRun& run);

/** The checks of compaction, studio utilities and the catalogue: 10 lines and one information
    line. Leaves the engine out of studio mode, click on, outputs 0 and 2, no song. */
void runCompactionChecks (SelfTestRun& run);

/** The phone remote's server checks on a server of the run's own at 127.0.0.1 (first port
    18765): 23 lines; then, on the same server with the controller's stream still open, the
    fixed host name "trilhora-selftest.local" (two lines, an information line and an "INFO "
    note; nothing without a LAN address) and the quick stop (two lines). Leaves no server,
    stream or socket behind, whatever the checks decided. */
void runPhoneChecks (SelfTestRun& run);

/** The lyrics monitor's parts: 7 lines. */
void runLyricsChecks (SelfTestRun& run);

/** The update check's version order and answer reading: 3 lines, no request made. */
void runVersionChecks (SelfTestRun& run);

/** Chord rows typed over lyrics and the harmonic field: 10 lines. */
void runChordRowChecks (SelfTestRun& run);

/** Chords on the lyrics monitor and a chord window typed into (9 lines), then the transposer
    and that same window transposed (8 lines). The window is gone afterwards. */
void runChordWindowChecks (SelfTestRun& run);

/** A chart pasted from a web site, the paste dialog and the chord window after it: 10 lines. */
void runChartPasteChecks (SelfTestRun& run);

/** Chart texts, charts in a library file of the folder and the chart screen: 19 lines. */
void runChartScreenChecks (SelfTestRun& run);

/** The studio's lone click and the drum plug-in identity rules: 4 lines. Leaves the engine out
    of studio mode, paused, and run.identityHost alive. */
void runStudioClickChecks (SelfTestRun& run);

/** Drum parts in MIDI files and the drum editor: 8 lines. Leaves "bateria.mid". */
void runDrumMidiChecks (SelfTestRun& run);

/** The piano roll, the track's MIDI part and instrument in the song, live instrument messages
    and rendered files: 7 lines. */
void runPianoRollChecks (SelfTestRun& run);

/** The drum plug-in's candidate paths in search order: "TRILHORA_GROOVANA_VST3", the default
    install location, then the local build under the home folder
    (~/trilhora/build-run/groovana/plugin/Groovana_artefacts/RelWithDebInfo/VST3/Groovana.vst3,
    where scripts/run.sh builds it in a clone at ~/trilhora). */
juce::StringArray drumPluginCandidates();

/** The first candidate that names an existing file or folder; a non-existent File when none. */
juce::File findSelfTestDrumPlugin();

/** Groovana hosted in the drum slot: 10 lines, or only the line that it was not found. Leaves
    the drum slot empty. */
void runDrumMachineChecks (SelfTestRun& run);

/** Another maker's VST3 instrument from "TRILHORA_TEST_INSTRUMENT" in the drum slot: 7 lines,
    none when the variable is empty. Leaves the drum slot empty and no render file. */
void runInstrumentChecks (SelfTestRun& run);

} // namespace tra
