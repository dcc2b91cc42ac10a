/*
 * Drives the audio engine without a sound card by calling its device callback by hand, then
 * compares peaks, track levels, written files and JSON round trips with known inputs. prepare
 * writes two tone files and builds the test song; the groups share the engine, the folder and the
 * songs held in the run. Their order matters: the routing group copies the test song, the
 * recording group works on that copy and leaves voz-v1.wav, voz-v2.wav and the second take for the
 * edit group, and the compaction group reads voz-v1.wav again. Engine settings made by one group
 * carry over into the next.
 */
#include "trilhora/selftest/SelfTestRun.h"
#include "common/util/AudioWriter.h"

#include "common/input/AudioReaders.h"
#include "common/input/Json.h"
#include "common/util/ExactlyEqual.h"
#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/Compaction.h"
#include "trilhora/audio/CueGenerator.h"
#include "trilhora/audio/Speech.h"
#include "trilhora/audio/TakeFiles.h"
#include "trilhora/audio/WaveformService.h"
#include "trilhora/library/CatalogClient.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/model/Library.h"
#include "trilhora/selftest/ToneWav.h"
#include "trilhora/studio/fx/EffectChain.h"
#include "trilhora/ui/UpperCaseFilter.h"

#include <algorithm>
#include <functional>

namespace tra
{

// Fixed-point text for the report lines: 0.98765 with 3 places gives "0.988".
juce::String decimals (double value, int places)
{
    return juce::String (value, places);
}

// The caller owns the reader and must test it for null before use, as readWhole does.
std::unique_ptr<juce::AudioFormatReader> openWrittenWav (const juce::File& file)
{
    // A file the run could not write (its folder full, say) is missing or cut short: no reader.
    juce::AudioFormatManager formats;
    // The manager takes ownership of the raw pointer. WAV is the one format registered here, so
    // this helper suits files the run wrote as WAV, not its FLAC or MP3 files.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    return common::openAudioReader (formats, file);
}

// Must succeed before the groups run. It returns false at the first tone file that cannot be
// written, and the test song is then left as it was.
bool SelfTestRun::prepare()
{
    if (! writeToneWav (folder.getChildFile ("Kick.wav"), 2.0, 60.0, false) || ! writeToneWav (folder.getChildFile ("Bass.wav"), 2.0, 110.0, false))
        return false;

    // Starting from an empty Song keeps a second call from adding tracks to those of the first.
    testSong = Song();
    testSong.id = createUniqueId();
    testSong.title = "Teste";
    testSong.bpm = 120.0;

    juce::StringArray paths;

    // Takes in whatever WAV files lie directly in the folder, not just the two written above. A
    // leftover WAV would add a path here and upset the later check for exactly two tracks.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.wav", juce::File::findFiles))
        paths.add (entry.getFile().getFullPathName());

    // The later groups treat track 0 as the Kick and track 1 as the Bass, so the order of the
    // tracks built here is part of the fixture.
    buildTracksFromFiles (testSong, paths);
    return true;
}

// Runs one device callback on the calling thread, without input. Song time moves on by one buffer
// whatever the sleep is; the sleep just gives other threads real time to work between blocks.
void SelfTestRun::block (int sleepMs)
{
    // The engine writes straight into the run's output buffer, so a block's samples can be
    // inspected until the next call overwrites them.
    float* channels[2] = { output.getWritePointer (0), output.getWritePointer (1) };
    engine.audioDeviceIOCallbackWithContext (nullptr, 0, channels, 2, output.getNumSamples(), {});

    if (sleepMs > 0)
        juce::Thread::sleep (sleepMs);
}

// The input needs one or two channels and at least as many samples as the output buffer, because
// the callback is told the output's sample count for both directions.
void SelfTestRun::blockWithInput (const juce::AudioBuffer<float>& input, int sleepMs)
{
    // With a mono input, jmin (1, 0) is 0, so both pointers name the same channel and the second
    // entry is never left dangling; with stereo it is jmin (1, 1), channel 1.
    const float* inputs[2] = { input.getReadPointer (0), input.getReadPointer (juce::jmin (1, input.getNumChannels() - 1)) };
    float* channels[2] = { output.getWritePointer (0), output.getWritePointer (1) };
    engine.audioDeviceIOCallbackWithContext (inputs, input.getNumChannels(), channels, 2, output.getNumSamples(), {});

    if (sleepMs > 0)
        juce::Thread::sleep (sleepMs);
}

// The largest absolute sample over both output channels together. It cannot tell left from right,
// which is why the routing probes measure the channels one by one.
float SelfTestRun::blockPeak() const
{
    return output.getMagnitude (0, output.getNumSamples());
}

//==============================================================================
void runPlaybackChecks (SelfTestRun& run)
{
    auto& engine = run.engine;
    auto& report = run.report;
    // A reference, not a copy: the mutes, solos and regions set below stay in the run's test song
    // after this group ends.
    auto& song = run.testSong;

    // 1: a missing file is reported, the rest loads.
    {
        // The bad path goes into a copy, so the real song keeps its files. One missing file must
        // give exactly one entry: none would mean it went unnoticed, two that the good file was
        // refused as well.
        auto missing = song;

        if (! missing.tracks.empty() && ! missing.tracks[0].subs.empty())
            missing.tracks[0].subs[0].file = run.folder.getChildFile ("naoexiste.wav").getFullPathName();

        report.recordCheck (engine.loadSong (missing).size() == 1, "arquivo ausente e reportado");
    }

    // 2, 3, 4: the tracks, the load, the length.
    report.recordCheck (song.tracks.size() == 2, "arquivos separados por instrumento (" + juce::String ((int) song.tracks.size()) + " faixas)");
    // Loads the intact song in place of the copy with the missing file; the checks that follow
    // play this one.
    const auto errors = engine.loadSong (song);
    report.recordCheck (errors.isEmpty(), "carrega stems sem erro " + errors.joinIntoString (";"));
    report.recordCheck (std::abs (engine.getLength() - 2.0) <= 0.01, "duracao = " + decimals (engine.getLength(), 3) + " s");

    // 5, 6, 7: audible output, the stop at the end, the speed.
    engine.setCountInBars (0);
    engine.setOutputs (0, 2);
    engine.play();
    int blocks = 0;
    float peak = 0.0f;

    // The limit of 1000 blocks, over five times the expected count, ends the loop if the engine
    // never stops by itself.
    while (engine.isPlaying() && blocks < 1000)
    {
        run.block (1);
        ++blocks;

        // The counter has already gone up, so block 12 is the first one measured; the first 11,
        // about 0.12 s of the start, do not count towards the peak.
        if (blocks >= 12)
            peak = juce::jmax (peak, run.blockPeak());
    }

    report.recordCheck (peak > 0.3f, "saida principal com audio (pico " + decimals (peak, 3) + ")");
    const auto reachedEnd = engine.takeReachedEnd();
    report.recordCheck (! engine.isPlaying() && reachedEnd, "para no fim da musica");
    // 187.5 blocks for 2.0 s is 10.67 ms a block, which is 512 frames at 48 kHz. The tolerance
    // accepts whole counts from 185 to 190.
    report.recordCheck (std::abs (blocks - 187.5) <= 3.0, "tempo de reproducao correto (" + juce::String (blocks) + " blocos)");

    // 8: mute.
    for (auto& track : song.tracks)
        track.mute = true;

    // Flags set on the song are handed to the engine through updateMix, without loading the files
    // again. The same call follows the solo and region changes below.
    engine.updateMix (song);
    engine.seek (0.5);
    engine.play();

    // These blocks go by unmeasured, so that sound still fading from the old gain is not taken for
    // a leak through the mute.
    for (int i = 0; i < 5; ++i)
        run.block();

    // With the buffer emptied first, a peak can come only from the block that follows and not from
    // samples of an earlier one.
    run.output.clear();
    run.block();
    report.recordCheck (run.blockPeak() < 0.0001f, "mute silencia a faixa");

    // 9: solo.
    for (auto& track : song.tracks)
        track.mute = false;

    // Playback is still running from the mute check, at about 0.56 s, so no new seek is needed.
    // Soloing one sub-track of track 0 must be enough to silence track 1.
    if (! song.tracks.empty() && ! song.tracks[0].subs.empty())
        song.tracks[0].subs[0].solo = true;

    engine.updateMix (song);

    for (int i = 0; i < 5; ++i)
        run.block();

    // The engine's level per track is read here because the mixed output could not show which of
    // the two tracks is sounding.
    const auto soloLevel = engine.getTrackLevel (0), otherLevel = engine.getTrackLevel (1);
    report.recordCheck (otherLevel < 0.0001f && soloLevel > 0.1f,
                        "solo isola a sub-faixa (solo " + decimals (soloLevel, 3) + ", outra " + decimals (otherLevel, 3) + ")");

    if (! song.tracks.empty() && ! song.tracks[0].subs.empty())
        song.tracks[0].subs[0].solo = false;

    // 10, 11: regions of emphasis on both tracks.
    Region a;
    // Both regions span 0.8 s to 1.6 s with fades of 10 ms. One turns the Kick down and the other
    // turns the Bass up, so a region applied to the wrong track shows at once.
    a.id = createUniqueId();
    a.start = 0.8;
    a.end = 1.6;
    a.gainDb = -30.0f;
    a.fadeMs = 10.0;
    auto b = a;
    // The copy took over the first region's id and needs one of its own to remain a separate
    // region.
    b.id = createUniqueId();
    b.gainDb = 6.0f;

    if (song.tracks.size() == 2 && ! song.tracks[0].subs.empty() && ! song.tracks[1].subs.empty())
    {
        song.tracks[0].subs[0].regions = { a };
        song.tracks[1].subs[0].regions = { b };
    }

    engine.updateMix (song);
    // Five blocks from 0.2 s end near 0.25 s, well before the regions begin at 0.8 s, so these
    // levels are the reference without emphasis.
    engine.seek (0.2);
    engine.play();

    for (int i = 0; i < 5; ++i)
        run.block();

    const auto kickBefore = engine.getTrackLevel (0), bassBefore = engine.getTrackLevel (1);
    // From 1.1 s even the nine blocks that follow end near 1.2 s, inside the regions and far from
    // their fades. The first four are left out of the measurement.
    engine.seek (1.1);
    engine.play();

    for (int i = 0; i < 4; ++i)
        run.block();

    float kickInside = 0.0f, bassInside = 0.0f;

    // The level is read before the next block runs, so the maxima cover the levels left by blocks
    // 4 to 8 after the seek; the ninth block's level is not read.
    for (int i = 0; i < 5; ++i)
    {
        kickInside = juce::jmax (kickInside, engine.getTrackLevel (0));
        bassInside = juce::jmax (bassInside, engine.getTrackLevel (1));
        run.block();
    }

    // A steady level of 0.1 lowered by 30 dB would still be 0.0032, above the 0.001 limit, so
    // passing takes a deeper cut than the plain decibel figure.
    report.recordCheck (kickBefore > 0.1f && kickInside < 0.001f,
                        "regiao muda o Kick (" + decimals (kickBefore, 3) + " -> " + decimals (kickInside, 4) + ")");
    // +6 dB multiplies the level by about 1.995; asking for 1.7 leaves room for levels that differ
    // a little from block to block.
    report.recordCheck (bassInside > 1.7f * bassBefore,
                        "regiao +6 dB no Bass (" + decimals (bassBefore, 3) + " -> " + decimals (bassInside, 3) + ")");

    // 12: the gain curve.
    const auto inside = regionGainAt ({ b }, 1.2), outside = regionGainAt ({ b }, 0.5);
    // 1.2 s lies clear of both fades, where the full gain is 10^(6/20) = 1.995. At 0.5 s, outside
    // the region, the gain must be exactly 1.0, so a song without emphasis there is left
    // untouched.
    report.recordCheck (std::abs (inside - 1.995f) <= 0.01f && common::exactlyEqual (outside, 1.0f), "calculo do ganho da regiao");

    // 13, 14, 15: the preview of one file.
    engine.stop();
    report.recordCheck (engine.startPreview (run.folder.getChildFile ("Bass.wav"), 0.5, {}), "previa inicia");

    // Twenty blocks are about 0.21 s of sound, so a preview that starts at once ends near 0.71 s.
    // The limit of 0.55 s still passes when it starts up to 15 blocks late.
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
        // A second Library object knows nothing but what it reads from disk, so data kept in
        // memory by the first cannot make the check pass.
        Library read;
        read.setFile (written.file);
        read.load();
        // The conditions run from left to right: every size is confirmed before an element behind
        // it is read, so a file that failed to load gives false instead of an access out of range.
        const auto ok = read.songs.size() == 1 && read.songs[0].tracks.size() == 2 && ! read.songs[0].tracks[1].subs.empty() && read.songs[0].tracks[1].subs[0].regions.size() == 1 && std::abs (read.songs[0].tracks[1].subs[0].regions[0].gainDb - 6.0f) <= 0.01f;
        report.recordCheck (ok, "regioes salvas no preset (JSON)");
    }

