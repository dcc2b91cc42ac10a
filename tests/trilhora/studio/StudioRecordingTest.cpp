// Recording in the studio through the engine's callback: refusals, takes into a new sub-track or
// over an existing one, punch-in of a selection (ducked mix, pre-roll, automatic stop, samples
// outside the stretch untouched), a take that cannot be saved, and the versions with undo, redo,
// delete, deleting a sub-track and what "Concluir" leaves on disk.
#include "StudioTestSupport.h"

namespace tra::test
{

namespace
{
// The signal ignores channel and sample index, so a whole take holds one value. The cases can then
// tell take samples from the fixture's 0.25 sine by comparing each one with that value.
InputSignal constantInput (float value)
{
    return [value] (int, juce::int64)
    { return value; };
}

/** Renders in 0.1 s steps with a tick after each until the studio stops by itself (at most
    seconds); the play position at the tick that stopped it. */
double renderUntilStopped (StudioRig& rig, double seconds, InputSignal signal)
{
    // This start value comes back unchanged when the studio is not recording on entry, and it
    // fails the callers' lower bounds on the stop position.
    double position = -1.0;

    // Running out of seconds also ends the loop, with the studio still recording, so callers check
    // isRecording() themselves before relying on the position.
    for (double t = 0.0; t < seconds && rig.studio->isRecording(); t += 0.1)
    {
        rig.render (0.1, signal);
        // The take's writer thread gets the time to keep up: input it cannot take in time is
        // written as silence (the engine keeps the timing), which no case here is about.
        juce::Thread::sleep (25);
        // Read before the tick: nothing is rendered in between, so this is the position the tick
        // judges, whatever stopping does to it afterwards.
        position = rig.engine.getPosition();
        rig.studio->tick();
    }

    return position;
}

// Gives an empty vector when the studio has no version list. A case that must tell a missing list
// from an empty one checks currentVersions() against nullptr itself.
std::vector<juce::String> labels (const RecordStudio& studio)
{
    std::vector<juce::String> result;

    if (auto* list = studio.currentVersions())
        for (auto& v : *list)
            result.push_back (v.label);

    return result;
}
} // namespace

//==============================================================================
TEST (StudioRecording, RefusesWithoutAnActiveInput)
{
    // The empty list has to be passed explicitly, because the rig's default argument gives the
    // device two inputs.
    StudioRig rig (juce::StringArray {});
    auto& studio = rig.open (rig.song());

    studio.toggleRecording();
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Gravar");
    EXPECT_TRUE (alert.message.startsWith (utf8 (u8"Nenhuma entrada da interface está ativa."))) << alert.message;
    EXPECT_FALSE (studio.isRecording());
    EXPECT_FALSE (rig.engine.isRecording());
    EXPECT_FALSE (rig.engine.isPlaying());
}

TEST (StudioRecording, StoppingDuringTheCountInRecordsNothing)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    // The rig switches the count-in off for every case, so this one turns it on. The synchronous
    // notification makes the box's change handler run before recording starts.
    studio.getCountInBox().setSelectedId (2, juce::sendNotificationSync);

    studio.toggleRecording();
    ASSERT_TRUE (studio.isRecording());
    EXPECT_EQ (studio.getRecordButton().getButtonText(), utf8 (u8"■  PARAR"));
    EXPECT_FALSE (studio.getSubChooser().isEnabled());
    EXPECT_TRUE (rig.engine.isCountingIn());

    // Half a second ends inside the count-in, so the second toggle arrives before any sample
    // belongs to a take.
    rig.render (0.5);
    studio.toggleRecording();

    EXPECT_FALSE (studio.isRecording());
    EXPECT_EQ (studio.getStatusText(), utf8 (u8"Nada gravado (a gravação começa depois da contagem)."));
    EXPECT_EQ (studio.currentVersions(), nullptr);
    EXPECT_FALSE (rig.recordings().getChildFile ("tomada-em-andamento.wav").exists());
    EXPECT_EQ (studio.getRecordButton().getButtonText(), utf8 (u8"●  GRAVAR"));
    EXPECT_TRUE (studio.getSubChooser().isEnabled());
    // The list is filled by the change callback given to open(). Empty means the aborted recording
    // never reported an edited song.
    EXPECT_TRUE (rig.changes.empty());
}

