// Load and save of a large library: 2,000 songs of 12 sub-tracks and 8 markers each.
// Reports the time per operation, the file size and the peak resident memory of the process,
// and for the load the time python3's json.load takes on the same file in the same run
// ("pythonMs") with the ratio of the two ("xPython": how many times faster the load is).
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sys/resource.h>

namespace
{
constexpr int numSongs = 2000;
constexpr int numTracks = 6;
constexpr int subsPerTrack = 2;
constexpr int numMarkers = 8;

double peakMemoryMiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0; // ru_maxrss is in KiB on Linux
}

tra::Song makeSong (int index)
{
    static const char* instruments[] = { "Bateria", "Baixo", "Guitarra", "Teclado", "Vozes", "Guia" };

    tra::Song song;
    song.id = tra::createUniqueId();
    song.title = "Song " + juce::String (index);
    song.artist = "Artist " + juce::String (index % 97);
    song.key = "G";
    song.bpm = 90.0 + index % 60;
    song.durationSec = 200.5 + index % 40;
    song.lyrics = "Primeira linha da letra\nSegunda linha da letra\nTerceira linha";

    for (int t = 0; t < numTracks; ++t)
    {
        tra::Track track;
        track.id = tra::createUniqueId();
        track.name = instruments[t];
        track.instrument = instruments[t];
        track.volume = 0.8f;

        for (int s = 0; s < subsPerTrack; ++s)
        {
            tra::Sub sub;
            sub.id = tra::createUniqueId();
            sub.name = track.name + " " + juce::String (s + 1);
            sub.file = "/home/banda/Documents/TRILHORA/Meus VS/" + song.title + "/" + sub.name + ".wav";
            sub.monitor = t == numTracks - 1;
            sub.regions.push_back ({ tra::createUniqueId(), "Solo", 30.0, 45.5, 3.0f, 80.0 });
            track.subs.push_back (sub);
        }

        song.tracks.push_back (track);
    }

    for (int m = 0; m < numMarkers; ++m)
        song.markers.push_back ({ tra::createUniqueId(), "Verso " + juce::String (m + 1), 20.0 * m + 0.5, "Uma linha de letra\nOutra linha", "G   D   Em   C", "" });

    return song;
}

/** The library file, written once per run in a temporary folder. */
struct Fixture
{
    Fixture()
    {
        folder.createDirectory();
        library.setFile (folder.getChildFile ("library.json"));

        for (int i = 0; i < numSongs; ++i)
            library.songs.push_back (makeSong (i));

        tra::Show show;
        show.id = tra::createUniqueId();
        show.name = "Show";
        show.blocks.push_back ({ tra::createUniqueId(), "Bloco", {} });

        for (int i = 0; i < 30; ++i)
            show.blocks[0].songs.add (library.songs[(size_t) i].id);

        library.shows.push_back (show);
        library.save();
    }

    ~Fixture() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-bench-" + juce::Uuid().toString());
    tra::Library library;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

/** Milliseconds per json.load of the file by python3, best of five; 0 when there is no python3. */
double pythonLoadMs (const juce::File& file)
{
    juce::ChildProcess python;
    const juce::StringArray command { "python3", "-c", "import json, sys, time\n"
                                                       "best = 1e9\n"
                                                       "for _ in range (5):\n"
                                                       "    t = time.perf_counter()\n"
                                                       "    with open (sys.argv[1], encoding='utf-8') as f: json.load (f)\n"
                                                       "    best = min (best, time.perf_counter() - t)\n"
                                                       "print (best * 1000)\n",
                                      file.getFullPathName() };

    if (! python.start (command))
        return 0.0;

    const auto output = python.readAllProcessOutput();
    return python.getExitCode() == 0 ? output.trim().getDoubleValue() : 0.0;
}

void BM_LibraryLoad (benchmark::State& state)
{
    auto& f = fixture();
    auto library = std::make_unique<tra::Library>();
    double bestMs = 1.0e9;

    // The program loads its library once, at start, into an empty one: each pass does that,
    // and the library of the pass before is freed outside the time measured.
    for (auto _ : state)
    {
        state.PauseTiming();
        library.reset();
        library = std::make_unique<tra::Library>();
        library->setFile (f.library.file);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        library->load();
        benchmark::DoNotOptimize (library->songs.data());
        bestMs = std::min (bestMs, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    const auto python = pythonLoadMs (f.library.file);
    state.counters["bestMs"] = bestMs;
    state.counters["pythonMs"] = python;
    state.counters["xPython"] = python > 0.0 ? python / bestMs : 0.0;

    if (library->songs.size() != (size_t) numSongs || library->songs[0].countSubs() != numTracks * subsPerTrack)
        state.SkipWithError ("library did not load whole");

    state.counters["songs"] = (double) library->songs.size();
    state.counters["fileMiB"] = (double) f.library.file.getSize() / (1024.0 * 1024.0);
    state.counters["peakMiB"] = peakMemoryMiB();
}

void BM_LibrarySave (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
        if (! f.library.save())
            state.SkipWithError ("save failed");

    state.counters["fileMiB"] = (double) f.library.file.getSize() / (1024.0 * 1024.0);
    state.counters["peakMiB"] = peakMemoryMiB();
}
} // namespace

// The save runs first: in the program a save finds one library in memory, not the heap that
// dozens of loads and frees leave behind.
BENCHMARK (BM_LibrarySave)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_LibraryLoad)->Unit (benchmark::kMillisecond)->MinTime (2.0);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the library sends change messages
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