    // 17: the producer survives the song's JSON.
    engine.stop();
    engine.unloadSong();
    // A copy again, so the test song goes on to the routing group without a producer name added.
    auto withProducer = song;
    withProducer.producer = juce::String::fromUTF8 (u8"Estúdio Teste");
    report.recordCheck (songFromVar (songToVar (withProducer)).producer == withProducer.producer,
                        "produtor do VS fica salvo na biblioteca");
}

//==============================================================================
void runImportChecks (SelfTestRun& run)
{
    auto& report = run.report;
    // juce::String's plain constructor expects ASCII text, so literals with accents have to go
    // through fromUTF8.
    const auto u = [] (const char* text)
    { return juce::String::fromUTF8 (text); };

    // 1: categories from file names as real packages write them.
    {
        // Several names hold two clues and settle which one wins: "VOZ GUIA" is a guide and not a
        // voice, "CX REVERB" belongs to the drums, and "ZABUMBA+EFEITOS" is percussion in spite of
        // the effects.
        const std::pair<juce::String, juce::String> table[] = {
            { u (u8"SANF -  MÃO NA RODA"), "Sanfona" },
            { "SANFONA - CUIDADO", "Sanfona" },
            { "CX PISEIRO-  MAO NA RODA", "Bateria" },
            { "CX REVERB - CUIDADO", "Bateria" },
            { "EP - CUIDADO", "Teclado" },
            { "HIT -  MAO NA RODA", "Loop" },
            { "VINHETA -  MAO NA RODA", "Loop" },
            { u (u8"REGÊNCIA - MAO NA RODA"), "Guia" },
            { "CLICK 156bpm -  MAO NA RODA", "Guia" },
            { "VOZ GUIA - CUIDADO", "Guia" },
            { "ZABUMBA+EFEITOS - CUIDADO", u (u8"Percussão") },
            { "GTR DEDILHADO + FX - CUIDADO", "Guitarra" },
            { "PIANO+ORGAN - CUIDADO", "Teclado" },
            { "DRUMS - CUIDADO", "Bateria" },
            { "Custom Pad", "Pad" },
            { "TOM 1", "Bateria" },
        };
        juce::StringArray failures;

        // Mismatches are collected instead of stopping at the first, so that one report line names
        // each file that was classified differently and the category it got.
        for (const auto& [name, category] : table)
            if (const auto got = classifyFileName (name); got != category)
                failures.add (name + " -> " + got);

        report.recordCheck (failures.isEmpty(), "separa SANFONA, CX, EP, HIT, VINHETA, REGENCIA, CLICK... " + failures.joinIntoString ("; "));
    }

    // 2, 3: the tempo written in a name, and none invented.
    {
        // The number may stand before or after the unit, touch it, or be parted from it by a blank
        // or a hyphen. Exact comparison works because these values, 128.5 included, have exact
        // binary forms.
        const std::pair<const char*, double> named[] = {
            { "CLICK 156bpm -  MAO NA RODA", 156.0 },
            { "Click - 98 BPM", 98.0 },
            { "BPM 120 guia", 120.0 },
            { "click_140-bpm", 140.0 },
            { "Musica 128.5bpm", 128.5 },
        };
        bool ok = true;

        for (const auto& [name, bpm] : named)
            if (ok && ! common::exactlyEqual (parseBpmFromName (name), bpm))
                ok = false;

        report.recordCheck (ok, "le o BPM escrito no nome do arquivo");

        ok = true;

        // "Faixa 2" has a number without the unit and "BPM" the unit without a number. Neither may
        // yield a tempo, and 0.0 is the answer for none found.
        for (const auto* name : { "DRUMS - CUIDADO", "Faixa 2", "BPM" })
            if (ok && ! common::exactlyEqual (parseBpmFromName (name), 0.0))
                ok = false;

        report.recordCheck (ok, "sem BPM no nome: nao inventa valor");
    }

    // 4, 5, 6: the song's tempo from its click file, and what the song JSON keeps.
    Song tempoSong;
    tempoSong.title = "Teste BPM";
    tempoSong.tracks.resize (2);
    tempoSong.tracks[0].subs.resize (1);
    tempoSong.tracks[0].subs[0].name = "DRUMS - CUIDADO";
    tempoSong.tracks[1].subs.resize (1);
    tempoSong.tracks[1].subs[0].name = "CLICK 166bpm - CUIDADO";
    tempoSong.tracks[1].subs[0].monitor = true;

    // The first track's name holds no number, so the search must go on to the second track's
    // sub-track to find 166.
    report.recordCheck (common::exactlyEqual (detectSongBpm (tempoSong), 166.0), "BPM da musica vem da faixa de click (166)");

    {
        // Without the bpmChecked entry the stored 120 must give way to the 166 in the click file's
        // name. With the entry in place, as in the check after this one, the stored 120 must stay.
        auto document = songToVar (tempoSong);

        // The var holds a counted reference to its object, so changes made through this pointer
        // show in the document itself; the pointer is null if the var holds no object.
        if (auto* object = document.getDynamicObject())
        {
            object->removeProperty ("bpmChecked");
            object->setProperty ("bpm", 120.0);
        }

        report.recordCheck (common::exactlyEqual (songFromVar (document).bpm, 166.0), "musica ja importada passa a usar o BPM do arquivo");
    }

    tempoSong.bpm = 120.0;
    report.recordCheck (common::exactlyEqual (songFromVar (songToVar (tempoSong)).bpm, 120.0), "BPM editado pelo usuario e mantido");

    // 7: markers come back sorted by time.
    {
        Marker solo, preparation;
        solo.id = createUniqueId();
        solo.text = "Solo";
        solo.time = 42.5;
        preparation.id = createUniqueId();
        preparation.text = u (u8"Preparação");
        preparation.time = 12.0;
        // The later marker is put in first on purpose: the order 42.5 s, 12.0 s must come back as
        // 12.0 s, 42.5 s.
        tempoSong.markers = { solo, preparation };
        const auto back = songFromVar (songToVar (tempoSong));
        report.recordCheck (back.markers.size() == 2 && back.markers[0].text == preparation.text && common::exactlyEqual (back.markers[1].time, 42.5),
                            "marcacoes salvas no template (ordenadas por tempo)");
    }

    // 8: the overview of the tone files.
    {
        const auto overview = WaveformService::computePeaks (run.engine.getFormatManager(),
                                                             { run.folder.getChildFile ("Kick.wav").getFullPathName(),
                                                               run.folder.getChildFile ("Bass.wav").getFullPathName() },
                                                             []
                                                             { return false; });
        // Null and size are tested first, because dereferencing max_element's result on an empty
        // vector is undefined.
        const auto ok = overview != nullptr && overview->size() == 1600 && *std::max_element (overview->begin(), overview->end()) > 0.99f;
        report.recordCheck (ok, "onda sonora calculada dos arquivos");
    }

    // 9, 10: names that play on the monitor side only, and names that do not.
    {
        bool ok = true;

        // "click_track" must match, so an underscore has to part words just as a blank does.
        for (const auto& name : { juce::String ("CLICK 156bpm -  MAO NA RODA"), u (u8"REGÊNCIA - MAO NA RODA"), juce::String ("VOZ GUIA - CUIDADO"), juce::String ("Cue"), juce::String ("click_track"), u (u8"Regência") })
            if (ok && ! isClickOrGuideName (name))
                ok = false;

        report.recordCheck (ok, "detecta CLICK / REGENCIA / GUIA / CUE pelo nome");

        ok = true;

        // "Teclado Aguia" contains the letters "guia" inside a longer word. A plain substring
        // search would send this keyboard to the monitor side, so whole words have to be compared.
        for (const auto* name : { "DRUMS - CUIDADO", "GTR BASE", "SANFONA", "Teclado Aguia" })
            if (ok && isClickOrGuideName (name))
                ok = false;

        report.recordCheck (ok, "nao marca faixas musicais como retorno");
    }
}