TEST (StudioRecording, ATakeWithoutAChosenSubTrackMakesANewOne)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song());
    // With no name typed, the new sub-track is named after the track and its place: "Voz" already
    // holds two, which gives "VOZ 3" and the file VOZ-3-v1.wav.
    studio.getNameField().setText ({}, juce::dontSendNotification);

    rig.recordTake (2.0, 3.0);

    const auto& subs = studio.getSong().tracks[0].subs;
    ASSERT_EQ (subs.size(), 3u);
    EXPECT_EQ (subs[2].name, "VOZ 3");
    EXPECT_EQ (studio.getCurrentItemId(), subs[2].id);
    const juce::File file (subs[2].file);
    EXPECT_EQ (file, rig.recordings().getChildFile ("VOZ-3-v1.wav"));
    EXPECT_EQ (soxi ("-b", file), "24");
    EXPECT_EQ (soxi ("-c", file), "1");
    // The file starts at song time 0 and not at the take: 2 s before it plus 3 s recorded are 5 s,
    // or 240000 samples.
    EXPECT_EQ (soxi ("-s", file), juce::String (5 * 48000));

    EXPECT_EQ (labels (studio), std::vector<juce::String> { utf8 (u8"Gravação 00:02 a 00:05 (mono)") });
    EXPECT_TRUE (studio.getStatusText().startsWith ("Gravado: 00:02 a 00:05.")) << studio.getStatusText();
    EXPECT_EQ (studio.getSubChooser().getText(), "VOZ 3");
    // After the take the field already offers the name for the next new sub-track.
    EXPECT_EQ (studio.getNameField().getText(), "Voz 4");
    EXPECT_FALSE (rig.recordings().getChildFile ("tomada-em-andamento.wav").exists());
    ASSERT_FALSE (rig.changes.empty());
    EXPECT_EQ (rig.changes.back().tracks[0].subs.size(), 3u);
    EXPECT_EQ (rig.engine.getNumVoices(), 3);

    // The latency setting moves the take; what falls before 0 is dropped and the shown start is 0.
    rig.settings.user().setValue (settingsKeys::recOffsetMs, -100);
    // The first take left VOZ 3 chosen. Without clearing the choice, the next take would go over
    // it instead of making a sub-track called BAIXO.
    studio.selectSub (-1);
    studio.getNameField().setText ("baixo", juce::dontSendNotification);
    rig.recordTake (0.0, 2.0);
    const juce::File second (studio.getSong().tracks[0].subs.back().file);
    EXPECT_EQ (second.getFileName(), "BAIXO-v1.wav");
    // -100 ms at 48 kHz is 4800 samples. The take starts at 0, so that much falls before the song
    // and is cut: 96000 - 4800 = 91200.
    EXPECT_EQ (soxi ("-s", second), juce::String (2 * 48000 - 4800));
    // The take now ends at 1.9 s. Shown times are cut to whole seconds, not rounded, hence 00:01.
    EXPECT_EQ (labels (studio), std::vector<juce::String> { utf8 (u8"Gravação 00:00 a 00:01 (mono)") });
}

TEST (StudioRecording, AStereoInputGivesAStereoTake)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song());
    // Id 3 is the entry that records both inputs of the rig's device into one two-channel take.
    studio.getInputBox().setSelectedId (3, juce::sendNotificationSync);
    rig.recordTake (0.0, 1.0);
    EXPECT_EQ (labels (studio), std::vector<juce::String> { utf8 (u8"Gravação 00:00 a 00:01 (estéreo)") });
    EXPECT_EQ (soxi ("-c", juce::File (studio.getSong().tracks[0].subs.back().file)), "2");
}

