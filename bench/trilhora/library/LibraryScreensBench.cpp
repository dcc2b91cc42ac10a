// The library screen and the show builder over 2,000 songs and 200 shows of 3 blocks (12 songs
// each): what rebuilding the folder list and one search keystroke cost the message thread.
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/library/LibraryScreen.h"
#include "trilhora/library/ShowBuilderScreen.h"
#include "trilhora/model/Library.h"

#include <benchmark/benchmark.h>

namespace
{
// Each benchmark builds its own BigLibrary, opens one screen on that library's context and then
// times a single method of the screen. The screen reaches the songs and the engine through
// pointers in the context, so the BigLibrary is declared before the screen and is destroyed after
// it. Titles, artists and styles follow from the index and the shows from a fixed seed, so every
// run works on the same data.
constexpr int numSongs = 2000;
constexpr int numShows = 200;
constexpr int blocksPerShow = 3;
constexpr int songsPerBlock = 12;

struct BigLibrary
{
    BigLibrary()
    {
        static const char* styles[] = { "Sertanejo", "Forró", "Pagode", "Rock", "MPB", "Axé", "Gospel", "Pop" };

        for (int i = 0; i < numSongs; ++i)
        {
            tra::Song song;
            song.id = "song-" + juce::String (i);
            song.title = juce::String::fromUTF8 (u8"Canção ") + juce::String (i);
            // 150 artists over 2,000 songs: the first 50 get 14 songs each, the other 100 get 13.
            // The 8 styles get 250 each.
            song.artist = "Artista " + juce::String (i % 150);
            song.style = juce::String::fromUTF8 (styles[i % 8]);
            song.durationSec = 180.0 + i % 90;
            library.songs.push_back (song);
        }

        juce::Random random (42);

        for (int s = 0; s < numShows; ++s)
        {
            tra::Show show;
            show.id = "show-" + juce::String (s);
            show.name = "Show " + juce::String (s);

            for (int b = 0; b < blocksPerShow; ++b)
            {
                tra::ShowBlock block;
                block.id = show.id + "-" + juce::String (b);
                block.name = "Bloco " + juce::String (b + 1);

                // nextInt gives 0 to 1999, so each id belongs to a song made above. A block may
                // hold the same song twice.
                for (int k = 0; k < songsPerBlock; ++k)
                    block.songs.add ("song-" + juce::String (random.nextInt (numSongs)));

                show.blocks.push_back (block);
            }

            library.shows.push_back (show);
        }

        // The context points into this same object, so a copied BigLibrary would still refer to
        // the members of the one it was copied from.
        context.library = &library;
        context.engine = &engine;
    }

    tra::Library library;
    tra::AudioEngine engine;
    tra::AppContext context;
};

void BM_RebuildList (benchmark::State& state)
{
    BigLibrary big;
    tra::LibraryScreen screen (big.context);
    screen.setSize (1440, 788);
    screen.setMode ((int) state.range (0));

    for (auto _ : state)
        screen.rebuildList();
}

void BM_SearchKeystroke (benchmark::State& state)
{
    BigLibrary big;
    tra::LibraryScreen screen (big.context);
    screen.setSize (1440, 788);
    screen.setMode ((int) state.range (0));
    screen.folderList.selectRow (2); // a folder filter as well as the text
    // With false no text change message goes out, so the filter is left to the timed loop. Apart
    // from case, every title starts with these letters.
    screen.searchField.setText ("can", false);

    for (auto _ : state)
        screen.applyFilter();
}

void BM_RepertoireKeystroke (benchmark::State& state)
{
    BigLibrary big;
    tra::ShowBuilderScreen screen (big.context);
    screen.setSize (1440, 788);
    // Runs once before the loop, so the time reported is the filter's alone.
    screen.refresh();
    screen.repertoireSearch.setText ("CAN", false);

    for (auto _ : state)
        screen.filterRepertoire();
}
} // namespace

// Argument: the grouping (0 artist, 1 style, 2 show).
BENCHMARK (BM_RebuildList)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SearchKeystroke)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RepertoireKeystroke)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