//==============================================================================
namespace
{
// The peak of each output channel. In split mode the left one is the monitor side and the right
// one the PA.
struct Peaks
{
    float left = 0.0f, right = 0.0f;
};

/** Seek 0.2 s, play, 12 blocks; the peaks of blocks 5 to 12; then halt without rewinding. */
Peaks outputProbe (SelfTestRun& run)
{
    // Twelve blocks from 0.2 s reach about 0.33 s, so whatever a check expects to hear must sound
    // within that stretch.
    run.engine.seek (0.2);
    run.engine.play();
    Peaks peaks;

    for (int i = 1; i <= 12; ++i)
    {
        run.block (10);

        // Blocks 1 to 4, about 43 ms, are skipped, which keeps fades at the start of playback and
        // leftovers of the previous probe out of the peaks.
        if (i >= 5)
        {
            peaks.left = juce::jmax (peaks.left, run.output.getMagnitude (0, 0, run.output.getNumSamples()));
            peaks.right = juce::jmax (peaks.right, run.output.getMagnitude (1, 0, run.output.getNumSamples()));
        }
    }

    // The song fades out over the block after the halt; the probes that follow start after it.
    run.engine.pause();
    run.block (0);
    return peaks;
}

/** Halt, the test tone of the kind, 8 blocks without sleeps, its peaks; the tone off again. */
Peaks testToneProbe (SelfTestRun& run, int kind)
{
    // The song is halted first, so that what the eight blocks contain can be put down to the tone.
    run.engine.pause();
    run.engine.startTestTone (kind);
    Peaks peaks;

    for (int i = 0; i < 8; ++i)
    {
        run.block (0);
        peaks.left = juce::jmax (peaks.left, run.output.getMagnitude (0, 0, run.output.getNumSamples()));
        peaks.right = juce::jmax (peaks.right, run.output.getMagnitude (1, 0, run.output.getNumSamples()));
    }

    // Kind 0 switches the tone off; left on, it would sound through the probes of the next checks.
    run.engine.startTestTone (0);
    return peaks;
}

// Changes the song object alone: updateMix must follow before the engine is measured. An index
// past the last track is ignored, while a negative one is not caught and must not be passed.
void muteTrack (Song& song, int index, bool mute)
{
    if (index < (int) song.tracks.size())
        song.tracks[(size_t) index].mute = mute;
}
} // namespace