//==============================================================================
TEST (StudioRecording, PunchOverASelection)
{
    // The selection starts at 3.0 s and the pre-roll is 2 s, so playback starts at 1.0 with snap
    // off. With snap on the start moves further back, to 0.0.
    struct Case
    {
        bool snap;
        double expectedPreRollStart;
    };

    for (auto c : { Case { true, 0.0 }, Case { false, 1.0 } })
    {
        SCOPED_TRACE (c.snap ? "snap on" : "snap off");
        StudioRig rig;
        auto& studio = rig.open (rig.song(), 0, 0);
        const juce::File base (subFile (studio.getSong(), 0, 0));
        studio.getSnapToggle().setToggleState (c.snap, juce::dontSendNotification);
        studio.setSelection (3.0, 4.0);

        studio.startPunchRecording();
        ASSERT_TRUE (studio.isRecording());
        ASSERT_TRUE (studio.isPunch());
        EXPECT_DOUBLE_EQ (rig.engine.getPosition(), c.expectedPreRollStart);

        // The ducking is looked up in the mix, not in the song: the "punch" region exists only
        // there while recording, and the song's own regions must stay empty. At -31 dB the gain is
        // about 0.028, so the old 0.25 sine peaks near 0.007 under the new take.
        const auto& regions = studio.getLastMix().tracks[0].subs[0].regions;
        ASSERT_EQ (regions.size(), 1u);
        EXPECT_EQ (regions[0].name, "punch");
        EXPECT_FLOAT_EQ (regions[0].gainDb, -31.0f);
        EXPECT_DOUBLE_EQ (regions[0].fadeMs, 5.0);
        EXPECT_DOUBLE_EQ (regions[0].start, 3.0);
        EXPECT_DOUBLE_EQ (regions[0].end, 4.0);
        EXPECT_TRUE (studio.getSong().tracks[0].subs[0].regions.empty());

        const double stoppedAt = renderUntilStopped (rig, 6.0, constantInput (0.5f));
        EXPECT_FALSE (studio.isRecording());
        // The stop is due 0.05 s after the selection's end, but it is only noticed at a tick.
        // Ticks fall every 0.1 s: the one at 4.0 is too early and the one at 4.1 stops the take,
        // inside the range 4.05 to 4.2.
        EXPECT_GE (stoppedAt, 4.05);
        EXPECT_LT (stoppedAt, 4.2);

        const juce::File result (subFile (studio.getSong(), 0, 0));
        // A punch writes a new file and points the sub-track at it. The base file stays as it was,
        // which lets it serve as the reference below.
        ASSERT_NE (result, base);
        EXPECT_EQ (result.getFileName(), "VOZ-1-v1.wav");
        const auto before = readTake (base);
        const auto after = readTake (result);
        // Equal lengths are asserted, not just expected, because the loop below reads both buffers
        // with the same index.
        ASSERT_EQ (after.getNumSamples(), before.getNumSamples());

        int outsideDifferences = 0;

        // The selection is half open, samples 144000 to 191999. Outside it the comparison is
        // exact, with no tolerance, so any gain change or fade reaching past the edges counts as a
        // difference.
        for (int i = 0; i < after.getNumSamples(); ++i)
            if ((i < 3 * 48000 || i >= 4 * 48000) && ! std::equal_to<float>() (after.getSample (0, i), before.getSample (0, i)))
                ++outsideDifferences;

        EXPECT_EQ (outsideDifferences, 0);
        // Sample 168000 is 3.5 s, the middle of the selection, far from the fades at its edges.
        EXPECT_NEAR (after.getSample (0, 3 * 48000 + 24000), 0.5f, 1e-6f);
        EXPECT_EQ (labels (studio),
                   (std::vector<juce::String> { "Original (antes de editar)", "Regravou " + formatTime (3.0) + " a " + formatTime (4.0) }));
        // Stopping must also take the ducking out of the mix, or the finished take would play back
        // at -31 dB.
        EXPECT_TRUE (studio.getLastMix().tracks[0].subs[0].regions.empty());
    }
}

