// The controller opens and closes the lyrics window for the stage, feeds it the band state, and
// saves the side panel's edits into the song or the show on stage.
#include "trilhora/app/LiveRemoteStage.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/live/LiveScreen.h"
#include "trilhora/live/LyricsWindow.h"
#include "trilhora/model/Library.h"

#include "trilhora/audio/engine/FakeDevice.h"
#include "trilhora/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace tra::test
{

namespace
{
// Reads a value from the saved file and not from the library in memory, so it proves that an edit
// reached the disk. The -r option prints strings without quotes, and trim drops the newline at the
// end.
juce::String jq (const juce::File& file, const juce::String& filter)
{
    return runTool ({ "jq", "-r", filter, file.getFullPathName() }).trim();
}
} // namespace

TEST (LyricsRemote, WindowFollowsTheStageAndPanelEditsAreSaved)
{
    ScopedLookAndFeel lf;
    TempFolder folder;
    TempSettings settings;
    Library library;
    library.file = folder / "library.json";
    FakeDevice device (2);
    AudioEngine engine;
    // No device manager is involved: the test announces the device itself and must report it
    // stopped at the end. The device is declared before the engine, so it outlives it.
    engine.audioDeviceAboutToStart (&device);

    Song song;
    song.id = "a";
    song.title = "Primeira";
    // The name in brackets becomes the part name that the window reports further down.
    song.lyrics = "[Verso]\numa linha";
    library.songs.push_back (song);
    Show show;
    show.id = "s";
    show.name = "Festa";
    show.blocks.push_back ({ "b", "Bloco", { "a" } });
    library.shows.push_back (show);

    AppContext context;
    context.library = &library;
    context.engine = &engine;
    context.properties = &settings.properties;
    {
        // Inside its own block so that the controller is destroyed before the final check.
        // Destruction runs in reverse: controller, stage, then live screen, each going before the
        // object it points to.
        LiveScreen live (&context);
        live.setSize (1280, 800);
        live.openShow ("s", 0);
        ASSERT_EQ (engine.getSongId(), "a");

        LiveRemoteStage stage (&live);
        RemoteControl remote (&library, &settings.user(), &stage);
        remote.setLyricsFactory ([&]
                                 { return makeLyricsMonitor (&settings.user()); });
        live.onLyricsClicked = [&]
        { remote.toggleLyricsWindow(); };
        // Looks the window up on every call, because closing deletes it and opening makes a new
        // one. Valid only while the window is open.
        const auto window = [&]
        { return &dynamic_cast<LyricsWindowMonitor*> (remote.getLyricsWindow())->getWindow(); };

        // The click runs onLyricsClicked, which toggles the controller, which asks the factory for
        // a window and tells the stage, and that changes the button text.
        live.lyricsButton.triggerClick();
        pumpFor (50);
        ASSERT_NE (remote.getLyricsWindow(), nullptr);
        EXPECT_EQ (live.lyricsButton.getButtonText(), "Letra: aberta");
        EXPECT_EQ (window()->getView().getPartNames(), juce::StringArray ({ "Verso" }));

        // Band notes belong to the song, notices and thanks to the show. Each edit must be in the
        // file when the call returns, as nothing is pumped before the reads.
        remote.applyPanelEdit (LyricsView::BandNotes, "Intro 2x");
        remote.applyPanelEdit (LyricsView::AudienceNotices, juce::String::fromUTF8 (u8"Próximo show"));
        remote.applyPanelEdit (LyricsView::Thanks, "Equipe de som");
        EXPECT_EQ (jq (library.file, ".songs[0].notes"), "Intro 2x");
        EXPECT_EQ (jq (library.file, ".shows[0].notices"), juce::String::fromUTF8 (u8"Próximo show"));
        EXPECT_EQ (jq (library.file, ".shows[0].thanks"), "Equipe de som");
        EXPECT_TRUE (window()->getView().isFieldEditable (LyricsView::Thanks));

        // Closed from the window: deleted after the call, and the stage is told.
        window()->closeButtonPressed();
        EXPECT_TRUE (pumpUntil ([&]
                                { return remote.getLyricsWindow() == nullptr; }));
        EXPECT_EQ (live.lyricsButton.getButtonText(), "Letra no monitor");

        // Opened again, it goes with the controller.
        live.lyricsButton.triggerClick();
        pumpFor (20);
        EXPECT_NE (findOnDesktop<LyricsWindow>(), nullptr);
    }

    // The window was left open on purpose: destroying the controller must take it off the desktop.
    EXPECT_EQ (findOnDesktop<LyricsWindow>(), nullptr);
    engine.audioDeviceStopped();
}

} // namespace tra::test