void runRoutingChecks (SelfTestRun& run)
{
    auto& engine = run.engine;
    auto& report = run.report;
    // About -100 dB and -26 dB. A peak between the two limits counts as neither silent nor
    // audible, so a faint leak makes a check fail instead of slipping through.
    constexpr float silent = 0.00001f, audible = 0.05f;

    // Routing song S: the test song without mute, solo, regions or monitor flags, except the
    // Kick, which plays the part of the backing track's own click.
    auto& s = run.routingSong;
    // Assigns into the run's own routing song, which the recording group uses later; the test song
    // itself stays unchanged.
    s = run.testSong;

    for (auto& track : s.tracks)
    {
        track.mute = track.solo = false;

        for (auto& sub : track.subs)
        {
            sub.mute = sub.solo = sub.monitor = false;
            sub.regions.clear();
        }
    }

    // With just this sub-track flagged for the monitor, the Kick stands for the click and the Bass
    // for the music. Muting one of them isolates the path of the other.
    if (! s.tracks.empty() && ! s.tracks[0].subs.empty())
        s.tracks[0].subs[0].monitor = true;

    engine.loadSong (s);
    engine.setCountInBars (0);
    engine.setClickEnabled (false);

    // 1 to 4: split mode, the monitor-only sub-track, music, and music on the monitor side.
    engine.setOutputs (0, -2);
    // The second output argument selects the routing: -2 gives split mode, monitor left and PA
    // right, and -1 no monitor output at all. With the Bass muted, the flagged Kick is the one
    // source left.
    muteTrack (s, 1, true);
    engine.updateMix (s);
    auto p = outputProbe (run);
    report.recordCheck (engine.isSplitMode() && p.left > audible && p.right < silent,
                        "split: click do VS so no L/fone (L " + decimals (p.left, 3) + ", R/PA " + decimals (p.right, 6) + ")");

    // The mutes swap over, so the same routing is now measured with the music alone, which has to
    // appear on the opposite side.
    muteTrack (s, 1, false);
    muteTrack (s, 0, true);
    engine.updateMix (s);
    p = outputProbe (run);
    report.recordCheck (p.right > audible && p.left < silent,
                        "split: musica so no R/PA (R " + decimals (p.right, 3) + ", L " + decimals (p.left, 6) + ")");

    // At level 1.0 the music is added to the monitor side. The right channel must stay audible
    // too, since the music is to be copied there and not moved.
    engine.setMonitorMusicLevel (1.0f);
    p = outputProbe (run);
    report.recordCheck (p.left > audible && p.right > audible,
                        "musica no fone: aparece no L/fone sem mudar o PA (L " + decimals (p.left, 3) + ")");

    // The monitor music level is still 1.0 here. With only the click unmuted, this shows that the
    // mixing works in one direction: music reaches the monitor, the click does not reach the PA.
    muteTrack (s, 1, true);
    engine.updateMix (s);
    muteTrack (s, 0, false);
    engine.updateMix (s);
    p = outputProbe (run);
    report.recordCheck (p.right < silent, "musica no fone nao leva o click para o PA");

    // 5, 6: the identification tones.
    engine.setMonitorMusicLevel (0.0f);
    // Kind 1 is expected on the right channel alone and kind 2 on the left alone. The outputs are
    // still in split mode from the checks above, which these two rely on.
    p = testToneProbe (run, 1);
    report.recordCheck (p.right > audible && p.left < silent, "Testar PA: tom so na saida do PA");
    p = testToneProbe (run, 2);
    report.recordCheck (p.left > audible && p.right < silent, "Testar fone: bips so na saida do fone");

    // 7: without a monitor output the click goes nowhere, never to the PA.
    engine.setOutputs (0, -1);
    // The flagged Kick plays alone and has no monitor to go to. Both channels must be silent:
    // falling back to the main output would put the click in front of the audience.
    muteTrack (s, 0, false);
    muteTrack (s, 1, true);
    engine.updateMix (s);
    p = outputProbe (run);
    report.recordCheck (! engine.isSplitMode() && p.left < silent && p.right < silent,
                        "sem saida de retorno: click do VS nao vai ao PA");

    // 8: the monitor flag survives the song's JSON.
    {
        const auto back = songFromVar (songToVar (s));
        // One flag is expected true and the other false, so a loader that gave every sub-track the
        // same value would fail whichever value it chose.
        const auto ok = back.tracks.size() == 2 && ! back.tracks[0].subs.empty() && ! back.tracks[1].subs.empty() && back.tracks[0].subs[0].monitor && ! back.tracks[1].subs[0].monitor;
        report.recordCheck (ok, "marcacao de retorno salva no template");
    }

    // 9, 10, 11: the spoken cues follow the monitor side.
    for (int i = 0; i < (int) s.tracks.size(); ++i)
        muteTrack (s, i, true);

    // With all tracks muted, what the next three probes hear can be put down to the spoken cue.
    engine.updateMix (s);
    auto clip = std::make_shared<juce::AudioBuffer<float>> (1, 22050);

    // A sine of amplitude 0.5 stands in for a voice; 0.05 radians a sample at 22050 Hz is a tone
    // of about 175 Hz.
    for (int i = 0; i < clip->getNumSamples(); ++i)
        clip->setSample (0, i, 0.5f * std::sin (0.05f * (float) i));

    // The clip lasts 1.0 s and covers 0.1 s to 1.1 s of the song. The probe seeks to 0.2 s, after
    // the cue has begun, so the engine has to join the clip in the middle.
    engine.setCueList (s.id, { { 0.1, clip, 22050.0 } });
    engine.setAutoRegenciaVolume (1.0f);
    engine.setOutputs (0, -2);
    p = outputProbe (run);
    report.recordCheck (p.left > audible && p.right < silent,
                        "regencia automatica: voz so no fone, nunca no PA (L " + decimals (p.left, 3) + ", R/PA " + decimals (p.right, 6) + ")");

    engine.setOutputs (0, -1);
    p = outputProbe (run);
    report.recordCheck (p.left < silent && p.right < silent, "regencia automatica: sem saida de retorno, fica muda");

    // An empty list takes the cue away. The output returns to split mode, where the cue was
    // audible before, so silence there must come from the empty list.
    engine.setCueList (s.id, {});
    engine.setOutputs (0, -2);
    p = outputProbe (run);
    report.recordCheck (p.left < silent, "regencia automatica: desligada nao toca nada");

    // 12, 13: the cue schedule from markers, and songs that have a cue track of their own.
    Song scheduled;
    // At 120 BPM a bar of four beats lasts 2.0 s, and that is how far ahead of its part a cue is
    // spoken.
    scheduled.bpm = 120.0;
    scheduled.beatsPerBar = 4;

    for (const auto& [text, time] : { std::pair<const char*, double> { "Intro", 0.0 }, { "Verso 1", 8.0 }, { "Refrao", 34.0 }, { "Entrada", 1.0 } })
    {
        Marker marker;
        marker.id = createUniqueId();
        marker.text = text;
        marker.time = time;
        scheduled.markers.push_back (marker);
    }

    // "Entrada" at 1.0 s was added last and moves to second place, ahead of the verse at 8.0 s.
    scheduled.sortMarkers();
    {
        const auto cues = CueGenerator::buildCueSchedule (scheduled);
        const auto near = [] (double a, double b)
        { return std::abs (a - b) <= 0.01; };
        // "Intro" at 0.0 s gets no cue, which leaves three. "Entrada" would fall at 1.0 - 2.0 =
        // -1.0 s and is held at 0.0; the others come at 8.0 - 2.0 = 6.0 s and 34.0 - 2.0 = 32.0 s.
        const auto ok = cues.size() == 3 && near (cues[0].time, 0.0) && cues[0].text == "Entrada" && near (cues[1].time, 6.0) && near (cues[2].time, 32.0);
        report.recordCheck (ok, "regencia automatica: fala 1 compasso antes de cada parte (a do inicio nao)");
    }

    {
        // The cue track goes into a copy, so the same song serves both as the case without one and
        // as the case with one.
        auto withCue = scheduled;
        Track guide;
        guide.name = "Guia";
        guide.subs.resize (1);
        guide.subs[0].name = juce::String::fromUTF8 (u8"REGÊNCIA - MUSICA");
        withCue.tracks.push_back (guide);
        report.recordCheck (! CueGenerator::hasCueTrack (scheduled) && CueGenerator::hasCueTrack (withCue),
                            "regencia automatica: nao toca em VS que ja tem regencia");
    }

    // 14: the voice speaks a part into a file.
    {
        // This answer goes into the information line alone; whether the check passes depends on
        // the file that was spoken.
        const auto voiceInstalled = isSpeechAvailable();
        const auto file = run.folder.getChildFile ("voz-teste.wav");
        const auto spoken = speakToWavFile (juce::String::fromUTF8 (u8"Refrão"), file);
        double seconds = 0.0;
        float peak = 0.0f;

        if (spoken)
        {
            const auto reader = openWrittenWav (file);

            // The upper limit, 67,108,864 samples or about 23 minutes at 48 kHz, keeps a bad
            // length from being narrowed to int and used to size the buffer.
            if (reader != nullptr && reader->sampleRate > 0.0 && reader->lengthInSamples > 0 && reader->lengthInSamples < (1 << 26))
            {
                seconds = (double) reader->lengthInSamples / reader->sampleRate;
                juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
                reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
                peak = audio.getMagnitude (0, audio.getNumSamples());
            }
        }

        // The length must suit one spoken word, and the peak rules out a file that has the right
        // length but holds silence.
        report.recordCheck (spoken && seconds > 0.2 && seconds < 4.0 && peak > 0.05f,
                            "regencia automatica: voz do Windows fala a parte (offline)");
        report.addInformation (juce::String ("voz em portugues instalada: ") + (voiceInstalled ? "sim" : "nao") + ", \"Refrao\" = " + decimals (seconds, 2) + " s");
    }

    // The song stays loaded with its tracks muted, and the recording group seeks and plays it in
    // that state.
    for (int i = 0; i < (int) s.tracks.size(); ++i)
        muteTrack (s, i, true);

    engine.updateMix (s);
}