// The take is moved earlier by the interface's round trip (and by a negative record offset):
// the automatic stop waits for both past the selection's end, so the whole selection holds the
// new take and "Gravado" names its end.
TEST (StudioRecording, APunchStopsOnlyOnceTheWholeSelectionIsRecorded)
{
    // The latencies are in samples and the record offset in milliseconds. A negative offset moves
    // the take earlier, a positive one later.
    struct Case
    {
        int outputLatency, inputLatency;
        double offsetMs;
    };

    for (auto c : { Case { 4096, 2048, 0.0 }, Case { 4096, 2048, -40.0 }, Case { 1024, 1024, 25.0 } })
    {
        SCOPED_TRACE (juce::String (c.outputLatency + c.inputLatency) + " samples, offset " + juce::String (c.offsetMs));
        StudioRig rig;
        rig.device.outputLatency = c.outputLatency;
        rig.device.inputLatency = c.inputLatency;
        rig.settings.user().setValue (settingsKeys::recOffsetMs, c.offsetMs);
        auto& studio = rig.open (rig.song(), 0, 0);
        studio.setSelection (3.0, 4.0);

        studio.startPunchRecording();
        ASSERT_TRUE (studio.isRecording());
        // First case: 6144 / 48000 = 0.128 s plus the 0.05 s margin gives 0.178. The -40 ms offset
        // raises it to 0.218. In the third case the offset is positive and jmax turns it into 0,
        // so it does not shorten the wait: 2048 / 48000 + 0.05 = 0.093.
        const double wait = (c.outputLatency + c.inputLatency) / 48000.0 + juce::jmax (0.0, -c.offsetMs / 1000.0) + 0.05;
        EXPECT_NEAR (studio.getPunchStopDelay(), wait, 1e-9);

        const double stoppedAt = renderUntilStopped (rig, 6.0, constantInput (0.5f));
        EXPECT_FALSE (studio.isRecording());
        EXPECT_GE (stoppedAt, 4.0 + wait);
        // One 0.1 s step between ticks plus 0.01 s of slack. In the first case the stop is due at
        // 4.178, so the tick at 4.1 passes and the one at 4.2 stops.
        EXPECT_LT (stoppedAt, 4.0 + wait + 0.11);

        const auto after = readTake (juce::File (subFile (studio.getSong(), 0, 0)));
        int old = 0;

        // 240 samples are 5 ms, the same length as the punch region's fade, left out at both
        // edges. Everything between must be the constant 0.5; a take that stopped too early would
        // leave other samples near the end.
        for (int i = 3 * 48000 + 240; i < 4 * 48000 - 240; ++i)
            if (std::abs (after.getSample (0, i) - 0.5f) > 1e-6f)
                ++old;

        EXPECT_EQ (old, 0) << "samples of the selection that are not the take";
        // Because shown times are cut to whole seconds, a take falling even slightly short of 4.0
        // s would read 00:03 here.
        EXPECT_TRUE (studio.getStatusText().startsWith ("Gravado: 00:03 a 00:04.")) << studio.getStatusText();
    }
}

// A punch over a sub-track whose file cannot be read would lay the take over silence: it is
// refused with the reason, the file stays as it was, and the take is kept beside it.
TEST (StudioRecording, APunchOverAudioThatCannotBeReadIsRefusedAndKeepsBoth)
{
    StudioRig rig;
    auto song = rig.song();
    const juce::File broken (subFile (song, 0, 0));
    // Replaced before open(), so the studio never meets the readable file that song() wrote. The
    // text begins like a WAV but has no valid header behind it.
    broken.replaceWithText ("RIFF danificado");
    auto& studio = rig.open (song, 0, 0);
    studio.setSelection (3.0, 4.0);

    studio.startPunchRecording();
    ASSERT_TRUE (studio.isRecording());
    renderUntilStopped (rig, 6.0, constantInput (0.5f));
    ASSERT_FALSE (studio.isRecording());

    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Gravar");
    EXPECT_TRUE (alert.message.startsWith (utf8 (u8"Não foi possível ler o áudio da sub-faixa (\"voz-1.wav\": arquivo danificado "
                                                 u8"ou formato não suportado). A gravação não foi aplicada: a sub-faixa continua "
                                                 u8"com o arquivo que tinha.")))
        << alert.message;
    closeAllAlerts();

    EXPECT_EQ (subFile (studio.getSong(), 0, 0), broken.getFullPathName());
    EXPECT_EQ (broken.loadFileAsString(), "RIFF danificado");
    EXPECT_EQ (studio.currentVersions(), nullptr);
    EXPECT_TRUE (rig.changes.empty());
    EXPECT_TRUE (studio.getLastMix().tracks[0].subs[0].regions.empty());
    EXPECT_EQ (studio.getStatusText(), utf8 (u8"Gravação não aplicada: o áudio da sub-faixa não pôde ser lido."));

    // The damaged file lives in the rig's own folder of fixtures, not in the recordings folder, so
    // the single WAV found here can only be the kept take.
    const auto kept = rig.recordings().findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (kept.size(), 1);
    EXPECT_TRUE (alert.message.contains (kept[0].getFullPathName())) << alert.message;
    // The whole take is kept, pre-roll included: from 1.0 s to about 4.1 s is some 3.1 s. The
    // selection alone would be only 48000 samples.
    EXPECT_GT (readTake (kept[0]).getNumSamples(), 3 * 48000);
}

