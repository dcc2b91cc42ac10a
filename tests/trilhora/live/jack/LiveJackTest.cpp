// A two-song show played end to end on the stage through the JACK dummy device: the first song
// runs out, the next one loads and starts by itself, and runs out too. The click-routing line
// names the device's own output pair. Without a reachable server the case is skipped (fails under CI).
#include "JackSupport.h"
#include "trilhora/ui/SettingsKeys.h"

#include "../LiveTestSupport.h"

#include <cstdlib>

namespace tra::test
{

TEST (LiveJack, TwoSongShowPlaysThroughWithAutoNext)
{
    ScopedLookAndFeel lf;
    TempFolder folder;
    TempSettings settings;
    settings.user().setValue (settingsKeys::countInBars, juce::var (0));
    Library library;
    library.file = folder / "library.json";
    AudioEngine engine;
    engine.initialise (nullptr);
    auto& manager = engine.getDeviceManager();

    TRA_OPEN_JACK_DEVICE_OR_SKIP (manager, 4, 0);
    engine.setOutputs (0, 2);

    for (auto* id : { "a", "b" })
    {
        Song song;
        song.id = id;
        song.title = juce::String::fromUTF8 (u8"Música ") + id;
        Track track;
        track.name = "Banda";
        Sub sub;
        sub.name = "Mix";
        sub.file = writeToneWav (folder / (juce::String (id) + ".wav"), 0.6).getFullPathName();
        track.subs.push_back (sub);
        song.tracks.push_back (track);
        library.songs.push_back (song);
    }

    Show show;
    show.id = "s";
    show.name = "Show";
    show.blocks.push_back ({ "b1", "Bloco", { "a", "b" } });
    library.shows.push_back (show);

    AppContext context;
    context.library = &library;
    context.engine = &engine;
    context.properties = &settings.properties;
    LiveScreen screen (&context);
    screen.setSize (1280, 800);
    screen.openShow ("s", 0);

    const auto pairs = engine.getOutputPairNames();
    ASSERT_EQ (pairs.size(), 2);
    EXPECT_EQ (screen.clickRoutingLabel.getText(),
               "Click em: " + pairs[1].upToFirstOccurrenceOf ("(", false, false).trim() + juce::String::fromUTF8 (u8"   |   PA não recebe o click"));

    screen.togglePlayPause();
    ASSERT_TRUE (engine.isPlaying());

    // The screen's own 33 ms timer takes the end of the first song and starts the second.
    EXPECT_TRUE (pumpUntil ([&]
                            { return screen.currentIndex == 1 && engine.isPlaying(); },
                            10000));
    EXPECT_EQ (engine.getSongId(), "b");
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! engine.isPlaying() && engine.getPositionSamples() == engine.getLengthSamples(); },
                            10000));
    pumpFor (100);
    EXPECT_EQ (screen.currentIndex, 1);
    EXPECT_EQ (screen.nextTitleLabel.getText(), juce::String::fromUTF8 (u8"Fim do repertório"));

    engine.unloadSong();
    manager.closeAudioDevice();
}

} // namespace tra::test