//==============================================================================
namespace
{
/** A mono 24-bit WAV of seconds of one value. */
bool writeConstantWav (const juce::File& file, double sampleRate, double seconds, float value)
{
    // The product is cut down to whole samples. For a length of 0 the buffer still gets one
    // sample, but no frames are written.
    const auto frames = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> audio (1, juce::jmax (1, frames));
    audio.clear();

    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, value);

    // A juce::FileOutputStream opens an existing file at its end, so without this an earlier file
    // would be extended instead of replaced.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), sampleRate, 1, 24, {}, 0));

    if (writer == nullptr)
        return false;

    // From here the writer owns the stream. Releasing it earlier would leak the stream when no
    // writer is made, and not releasing it would delete it twice. The WAV header is completed when
    // the writer is destroyed on return.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

/** The whole file and its rate; an empty buffer when it cannot be read. */
juce::AudioBuffer<float> readWhole (const juce::File& file, double& rate)
{
    // The rate is cleared before anything can fail, so after an empty result it reads 0.0; callers
    // test it before dividing by it or passing it on.
    rate = 0.0;
    const auto reader = openWrittenWav (file);

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 26))
        return {};

    rate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** The sample of channel c at time t (clamped to the file). */
float sampleAt (const juce::AudioBuffer<float>& audio, double rate, int channel, double t)
{
    // An empty buffer and a missing channel both read as silence, so a check that expects silence
    // must rule out an empty file by other means.
    if (audio.getNumSamples() == 0 || channel >= audio.getNumChannels())
        return 0.0f;

    // Time is cut down to a sample index: 0.175 s at 48 kHz is sample 8400. Times beyond either
    // end read the first or last sample.
    const auto index = juce::jlimit (0, audio.getNumSamples() - 1, (int) (t * rate));
    return audio.getSample (channel, index);
}

// The tolerance is inclusive, and a NaN on either side gives false, so a broken value cannot pass.
bool near (double a, double b, double tolerance = 0.01)
{
    return std::abs (a - b) <= tolerance;
}
} // namespace

void runRecordingChecks (SelfTestRun& run)
{
    auto& engine = run.engine;
    auto& report = run.report;
    const auto file = [&run] (const char* name)
    { return run.folder.getChildFile (name); };

    juce::AudioBuffer<float> mono (1, 512), stereo (2, 512);
    mono.clear();
    stereo.clear();

    // The two stereo channels differ in size and sign, so swapped, summed or doubled channels show
    // up in the recorded files.
    for (int i = 0; i < 512; ++i)
    {
        mono.setSample (0, i, 0.3f);
        stereo.setSample (0, i, 0.3f);
        stereo.setSample (1, i, -0.2f);
    }

    // 1, 2: a take in the song starts where the song was.
    report.recordCheck (engine.startRecording (file ("tomada.wav"), false), "gravacao: comeca a gravar");
    // Recording is switched on before the seek and the start of playback, yet the take must report
    // 1.0 s: its start follows the song's position, not the moment recording was armed.
    engine.seek (1.0);
    engine.play();

    // 24 blocks are about 0.26 s, which ends before the song's 2.0 s and lies well above the 0.1 s
    // asked for.
    for (int i = 0; i < 24; ++i)
        run.blockWithInput (mono, 5);

    engine.pause();
    const auto take = engine.stopRecording();
    report.recordCheck (take.valid && near (take.start, 1.0) && take.length > 0.1,
                        "gravacao: tomada comeca no ponto da musica (" + decimals (take.start, 3) + " s, " + decimals (take.length, 2) + " s)");

    // 3, 4: re-recording a stretch of a recorded cue, and the cue sub-track it becomes.
    {
        const auto old = file ("regencia-antiga.wav");
        // The old cue uses the take's own rate, with 48000 as the fallback after a failed take,
        // and its value of 0.1 stands apart from the recorded 0.3.
        writeConstantWav (old, take.sampleRate > 0.0 ? take.sampleRate : 48000.0, 3.0, 0.1f);

        // The cue files are named after a song id of 32 hex digits.
        const auto merged = writeRecordedCue (old.getFullPathName(), take, run.folder, "5e1f00d2c0ffee0123456789abcdef01");
        double rate = 0.0;
        const auto audio = merged.isNotEmpty() && juce::File (merged).existsAsFile() ? readWhole (juce::File (merged), rate) : juce::AudioBuffer<float>();
        // The samples are taken at 0.5 s, in the middle of the take (about 1.13 s for a take of
        // 0.26 s) and at 2.8 s, so the 0.1 must survive on both sides of the 0.3.
        const auto before = sampleAt (audio, rate, 0, 0.5), inside = sampleAt (audio, rate, 0, 1.0 + take.length / 2.0),
                   after = sampleAt (audio, rate, 0, 2.8);
        report.recordCheck (near (before, 0.1) && near (inside, 0.3) && near (after, 0.1),
                            "gravacao: regravar um trecho substitui so aquele trecho (antes " + decimals (before, 2) + ", trecho " + decimals (inside, 2) + ", depois " + decimals (after, 2) + ")");

        auto withCue = run.routingSong;
        setRecordedCue (withCue, merged);
        const auto found = findRecordedCueFile (withCue);
        // The second call must replace the first recording instead of adding to it, which is why
        // exactly one sub-track of that name is expected. The path found was read before this call
        // and is compared with the merged file.
        setRecordedCue (withCue, old.getFullPathName());
        int cueSubs = 0;
        bool monitorOnly = true;

        for (const auto& track : withCue.tracks)
            for (const auto& sub : track.subs)
                if (sub.name == recordedCueSubName())
                {
                    ++cueSubs;
                    monitorOnly = monitorOnly && sub.monitor;
                }

        report.recordCheck (merged.isNotEmpty() && found == merged && cueSubs == 1 && monitorOnly && CueGenerator::hasCueTrack (withCue),
                            "gravacao: vira a sub-faixa REGENCIA (gravada), so no fone");
    }

    // 5 to 8: recording into a new song without audio, in the studio.
    Song fresh;
    // A song without tracks has no length, so playback and recording in it rest on studio mode,
    // switched on below before the song is loaded.
    fresh.id = createUniqueId();
    fresh.bpm = 120.0;
    fresh.beatsPerBar = 4;
    engine.setOutputs (0, 2);
    engine.setStudioMode (true);
    engine.loadSong (fresh);
    engine.setClickEnabled (true);
    engine.setCountInBars (0);
    engine.setRecordInput (0, 2);
    engine.seek (0.0);
    const auto started = engine.startRecording (file ("estudio-tomada.wav"), false);
    report.recordCheck (engine.getLength() <= 0.0 && started, "estudio: grava numa musica nova (sem audio)");

    engine.play();
    float firstPeak = 0.0f;

    // 40 blocks are about 0.427 s, just above the 0.4 s that the position and the take length must
    // exceed; with fewer than 38 blocks both checks would fail.
    for (int i = 0; i < 40; ++i)
    {
        run.blockWithInput (stereo, 2);

        // Playback starts at 0.0 without a count-in, so the first beat falls into this first
        // block. The song has no tracks, and the peak therefore shows the click.
        if (i == 0)
            firstPeak = run.blockPeak();
    }

    report.recordCheck (engine.isPlaying() && engine.getPosition() > 0.4,
                        "estudio: continua tocando alem do fim da musica (" + decimals (engine.getPosition(), 2) + " s)");
    report.recordCheck (firstPeak > 0.1f,
                        "estudio: click sai na saida principal quando nao ha fone separado (pico " + decimals (firstPeak, 2) + ")");

    engine.pause();
    run.studioTake = engine.stopRecording();
    const auto& studio = run.studioTake;
    report.recordCheck (studio.valid && studio.channels == 2 && studio.length > 0.4,
                        "estudio: tomada estereo (" + decimals (studio.length, 2) + " s)");

    // 9: the take becomes a stereo version file without the latency before the song's start.
    auto early = studio;
    // Places the take's first sample 10 ms before the song's zero; that part has no place in the
    // song and must be cut off when the file is written.
    early.rawStart = -0.01;
    const auto v1 = file ("voz-v1.wav");
    // The empty path means there is no earlier version to build on, and the two negative times set
    // no limits to the stretch.
    writeTakeFile (engine.getFormatManager(), {}, early, v1, -1.0, -1.0);
    {
        double rate = 0.0;
        const auto audio = readWhole (v1, rate);
        // At 48 kHz the cut is 480 samples: a take of 20480 would leave 20000. Two samples either
        // way are allowed for rounding.
        const auto expected = juce::roundToInt ((studio.length - 0.01) * rate);
        const auto middle = audio.getNumSamples() / 2;
        // The channel count is tested first, so an unreadable file, which gives a buffer without
        // channels, never reaches getSample.
        const auto ok = audio.getNumChannels() == 2 && std::abs (audio.getNumSamples() - expected) <= 2 && near (audio.getSample (0, middle), 0.3) && near (audio.getSample (1, middle), -0.2);
        report.recordCheck (ok, "estudio: gravacao nova vira arquivo estereo, sem o atraso no comeco");
    }

    // 10: punching a mono take into version 1 changes only its stretch.
    {
        double rate = 0.0;
        const auto first = readWhole (v1, rate);
        writeConstantWav (file ("tomada2.wav"), rate > 0.0 ? rate : 48000.0, 0.15, 0.9f);
        auto& second = run.secondTake;
        // The take is put together by hand, with equal start and rawStart so that nothing is
        // trimmed. It covers 0.1 s to 0.25 s, and it stays in the run because the edit group
        // punches it in again.
        second = Take();
        second.file = file ("tomada2.wav").getFullPathName();
        second.start = second.rawStart = 0.1;
        second.length = 0.15;
        second.sampleRate = rate;
        second.channels = 1;
        second.valid = true;
        const auto v2 = file ("voz-v2.wav");
        writeTakeFile (engine.getFormatManager(), v1.getFullPathName(), second, v2, -1.0, -1.0);
        double rate2 = 0.0;
        const auto audio = readWhole (v2, rate2);
        // 0.05 s and 0.35 s lie outside the take and keep the old values. At 0.175 s both channels
        // must read 0.9, so the mono take has to land on left and right alike, and the file's
        // length must not change.
        const auto ok = audio.getNumSamples() == first.getNumSamples() && audio.getNumSamples() > 0 && near (sampleAt (audio, rate2, 0, 0.05), 0.3) && near (sampleAt (audio, rate2, 0, 0.175), 0.9) && near (sampleAt (audio, rate2, 1, 0.175), 0.9) && near (sampleAt (audio, rate2, 1, 0.35), -0.2);
        report.recordCheck (ok, "estudio: regravar um trecho troca so aquele trecho (versao anterior intacta)");
    }

    // 11, 12: version names and the label of a recording.
    report.recordCheck (v1.existsAsFile() && nextTakeFileName (run.folder, "voz").getFileName() == "voz-v3.wav",
                        "estudio: cada tomada vira uma versao nova (desfazer)");

    // The version in the label comes from the "-v3" at the end of the name. voz-v1.wav has such an
    // ending too but lies in the run's folder, so the folder must decide what counts as a
    // recording.
    const auto recorded = recordingsFolder ("6f1c2a90-aaaa-bbbb").getChildFile ("VOZ-GUIA-v3.wav").getFullPathName();
    report.recordCheck (isInRecordingsFolder (recorded) && ! isInRecordingsFolder (v1.getFullPathName()) && recordedFileLabel (recorded) == juce::String::fromUTF8 (u8"Gravado no TRILHORA (versão 3)"),
                        "estudio: gravacao aparece como \"Gravado no TRILHORA (versao 3)\" (sem o caminho interno)");
}