TEST (StudioRecording, APunchTakeEndingBeforeTheSelectionRecordsNothing)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto base = subFile (studio.getSong(), 0, 0);
    studio.setSelection (6.0, 7.0);

    studio.startPunchRecording();
    ASSERT_TRUE (studio.isRecording());
    EXPECT_DOUBLE_EQ (rig.engine.getPosition(), 4.0);
    // The pre-roll starts at 4.0, so one second ends at 5.0, still a second before the selection.
    rig.render (1.0, constantInput (0.5f));
    studio.stopRecording();

    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Gravar");
    EXPECT_EQ (alert.message, "Nada foi gravado dentro do trecho selecionado.");
    EXPECT_EQ (studio.getStatusText(), alert.message);
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), base);
    EXPECT_EQ (studio.currentVersions(), nullptr);
    EXPECT_TRUE (studio.getLastMix().tracks[0].subs[0].regions.empty());
    // No name pattern here: the temporary file of the running take must be gone too, not only
    // finished WAVs.
    EXPECT_EQ (rig.recordings().findChildFiles (juce::File::findFiles, false).size(), 0);
}

// The failure comes from a replaced take writer, so the case depends on neither disk space nor
// folder permissions.
TEST (StudioRecording, ATakeThatCannotBeSavedStaysOnDiskUnderANameOfItsOwn)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto base = subFile (studio.getSong(), 0, 0);
    // An empty path returned by the writer is how the studio learns that saving failed.
    studio.setTakeWriter ([] (juce::AudioFormatManager&, const juce::String&, const Take&, const juce::File&, double, double)
                          { return juce::String(); });

    rig.recordTake (1.0, 1.0, constantInput (0.5f));

    const auto kept = expectUnsavedTake (rig, utf8 (u8"Não foi possível salvar a gravação (espaço em disco ou permissão da pasta)."), base);
    // The kept file holds only the take, 1 s, without the second of song before it that a saved
    // sub-track file would contain.
    EXPECT_EQ (readTake (kept).getNumSamples(), 48000);

    // The next take (saved this time) leaves it alone, and so does "Concluir".
    studio.setTakeWriter ({});
    // An empty writer brings back normal saving. The level differs from the first take's 0.5, so
    // the last check would show 0.25 if this take had been written over the kept one.
    rig.recordTake (1.0, 1.0, constantInput (0.25f));
    EXPECT_EQ (labels (studio).size(), 2u);
    studio.finish();
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_EQ (readTake (kept).getSample (0, 100), 0.5f);
}

// The disk fills during a take over an 8 s sub-track, so the sub-track with the take cannot be
// written either: the message and the status say the disk is full and where the take went.
TEST (StudioRecording, ATakeOnAFullDiskThatCannotBeSavedSaysTheDiskIsFull)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto base = subFile (studio.getSong(), 0, 0);
    // Declared outside the block so that the checks run after the file size limit has been lifted.
    double stoppedAt = -1.0;

    {
        // A mono 24-bit take is 144000 bytes a second: 1 MiB holds 7.28 s, less than the sub-track.
        ScopedFileSizeLimit limit (1 << 20);
        // Without an active limit the take would simply run on for the full 9 s and the case would
        // prove nothing.
        ASSERT_TRUE (limit.active);
        rig.engine.seek (0.0);
        studio.startRecording (false);
        ASSERT_TRUE (studio.isRecording());
        // The tick that stops the take also tries to save it, so this must happen while the limit
        // still holds. The sub-track with the take needs 8 x 144000 = 1152000 bytes, more than the
        // 1048576 allowed.
        stoppedAt = renderUntilStopped (rig, 9.0, constantInput (0.5f));
    }

    ASSERT_FALSE (studio.isRecording());
    EXPECT_LT (stoppedAt, 8.0) << "the full disk stopped the take";
    expectUnsavedTake (rig, utf8 (u8"Disco cheio: a gravação parou em 0:07. Não há espaço no disco para salvar a gravação."), base);
    EXPECT_TRUE (rig.changes.empty());
}

