#include "trilhora/selftest/SelfTestRun.h"

#include "common/util/ExactlyEqual.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/model/Library.h"
#include "trilhora/selftest/ToneWav.h"

namespace tra
{

juce::String decimals (double value, int places)
{
    return juce::String (value, places);
}

bool SelfTestRun::prepare()
{
    if (! writeToneWav (folder.getChildFile ("Kick.wav"), 2.0, 60.0, false)
        || ! writeToneWav (folder.getChildFile ("Bass.wav"), 2.0, 110.0, false))
        return false;

    testSong = Song();
    testSong.id = createUniqueId();
    testSong.title = "Teste";
    testSong.bpm = 120.0;

    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.wav", juce::File::findFiles))
        paths.add (entry.getFile().getFullPathName());

    buildTracksFromFiles (testSong, paths);
    return true;
}

void SelfTestRun::block (int sleepMs)
{
    float* channels[2] = { output.getWritePointer (0), output.getWritePointer (1) };
    engine.audioDeviceIOCallbackWithContext (nullptr, 0, channels, 2, output.getNumSamples(), {});

    if (sleepMs > 0)
        juce::Thread::sleep (sleepMs);
}

float SelfTestRun::blockPeak() const
{
    return output.getMagnitude (0, output.getNumSamples());
}

//==============================================================================
void runPlaybackChecks (SelfTestRun& run)
{
    auto& engine = run.engine;
    auto& report = run.report;
    auto& song = run.testSong;

    // 1: a missing file is reported, the rest loads.
    {
        auto missing = song;

        if (! missing.tracks.empty() && ! missing.tracks[0].subs.empty())
            missing.tracks[0].subs[0].file = run.folder.getChildFile ("naoexiste.wav").getFullPathName();

        report.recordCheck (engine.loadSong (missing).size() == 1, "arquivo ausente e reportado");
    }

    // 2, 3, 4: the tracks, the load, the length.
    report.recordCheck (song.tracks.size() == 2, "arquivos separados por instrumento (" + juce::String ((int) song.tracks.size()) + " faixas)");
    const auto errors = engine.loadSong (song);
    report.recordCheck (errors.isEmpty(), "carrega stems sem erro " + errors.joinIntoString (";"));
    report.recordCheck (std::abs (engine.getLength() - 2.0) <= 0.01, "duracao = " + decimals (engine.getLength(), 3) + " s");

    // 5, 6, 7: audible output, the stop at the end, the speed.
    engine.setCountInBars (0);
    engine.setOutputs (0, 2);
    engine.play();
    int blocks = 0;
    float peak = 0.0f;

    while (engine.isPlaying() && blocks < 1000)
    {
        run.block (1);
        ++blocks;

        if (blocks >= 12)
            peak = juce::jmax (peak, run.blockPeak());
    }

    report.recordCheck (peak > 0.3f, "saida principal com audio (pico " + decimals (peak, 3) + ")");
    const auto reachedEnd = engine.takeReachedEnd();
    report.recordCheck (! engine.isPlaying() && reachedEnd, "para no fim da musica");
    report.recordCheck (std::abs (blocks - 187.5) <= 3.0, "tempo de reproducao correto (" + juce::String (blocks) + " blocos)");

    // 8: mute.
    for (auto& track : song.tracks)
        track.mute = true;

    engine.updateMix (song);
    engine.seek (0.5);
    engine.play();

    for (int i = 0; i < 5; ++i)
        run.block();

    run.output.clear();
    run.block();
    report.recordCheck (run.blockPeak() < 0.0001f, "mute silencia a faixa");

    // 9: solo.
    for (auto& track : song.tracks)
        track.mute = false;

    if (! song.tracks.empty() && ! song.tracks[0].subs.empty())
        song.tracks[0].subs[0].solo = true;

    engine.updateMix (song);

    for (int i = 0; i < 5; ++i)
        run.block();

    const auto soloLevel = engine.getTrackLevel (0), otherLevel = engine.getTrackLevel (1);
    report.recordCheck (otherLevel < 0.0001f && soloLevel > 0.1f,
                        "solo isola a sub-faixa (solo " + decimals (soloLevel, 3) + ", outra " + decimals (otherLevel, 3) + ")");

    if (! song.tracks.empty() && ! song.tracks[0].subs.empty())
        song.tracks[0].subs[0].solo = false;

    // 10, 11: regions of emphasis on both tracks.
    Region a;
    a.id = createUniqueId();
    a.start = 0.8;
    a.end = 1.6;
    a.gainDb = -30.0f;
    a.fadeMs = 10.0;
    auto b = a;
    b.id = createUniqueId();
    b.gainDb = 6.0f;

    if (song.tracks.size() == 2 && ! song.tracks[0].subs.empty() && ! song.tracks[1].subs.empty())
    {
        song.tracks[0].subs[0].regions = { a };
        song.tracks[1].subs[0].regions = { b };
    }

    engine.updateMix (song);
    engine.seek (0.2);
    engine.play();

    for (int i = 0; i < 5; ++i)
        run.block();

    const auto kickBefore = engine.getTrackLevel (0), bassBefore = engine.getTrackLevel (1);
    engine.seek (1.1);
    engine.play();

    for (int i = 0; i < 4; ++i)
        run.block();

    float kickInside = 0.0f, bassInside = 0.0f;

    for (int i = 0; i < 5; ++i)
    {
        kickInside = juce::jmax (kickInside, engine.getTrackLevel (0));
        bassInside = juce::jmax (bassInside, engine.getTrackLevel (1));
        run.block();
    }

    report.recordCheck (kickBefore > 0.1f && kickInside < 0.001f,
                        "regiao muda o Kick (" + decimals (kickBefore, 3) + " -> " + decimals (kickInside, 4) + ")");
    report.recordCheck (bassInside > 1.7f * bassBefore,
                        "regiao +6 dB no Bass (" + decimals (bassBefore, 3) + " -> " + decimals (bassInside, 3) + ")");

    // 12: the gain curve.
    const auto inside = regionGainAt ({ b }, 1.2), outside = regionGainAt ({ b }, 0.5);
    report.recordCheck (std::abs (inside - 1.995f) <= 0.01f && common::exactlyEqual (outside, 1.0f), "calculo do ganho da regiao");

    // 13, 14, 15: the preview of one file.
    engine.stop();
    report.recordCheck (engine.startPreview (run.folder.getChildFile ("Bass.wav"), 0.5, {}), "previa inicia");

    for (int i = 0; i < 20; ++i)
    {
        run.block (10);
        juce::Thread::sleep (1);
    }

    const auto position = engine.getPreviewPosition();
    report.recordCheck (run.blockPeak() > 0.1f && position > 0.55, "previa toca (pos " + decimals (position, 2) + " s)");
    engine.stopPreview();
    report.recordCheck (! engine.isPreviewPlaying(), "previa para");

    // 16: regions survive the library file.
    {
        Library written;
        written.setFile (run.folder.getChildFile ("lib.json"));
        written.songs.push_back (song);
        written.save();
        Library read;
        read.setFile (written.file);
        read.load();
        const auto ok = read.songs.size() == 1 && read.songs[0].tracks.size() == 2 && ! read.songs[0].tracks[1].subs.empty()
                     && read.songs[0].tracks[1].subs[0].regions.size() == 1
                     && std::abs (read.songs[0].tracks[1].subs[0].regions[0].gainDb - 6.0f) <= 0.01f;
        report.recordCheck (ok, "regioes salvas no preset (JSON)");
    }

    // 17: the producer survives the song's JSON.
    engine.stop();
    engine.unloadSong();
    auto withProducer = song;
    withProducer.producer = juce::String::fromUTF8 (u8"Estúdio Teste");
    report.recordCheck (songFromVar (songToVar (withProducer)).producer == withProducer.producer,
                        "produtor do VS fica salvo na biblioteca");
}

} // namespace tra