//==============================================================================
void runEditChecks (SelfTestRun& run)
{
    auto& report = run.report;
    auto& formats = run.engine.getFormatManager();
    // Both files come from the recording group and last about 0.42 s, so the times probed below
    // stay under that. The first holds 0.3 left and -0.2 right; the second adds 0.9 on both from
    // 0.1 s to 0.25 s.
    const auto v1 = run.folder.getChildFile ("voz-v1.wav"), v2 = run.folder.getChildFile ("voz-v2.wav");

    struct Edited
    {
        juce::AudioBuffer<float> audio;
        double rate = 0.0;

        float at (double t, int channel = 0) const
        {
            // sampleAt would read an empty buffer as 0.0, which looks like silence. The value -99
            // makes a failed edit fail the silence checks too.
            return audio.getNumSamples() == 0 ? -99.0f : sampleAt (audio, rate, channel, t);
        }
    };

    const auto edit = [&] (const juce::File& source, int kind, double start, double end, const char* target, float gainDb = 0.0f, double targetTime = 0.0)
    {
        AudioEdit e;
        e.kind = kind;
        e.start = start;
        e.end = end;
        e.gainDb = gainDb;
        e.targetTime = targetTime;
        Edited result;
        const auto path = applyEditToFile (formats, source, e, run.folder.getChildFile (target));

        // An empty path means the edit wrote nothing; the result then keeps its empty buffer and
        // the checks see -99.
        if (path.isNotEmpty() && ! juce::File (path).isDirectory())
            result.audio = readWhole (juce::File (path), result.rate);

        return result;
    };

    const auto gain = [] (double db)
    { return std::pow (10.0, db / 20.0); };

    // The right channel is probed after the selection, so an edit that disturbed the other channel
    // would be noticed.
    auto r = edit (v1, AudioEdit::silence, 0.1, 0.2, "ed-silencio.wav");
    report.recordCheck (std::abs (r.at (0.15)) < 0.001f && near (r.at (0.05), 0.3) && near (r.at (0.3, 1), -0.2),
                        "editar: silenciar so o trecho selecionado");

    r = edit (v1, AudioEdit::keepSelection, 0.1, 0.2, "ed-manter.wav");
    report.recordCheck (std::abs (r.at (0.05)) < 0.001f && near (r.at (0.15), 0.3) && std::abs (r.at (0.3)) < 0.001f,
                        "editar: manter so a selecao (limpa antes e depois)");

    // Start and end both at 0.0 select the whole file. The expected value is 0.3 x 0.501 = 0.150.
    r = edit (v1, AudioEdit::volume, 0.0, 0.0, "ed-volume.wav", -6.0f);
    report.recordCheck (near (r.at (0.15), 0.3 * gain (-6.0)), "editar: volume -6 dB na sub-faixa inteira");

    // The left channel holds the file's peak of 0.3, so it must rise to 10^(-1/20) = 0.891.
    r = edit (v1, AudioEdit::normalise, 0.0, 0.0, "ed-normalizar.wav");
    report.recordCheck (near (r.at (0.15), gain (-1.0)), "editar: normalizar (pico em -1 dB)");

    // The stretch from 0.1 s to 0.25 s moves to 0.2 s and then fills 0.2 s to 0.35 s. Old and new
    // places overlap, so silence is probed at 0.15 s, which the moved audio does not cover.
    r = edit (v2, AudioEdit::move, 0.1, 0.25, "ed-mover.wav", 0.0f, 0.2);
    report.recordCheck (near (r.at (0.05), 0.3) && std::abs (r.at (0.15)) < 0.001f && near (r.at (0.3), 0.9),
                        "editar: mover o trecho (o lugar antigo fica em silencio)");

    // The copy starts at 0.3 s. The source reads 0.3 at 0.36 s, so 0.9 there must come from the
    // copy, while 0.9 at 0.15 s shows that the original stayed.
    r = edit (v2, AudioEdit::duplicateAtCursor, 0.1, 0.25, "ed-duplicar.wav", 0.0f, 0.3);
    report.recordCheck (near (r.at (0.15), 0.9) && near (r.at (0.36), 0.9), "editar: duplicar o trecho no cursor");

    // Halfway through the fade a linear curve would give 0.15; the range from 0.1 to 0.2 also
    // admits gentle curves of other shapes.
    r = edit (v1, AudioEdit::fadeIn, 0.0, 0.2, "ed-fadein.wav");
    report.recordCheck (std::abs (r.at (0.001)) < 0.01f && r.at (0.1) > 0.1f && r.at (0.1) < 0.2f && near (r.at (0.3), 0.3),
                        "editar: fade in suave ao longo da selecao");

    {
        // The take covers 0.1 s to 0.25 s but is limited to 0.15 s to 0.2 s. The probes at 0.12 s
        // and 0.22 s lie inside the take and outside the limits, so they must keep the old 0.3.
        Edited punched;
        const auto path = writeTakeFile (formats, v1.getFullPathName(), run.secondTake, run.folder.getChildFile ("punch.wav"), 0.15, 0.2);

        if (path.isNotEmpty() && ! juce::File (path).isDirectory())
            punched.audio = readWhole (juce::File (path), punched.rate);

        report.recordCheck (near (punched.at (0.12), 0.3) && near (punched.at (0.175), 0.9) && near (punched.at (0.22), 0.3),
                            "editar: regravar selecao troca so o trecho selecionado");
    }

    // The effect chain on one-second buffers at 48 kHz, measured in their second half (the
    // filters have settled there), then on a stretch of a file, then the suggested presets.
    const auto u = [] (const char* text)
    { return juce::String::fromUTF8 (text); };
    const auto twoPi = 2.0 * juce::MathConstants<double>::pi;
    const auto tone = [twoPi] (std::function<double (double)> shape)
    {
        juce::AudioBuffer<float> buffer (1, 48000);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, (float) shape (i / 48000.0));

        return buffer;
    };
    const auto peakOf = [] (const juce::AudioBuffer<float>& buffer, int from, int to)
    {
        // The end is cut to the buffer's length and an empty range gives 0, since getMagnitude
        // must not be asked for samples beyond the buffer.
        to = juce::jmin (to, buffer.getNumSamples());
        return to > from ? buffer.getMagnitude (0, from, to - from) : 0.0f;
    };
    const auto cleanOnly = u (u8"Sem efeito (só limpar)");

    {
        auto settings = fx::presetSettings (cleanOnly);
        // With compressor and limiter off, the filter is left to explain the change: the 30 Hz
        // part of 0.5 must nearly vanish and the 1000 Hz part of 0.3 remain. Without the cut the
        // peak would come close to 0.8.
        settings.lowCutHz = 150.0f;
        settings.compOn = false;
        settings.limiterOn = false;
        auto hum = tone ([twoPi] (double t)
                         { return 0.5 * std::sin (twoPi * 30.0 * t) + 0.3 * std::sin (twoPi * 1000.0 * t); });
        fx::render (hum, 48000.0, settings, 120.0, false);
        const auto peak = peakOf (hum, 24000, 48000);
        report.recordCheck (peak > 0.25f && peak < 0.42f, "efeitos: corte de graves tira o ronco (pico " + decimals (peak, 2) + ")");
    }

    {
        auto settings = fx::presetSettings (cleanOnly);
        settings.limiterOn = true;
        // A ceiling of -1 dB is 0.891. The tone of 1.6 must end below 0.93, and the lower limit of
        // 0.7 rejects a limiter that pushes the sound down much too far.
        settings.limiterCeilingDb = -1.0f;
        settings.lowCutOn = false;
        auto loud = tone ([twoPi] (double t)
                          { return 1.6 * std::sin (twoPi * 440.0 * t); });
        fx::render (loud, 48000.0, settings, 120.0, false);
        const auto peak = peakOf (loud, 24000, 48000);
        report.recordCheck (peak > 0.7f && peak < 0.93f, "efeitos: limitador nunca deixa estourar (pico " + decimals (peak, 2) + ")");
    }

    {
        // The burst lasts 2000 samples, about 42 ms, and the peak is taken from 0.3 s to 0.5 s, so
        // what sounds there is the effects' tail. The buffer must also come back longer than it
        // went in.
        auto burst = tone ([twoPi] (double t)
                           { return t < 2000.0 / 48000.0 ? 0.5 * std::sin (twoPi * 440.0 * t) : 0.0; });
        fx::render (burst, 48000.0, fx::presetSettings ("Voz principal"), 120.0, true);
        report.recordCheck (burst.getNumSamples() > 48000 && peakOf (burst, 14400, 24000) > 0.0005f,
                            "efeitos: reverb/delay ganham cauda no fim");
    }

    {
        Edited applied;
        const auto path = fx::applyToFile (formats, v1, fx::presetSettings ("Baixo"), 120.0, run.folder.getChildFile ("fx-trecho.wav"), 0.1, 0.2);

        if (path.isNotEmpty() && ! juce::File (path).isDirectory())
            applied.audio = readWhole (juce::File (path), applied.rate);

        double sourceRate = 0.0;
        const auto source = readWhole (v1, sourceRate);
        // Only places outside the selection are probed. The equal length matters as well: a tail
        // added at the end would put the sub-track's length out of step with its source.
        report.recordCheck (near (applied.at (0.05), 0.3) && near (applied.at (0.35), 0.3) && applied.audio.getNumSamples() == source.getNumSamples(),
                            "efeitos: aplicar so no trecho selecionado (o resto fica igual)");
    }

    report.recordCheck (fx::presetFor ("Vozes", "Voz 1") == "Voz principal" && fx::presetFor ("Cavaquinho", "Cavaco") == "Cavaquinho" && fx::presetFor ("Guia", u (u8"REGÊNCIA")) == u (u8"Regência"),
                        "efeitos: preset sugerido pelo instrumento");
}