TEST (StudioRecording, TheTimerStopsATakeWhenTheEngineStopsRecording)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    studio.toggleRecording();
    rig.render (0.5);
    studio.tick();
    ASSERT_TRUE (studio.isRecording());

    // Pausing ends the recording in the engine without telling the studio, which still believes it
    // records until its next tick compares the two.
    rig.engine.pause();
    studio.tick();
    EXPECT_FALSE (studio.isRecording());
    // Two rows, the original and the take: the half second recorded so far is saved, not thrown
    // away.
    EXPECT_EQ (labels (studio).size(), 2u);
}

//==============================================================================
TEST (StudioVersions, UndoRedoAndDeleteWalkTheVersionsAndTheMixFollows)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto original = subFile (studio.getSong(), 0, 0);
    rig.recordTake (1.0, 1.0, constantInput (0.5f));
    const auto take = subFile (studio.getSong(), 0, 0);

    ASSERT_EQ (labels (studio).size(), 2u);
    EXPECT_EQ (labels (studio)[0], "Original (antes de editar)");
    // Rows run from oldest to newest, with the original at 0 and the take at 1. Undo and redo move
    // the row in use by one and leave the list itself alone.
    EXPECT_EQ (studio.findVersionInUse(), 1);
    EXPECT_TRUE (studio.getUndoButton().isEnabled());
    EXPECT_FALSE (studio.getRedoButton().isEnabled());

    studio.redoVersion(); // on the last row: nothing
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), take);

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    EXPECT_TRUE (studio.keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), original);
    // A version change has to reach three places: the studio's song, the mix the engine plays and
    // the song handed to the change callback.
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), original);
    EXPECT_EQ (subFile (rig.changes.back(), 0, 0), original);
    EXPECT_EQ (studio.getStatusText(), utf8 (u8"Versão em uso: Original (antes de editar)"));

    studio.undoVersion(); // on the first row: nothing
    EXPECT_EQ (studio.findVersionInUse(), 0);

    EXPECT_TRUE (studio.keyPressed (juce::KeyPress ('y', ctrl, 0)));
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), take);
    EXPECT_TRUE (studio.keyPressed (juce::KeyPress ('z', ctrl, 0)));
    // Ctrl+Shift+Z is a second shortcut for redo: the undo just before went to row 0, and this
    // returns to row 1.
    EXPECT_TRUE (studio.keyPressed (juce::KeyPress ('z', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (studio.findVersionInUse(), 1);

    // The row in use is refused; the original's row goes but its file stays.
    studio.deleteVersion (1);
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, utf8 (u8"Excluir versão"));
    EXPECT_EQ (alert.message, utf8 (u8"Esta é a versão em uso. Escolha outra versão antes de excluir esta."));
    closeAllAlerts();
    EXPECT_EQ (labels (studio).size(), 2u);

    // Row 1 is in use, so row 0 may go. The take then moves up to row 0, and the row numbers below
    // count from there.
    studio.deleteVersion (0);
    EXPECT_EQ (labels (studio).size(), 1u);
    EXPECT_TRUE (juce::File (original).existsAsFile());

    // A take's own row deletes its file (this window wrote it).
    rig.recordTake (1.0, 1.0, constantInput (0.25f));
    // The new take is row 1 and in use, and a row in use cannot be deleted, so the older take is
    // chosen first.
    studio.useVersion (0);
    studio.deleteVersion (1);
    EXPECT_EQ (labels (studio).size(), 1u);
    EXPECT_FALSE (rig.recordings().getChildFile ("VOZ-1-v2.wav").exists());
    EXPECT_TRUE (juce::File (take).existsAsFile());
}

// Covers a sub-track created in this window, where every file goes, and one the song brought
// along, where only the new take goes.
TEST (StudioVersions, ApagarEstaGravacaoDeletesOnlyThisWindowsTakes)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song());
    rig.recordTake (0.0, 1.0);
    rig.recordTake (0.0, 1.0);
    // The first take creates VOZ 3 and leaves it chosen, so the second goes over it. There is no
    // "Original" row, because the sub-track had no audio before its first take.
    ASSERT_EQ (labels (studio).size(), 2u);
    const auto first = rig.recordings().getChildFile ("VOZ-3-v1.wav");
    const auto second = rig.recordings().getChildFile ("VOZ-3-v2.wav");
    ASSERT_TRUE (first.existsAsFile() && second.existsAsFile());

    EXPECT_TRUE (studio.getDeleteSubButton().isEnabled());
    // This only asks; nothing is deleted until the alert is answered with "Sim".
    studio.confirmDeleteSub();
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, utf8 (u8"Apagar gravação"));
    EXPECT_TRUE (alert.message.startsWith ("Apagar a sub-faixa \"VOZ 3\" desta faixa?")) << alert.message;
    ASSERT_TRUE (answerAlert ("Sim"));

    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());
    EXPECT_EQ (studio.getSong().tracks[0].subs.size(), 2u);
    EXPECT_TRUE (studio.getCurrentItemId().isEmpty());
    // The name of the deleted sub-track returns to the field, so recording again gives the same
    // name.
    EXPECT_EQ (studio.getNameField().getText(), "VOZ 3");
    EXPECT_EQ (studio.getStatusText(), utf8 (u8"Gravação apagada: VOZ 3.  Aperte GRAVAR para gravar de novo."));
    EXPECT_EQ (rig.changes.back().tracks[0].subs.size(), 2u);

    // Over a sub-track the song had: its own file stays.
    studio.selectSub (0);
    const auto original = subFile (studio.getSong(), 0, 0);
    rig.recordTake (0.0, 1.0);
    studio.confirmDeleteSub();
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_TRUE (juce::File (original).existsAsFile());
    EXPECT_FALSE (rig.recordings().getChildFile ("VOZ-1-v1.wav").exists());
    EXPECT_EQ (studio.getSong().tracks[0].subs.size(), 1u);
}

