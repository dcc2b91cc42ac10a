// The studio over a JACK device with two inputs (the dummy driver's capture ports): a take
// recorded while the device runs in real time becomes a new sub-track file (soxi), and the
// window with that sub-track and a selection is written as a picture to look at.
#include "../StudioTestSupport.h"
#include "JackSupport.h"

#include <cstdlib>

namespace tra::test
{

// Follows one take from the record toggle to the finished file, then reuses the same studio for
// the picture. The folder, settings, engine and library are set up first and outlive the studio,
// which is given pointers to them through the context. The device moves the engine in real time,
// so the test waits by pumping messages instead of stepping the time itself.
TEST (StudioJack, RecordsATakeAndShowsTheWindowWithASelection)
{
    ScopedLookAndFeel lookAndFeel;
    TempFolder vs;
    const juce::ScopedValueSetter<juce::String> vsFolder (currentVsFolderOverride, vs.folder.getFullPathName());
    TempSettings settings;
    // Without a count-in the recording need not wait for extra beats, and with snapping off the
    // selection set later can stay at 0.3 to 0.8 s.
    settings.user().setValue (settingsKeys::studioCountIn, (int) 0);
    settings.user().setValue (settingsKeys::studioSnap, false);

    AudioEngine engine;
    engine.initialise (nullptr);
    auto& manager = engine.getDeviceManager();
    TRA_OPEN_JACK_DEVICE_OR_SKIP (manager, 4, 2);
    ASSERT_EQ (engine.getActiveInputNames().size(), 2);
    engine.setOutputs (0, 2);

    Song song;
    song.id = "jack-song";
    song.title = "Jack";
    Track track;
    track.id = "voz";
    track.name = "Voz";
    Sub sub;
    sub.id = "guia";
    sub.name = "Guia";
    sub.file = writeWav24 (vs.folder.getChildFile ("guia.wav"), 1, 4 * 48000, [] (int, int i)
                           { return 0.3f * std::sin ((float) i * 0.02f); })
                   .getFullPathName();
    track.subs.push_back (sub);
    song.tracks.push_back (track);

    Library library;
    AppContext context;
    context.engine = &engine;
    context.library = &library;
    context.properties = &settings.properties;
    std::vector<Song> changes;

    {
        RecordStudio studio (context, song, 0, [&changes] (const Song& s)
                             { changes.push_back (s); });
        EXPECT_EQ (studio.getInputBox().getNumItems(), 3);
        EXPECT_TRUE (studio.getLatencyLabel().getText().contains ("  |  atraso da interface: "));

        // With no sub-track selected the take is added as a second one instead of replacing
        // "Guia".
        studio.selectSub (-1);
        studio.toggleRecording();
        ASSERT_TRUE (studio.isRecording());
        EXPECT_TRUE (pumpUntil ([&engine]
                                { return engine.getPosition() >= 1.5; },
                                10000));
        studio.toggleRecording();

        ASSERT_FALSE (studio.isRecording());
        ASSERT_FALSE (changes.empty());
        const auto& subs = studio.getSong().tracks[0].subs;
        ASSERT_EQ (subs.size(), 2u);
        const juce::File take (subs[1].file);
        EXPECT_EQ (take.getFileName(), "VOZ-2-v1.wav");
        EXPECT_EQ (soxi ("-b", take), "24");
        // The position had reached at least 1.5 s before the stop; the lower limit leaves room for
        // audio lost around the start.
        EXPECT_GE (soxi ("-D", take).getDoubleValue(), 1.2);
        EXPECT_TRUE (studio.getStatusText().startsWith ("Gravado: 00:00 a 00:01.")) << studio.getStatusText();

        studio.setSize (RecordStudio::nominalWidth, RecordStudio::nominalHeight);
        studio.setSelection (0.3, 0.8);
        // The waveform peaks arrive some time after the selection is set, so the picture waits for
        // them.
        pumpUntil ([&studio]
                   { return studio.getTimeline().getRecordingPeaks() != nullptr; });
        pumpFor (200);
        savePng (studio.createComponentSnapshot (studio.getLocalBounds(), true, 1.0f), "studio-window-jack");
        EXPECT_TRUE (studio.getEditButton (0).isEnabled());
        studio.finish();
    }

    // Checked outside the block, once the studio has been finished and destroyed, while the device
    // is still open.
    EXPECT_FALSE (engine.isStudioMode());
    manager.closeAudioDevice();
}

} // namespace tra::test