//==============================================================================
void runCompactionChecks (SelfTestRun& run)
{
    auto& engine = run.engine;
    auto& report = run.report;
    auto& formats = engine.getFormatManager();
    const auto file = [&run] (const char* name)
    { return run.folder.getChildFile (name); };

    // The fixture: a quiet noise and a 220 Hz tone, a click at 1.5 s.
    juce::AudioBuffer<float> fixture (2, 144000);
    {
        // The fixed seed gives the same noise on every run, so sizes and differences can be
        // compared between runs.
        juce::Random random (7);

        for (int i = 0; i < fixture.getNumSamples(); ++i)
        {
            const auto t = i / 48000.0;
            const auto v = (random.nextFloat() * 2.0f - 1.0f) * 0.01f + 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t);
            fixture.setSample (0, i, v);
            fixture.setSample (1, i, 0.8f * v);
        }

        // The click replaces 48 samples, 1 ms, with 0.95. Noise and tone together stay within
        // 0.26, so a search for values above 0.7 can hit nothing else in the fixture.
        for (int i = 72000; i < 72048; ++i)
        {
            fixture.setSample (0, i, 0.95f);
            fixture.setSample (1, i, 0.95f);
        }
    }

    const auto wav = file ("compactar.wav");
    writeWav24 (fixture, 48000.0, wav);
    const auto wavKb = wav.getSize() / 1024;

    // 1: FLAC, lossless and smaller.
    {
        const auto flac = file ("compactar.flac");
        const auto written = writeFlacFile (formats, wav, flac);
        double rate = 0.0;
        auto decoded = written ? readAudioFileToBuffer (formats, flac, rate) : nullptr;
        // Starts at a failing value, so a file that was not decoded or has the wrong length cannot
        // pass as lossless.
        float difference = 1.0f;

        if (decoded != nullptr && decoded->getNumSamples() == fixture.getNumSamples())
        {
            difference = 0.0f;

            // Every seventh sample of the left channel is compared. The fixture is in float and
            // the WAV in 24 bits, whose step of about 0.00000012 is far below the limit of 0.0001.
            for (int i = 0; i < fixture.getNumSamples(); i += 7)
                difference = juce::jmax (difference, std::abs (decoded->getSample (0, i) - fixture.getSample (0, i)));
        }

        report.recordCheck (decoded != nullptr && decoded->getNumSamples() == fixture.getNumSamples() && difference < 0.0001f && flac.getSize() < wav.getSize(),
                            "compactar: FLAC sem perda e menor (" + juce::String (flac.getSize() / 1024) + " KB de " + juce::String (wavKb) + " KB)");
    }

    // 2: MP3 in time with the other tracks.
    {
        const auto mp3 = file ("compactar.mp3");
        const auto encoded = encodeMp3File (formats, wav, mp3);
        int click = -1;

        if (auto reader = common::openAudioReader (formats, mp3))
        {
            const auto length = (int) juce::jmin ((juce::int64) 1 << 24, reader->lengthInSamples);
            juce::AudioBuffer<float> audio ((int) reader->numChannels, juce::jmax (1, length));
            reader->read (&audio, 0, length, 0, true, true);

            // The search stops at the first loud sample within 3000 samples of the expected place;
            // click stays -1 when there is none.
            for (int i = 69000; i < juce::jmin (length, 75000) && click < 0; ++i)
                if (audio.getSample (0, i) > 0.7f)
                    click = i;
        }

        // 24 samples are 0.5 ms at 48 kHz. When no click was found, the offset in the text reads
        // -72001.
        report.recordCheck (encoded && click >= 0 && std::abs (click - 72000) <= 24 && mp3.getSize() < wav.getSize() / 3,
                            "compactar: MP3 do Windows em sincronia com as outras faixas (" + juce::String (click - 72000) + " amostras)");
        report.addInformation ("mp3: atraso compensado " + juce::String (measureMp3EncoderDelay (formats, 48000.0, 2)) + " amostras; clique em " + juce::String (click) + " (original 72000)");
    }

    // 3: the detailed overview of the studio's zoom.
    {
        double duration = 0.0;
        const auto peaks = computeFilePeaks (formats, file ("voz-v1.wav"), duration, []
                                             { return false; });
        double rate = 0.0;
        const auto audio = readWhole (file ("voz-v1.wav"), rate);
        const auto exact = rate > 0.0 ? audio.getNumSamples() / rate : 0.0;
        // At 200 columns a second, a file of 0.4167 s gives 83.3, rounded up to 84, with one
        // column either way allowed. The null test comes first because peaks is dereferenced after
        // it.
        report.recordCheck (peaks != nullptr && std::abs (duration - exact) <= 0.001 && std::abs ((double) peaks->size() - std::ceil (duration * 200.0)) <= 1.0,
                            "editar: onda detalhada para o zoom (5 ms por coluna)");
    }

    // 4: listening to the input through the program.
    {
        juce::AudioBuffer<float> stereo (2, 512);

        for (int i = 0; i < 512; ++i)
        {
            stereo.setSample (0, i, 0.3f);
            stereo.setSample (1, i, -0.2f);
        }

        engine.setInputMonitor (true, 1.0f);

        for (int i = 0; i < 4; ++i)
            run.blockWithInput (stereo, 0);

        // The sample has to be kept now, since the blocks run after switching off overwrite the
        // output buffer.
        const auto heard = run.output.getSample (0, 511);
        engine.setInputMonitor (false, 1.0f);

        for (int i = 0; i < 2; ++i)
            run.blockWithInput (stereo, 0);

        // Silence is asked for in the second half of the second block after switching off, which
        // leaves a short fade-out time to finish.
        report.recordCheck (near (heard, 0.3, 0.02) && run.output.getMagnitude (0, 256, 256) < 0.001f,
                            "estudio: ouvir o microfone pelo programa liga e desliga");
    }

    // 5: tap tempo.
    report.recordCheck (common::exactlyEqual (tapTempoBpm ({ 0, 500, 1000, 1500 }), 120.0) && common::exactlyEqual (tapTempoBpm ({ 0, 500 }), 0.0) && common::exactlyEqual (tapTempoBpm ({ 0, 600, 1210, 1800, 2405 }), 100.0),
                        "estudio: Tap calcula o BPM pelas batidas");

    // 6: upper-case text fields.
    {
        juce::TextEditor unlimited, limited;
        // A limit of 0 means no limit. The other field must cut "coração" to five characters,
        // "CORAÇ", which counts letters and not UTF-8 bytes, as Ç takes two of them.
        installUpperCaseFilter (unlimited, 0);
        installUpperCaseFilter (limited, 5);
        // Inserting at the caret passes through the editor's input filter, as typed text does.
        unlimited.insertTextAtCaret (juce::String::fromUTF8 (u8"noite de são joão"));
        limited.insertTextAtCaret (juce::String::fromUTF8 (u8"coração"));
        report.recordCheck (unlimited.getText() == juce::String::fromUTF8 (u8"NOITE DE SÃO JOÃO") && limited.getText() == juce::String::fromUTF8 (u8"CORAÇ"),
                            "campos de texto em MAIUSCULAS (com acento e limite de tamanho)");
    }

    // 7: mono inputs and stereo pairs.
    {
        // Three inputs give three mono choices followed by one pair from the first two; the third
        // input has no partner, so there are four choices in all.
        const auto choices = buildInputChoices ({ "In 1", "In 2", "In 3" });
        report.recordCheck (choices.size() == 4 && choices[3].firstChannel == 0 && choices[3].numChannels == 2 && choices[2].numChannels == 1,
                            "estudio: entradas mono e pares estereo");
    }

    // 8: outside the studio a song without audio does not play.
    engine.setStudioMode (false);
    engine.setRecordInputChannel (0);
    engine.pause();
    // Unloading leaves the engine without audio, the state in which studio mode did keep playing;
    // with that mode off, play must have no effect.
    engine.unloadSong();
    engine.play();
    report.recordCheck (! engine.isPlaying(), "fora do estudio: musica sem audio nao toca");

    // Leaves the engine with the click on, outputs 0 and 2 and no song, whatever the checks above
    // had set.
    engine.setClickEnabled (true);
    engine.setOutputs (0, 2);
    engine.unloadSong();

    // 9, 10: the web catalogue's items and prices.
    {
        // The three items cover a complete entry, one with null fields and one without an id.
        const auto root = common::parseJson (R"({"items":[)"
                                             R"({"id":"a1","title":"Cancao","artist":"Banda","key":"E","bpm":120,"producer":"ZELM","priceCents":4990,"contact":"https://exemplo.invalid/contato"},)"
                                             R"({"id":"b2","title":"Outra","artist":"Banda","key":"G","bpm":null,"producer":"ZELM","priceCents":null,"contact":null},)"
                                             R"({"title":"sem id"}]})");
        const auto items = parseCatalogItems (root);
        // The entry without an id must be dropped, hence two items. A null tempo becomes 0 and a
        // null contact an empty text, while a null price becomes negative, so it cannot be
        // confused with a price of zero.
        const auto ok = items.size() == 2 && items[0].id == "a1" && items[0].bpm == 120 && items[0].priceCents == 4990 && items[0].contact.isNotEmpty() && items[1].bpm == 0 && items[1].priceCents < 0 && items[1].contact.isEmpty();
        report.recordCheck (ok, "catalogo (vitrine): le os VS do site com preco e contato do produtor");
        // 4990 cents are written with a decimal comma as "R$ 49,90"; a negative value gives the
        // text that refers to the producer instead of an amount.
        report.recordCheck (formatCatalogPrice (4990) == "R$ 49,90" && formatCatalogPrice (-1) == "Consulte o produtor",
                            "catalogo: preco em reais");
    }
}

} // namespace tra