// Each take file here has a different reason to stay or go: VOZ-1-v1 is used only by the library,
// VOZ-1-v2 by nothing, and VOZ-2-v1 by the studio's own song.
TEST (StudioVersions, ConcluirDeletesTakesNoSongUsesAndKeepsTheRest)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto original = subFile (studio.getSong(), 0, 0);
    rig.recordTake (0.0, 1.0);
    rig.recordTake (0.0, 1.0);
    studio.selectSub (1);
    rig.recordTake (0.0, 1.0);
    studio.selectSub (0);
    studio.useVersion (0); // back to the original: neither take of "Voz 1" is used

    // The library's copy of the song still uses the first take.
    auto stored = studio.getSong();
    // "stored" is a copy, so this leaves the studio's song on the original. It has to be in the
    // library before finish(), which looks there for files still in use.
    stored.tracks[0].subs[0].file = rig.recordings().getChildFile ("VOZ-1-v1.wav").getFullPathName();
    rig.library.songs.push_back (stored);

    studio.finish();
    EXPECT_TRUE (rig.recordings().getChildFile ("VOZ-1-v1.wav").existsAsFile());
    EXPECT_FALSE (rig.recordings().getChildFile ("VOZ-1-v2.wav").exists());
    EXPECT_TRUE (rig.recordings().getChildFile ("VOZ-2-v1.wav").existsAsFile());
    EXPECT_TRUE (juce::File (original).existsAsFile());
    // The song last reported to the callback must not point at a file that finish() has removed.
    EXPECT_TRUE (juce::File (subFile (rig.changes.back(), 0, 1)).existsAsFile());
}

} // namespace tra::test
