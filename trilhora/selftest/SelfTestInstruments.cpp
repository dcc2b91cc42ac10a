// The self-test's last groups: the studio's lone click and the drum plug-in identity rules, drum
// and keyboard parts in MIDI files and in the note editor, the song's MIDI part and instrument,
// and, where the plug-ins are present, Groovana and another maker's instrument hosted in the
// engine's drum slot. The plug-in groups render their blocks back to back, without sleeping.
#include "trilhora/selftest/SelfTestRun.h"

#include "common/input/AudioReaders.h"
#include "common/util/ExactlyEqual.h"
#include "trilhora/audio/DrumEvents.h"
#include "trilhora/audio/MidiPartFile.h"
#include "trilhora/audio/TakeFiles.h"
#include "trilhora/selftest/SelfTestFolder.h"
#include "trilhora/selftest/ToneWav.h"
#include "trilhora/studio/midi/DrumEditor.h"

#include <cmath>

namespace tra
{

namespace
{
using Events = std::vector<drums::Event>;

drums::Event event (const juce::MidiMessage& message, double beat)
{
    return drums::makeEvent (message, beat);
}

/** A note-on and its note-off, as a part lists them. */
void addNote (Events& events, int channel, int note, int velocity, double beat, double length)
{
    events.push_back (event (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), beat));
    events.push_back (event (juce::MidiMessage::noteOff (channel, note), beat + length));
}

/** The save callback fixture: keeps the events it is handed and counts its calls. */
struct SavedEvents
{
    Events events;
    int calls = 0;

    std::function<void (const Events&, const juce::String&)> callback()
    {
        return [this] (const Events& saved, const juce::String&)
        {
            events = saved;
            ++calls;
        };
    }
};

/** A live note as a MIDI controller sends it: stamped with the current time. */
void queueLiveNote (GroovanaHost& host, int channel, int note, int velocity)
{
    auto message = juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    host.getCollector().addMessageToQueue (message);
}

void blocks (SelfTestRun& run, int count, int sleepMs = 0)
{
    for (int i = 0; i < count; ++i)
        run.block (sleepMs);
}

/** A path from the environment; a relative one is taken from the working directory. */
juce::File fileFromVariable (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool namesExistingItem (const juce::String& path)
{
    return path.isNotEmpty() && fileFromVariable (path).exists();
}

/** The run's own drum kit for the hosted drum machine: a folder laid out as a Groovana kit
        (one folder per piece) with a short tone for the kick and one for the snare, handed to the
        plug-in as its state, each pad with its sample. The pads decode their samples on the
        drum machine's kit thread; false when a tone could not be written. */
bool giveDrumKit (GroovanaHost& host, const juce::File& runFolder)
{
    auto* plugin = host.getPlugin();

    if (plugin == nullptr)
        return false;

    const auto kitFolder = runFolder.getChildFile ("Audios").getChildFile ("Kit do teste");
    juce::DynamicObject::Ptr pads (new juce::DynamicObject());

    // Piece, its folder in a kit, the tone.
    struct Piece
    {
        const char* id;
        const char* folder;
        double hz;
    };

    for (const auto& piece : { Piece { "bumbo", "Bumbo", 60.0 }, Piece { "caixa", "Caixa", 180.0 } })
    {
        const auto folder = kitFolder.getChildFile (piece.folder);
        const auto sample = folder.getChildFile (juce::String (piece.folder) + ".wav");

        if (! folder.createDirectory() || ! writeToneWav (sample, 0.4, piece.hz, false))
            return false;

        juce::DynamicObject::Ptr pad (new juce::DynamicObject());
        pad->setProperty ("customSample", sample.getFullPathName());
        pad->setProperty ("sampleFolder", folder.getFullPathName());
        pads->setProperty (piece.id, juce::var (pad.get()));
    }

    juce::DynamicObject::Ptr document (new juce::DynamicObject());
    document->setProperty ("app", "Groovana");
    document->setProperty ("version", 2);
    document->setProperty ("kit", kitFolder.getFileName());
    document->setProperty ("section", "bateria");
    document->setProperty ("pads", juce::var (pads.get()));
    const auto text = juce::JSON::toString (juce::var (document.get()));

    // A VST3 host keeps the plug-in's own state as its component state.
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (xml == nullptr)
        return false;

    auto* component = xml->getChildByName ("IComponent");

    if (component == nullptr)
        component = xml->createNewChildElement ("IComponent");

    component->deleteAllTextElements();
    component->addTextElement (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()).toBase64Encoding());
    juce::MemoryBlock newState;
    juce::AudioProcessor::copyXmlToBinary (*xml, newState);
    plugin->setStateInformation (newState.getData(), (int) newState.getSize());
    return true;
}

/** Waits, at most for waitMs with the message loop running (the plug-in posts its loaded
        samples to it), until a kick rendered offline sounds. The peak of the last probe. */
float waitForDrumSound (GroovanaHost& host, const juce::File& probeFile, int waitMs)
{
    Events kick;
    addNote (kick, 10, 36, 110, 0.0, 0.1);
    const auto until = juce::Time::getMillisecondCounterHiRes() + waitMs;
    auto peak = 0.0f;

    for (;;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        peak = host.renderToWav (kick, GroovanaHost::Transport(), 0.25, probeFile, nullptr);

        if (peak >= 1.0e-5f || juce::Time::getMillisecondCounterHiRes() >= until)
            break;
    }

    probeFile.deleteFile();
    return peak;
}

int noteOnCount (const Events& events, int note, bool only)
{
    int count = 0;

    for (const auto& e : events)
        if (e.isNoteOn() && ((e.data[1] == note) == only))
            ++count;

    return count;
}
} // namespace

//==============================================================================
void runStudioClickChecks (SelfTestRun& run)
{
    auto& engine = run.engine;
    auto& report = run.report;

    // 1: the click alone while the song stands still, off as soon as it plays.
    {
        engine.pause();
        engine.setStudioMode (true);
        engine.setClickEnabled (true);
        engine.setClickGain (0.8f);
        engine.setClickAlone (true);
        float peak = 0.0f;

        for (int i = 0; i < 100; ++i)
        {
            run.block (0);
            peak = juce::jmax (peak, run.output.getMagnitude (0, 0, run.output.getNumSamples()));
        }

        const auto aloneWhileStopped = engine.isClickAlone() && ! engine.isPlaying();
        engine.seek (0.0);
        engine.play();
        const auto aloneAfterPlay = engine.isClickAlone();
        engine.pause();
        engine.setClickAlone (false);
        engine.setStudioMode (false);
        report.recordCheck (aloneWhileStopped && peak > 0.2f && ! aloneAfterPlay,
                            "estudio: ouve so o click com a musica parada (pico " + decimals (peak, 2) + ") e para ao dar play");
    }

    // 2: only the maker's own drum machine passes.
    {
        juce::PluginDescription other;
        other.name = "Groovana";
        other.manufacturerName = "Outra Empresa";
        other.pluginFormatName = "VST3";
        auto own = other;
        own.manufacturerName = "ZELM";
        report.recordCheck (GroovanaHost::isDrumPlugin (own) && ! GroovanaHost::isDrumPlugin (other), "groovana: so aceita o plugin da ZELM");
    }

    // 3: an audio file offered as the plug-in is refused with a reason.
    {
        run.identityHost = std::make_unique<GroovanaHost>();
        juce::String error;
        const auto loaded = run.identityHost->load (run.folder.getChildFile ("Kick.wav").getFullPathName(), 48000.0, 512, error, false);
        report.recordCheck (! loaded && error.isNotEmpty(), "groovana: arquivo que nao e o Groovana e recusado");
    }

    // 4: 2.5 s at 120 bpm with the song starting at 0.5 s is beat 4, the first of bar 2.
    {
        GroovanaHost::Transport transport;
        transport.playing = true;
        transport.bpm = 120.0;
        transport.beatsPerBar = 4;
        transport.beatUnit = 4;
        transport.timeSeconds = 2.5;
        transport.offsetSeconds = 0.5;
        const auto position = run.identityHost->makePositionInfo (transport);
        const auto bpm = position.getBpm();
        const auto ppq = position.getPpqPosition();
        const auto barStart = position.getPpqPositionOfLastBarStart();
        const auto signature = position.getTimeSignature();
        const auto ok = position.getIsPlaying() && bpm.hasValue() && common::exactlyEqual (*bpm, 120.0) && ppq.hasValue() && std::abs (*ppq - 4.0) <= 1.0e-9 && barStart.hasValue() && common::exactlyEqual (*barStart, 4.0) && signature.hasValue() && signature->numerator == 4;
        report.recordCheck (ok, "groovana: recebe BPM, compasso e posicao da musica (2,5 s a 120 BPM com 0,5 s de inicio = tempo 4, compasso 2)");
    }
}

//==============================================================================
void runDrumMidiChecks (SelfTestRun& run)
{
    auto& report = run.report;

    // Pattern E on channel 10, the hi-hat pedal listed last (out of time order on purpose).
    Events pattern;

    for (const auto& [beat, note] : { std::pair<double, int> { 0.0, 36 }, { 1.5, 38 }, { 3.25, 42 }, { 4.0, 36 } })
        addNote (pattern, 10, note, 100, beat, 0.1);

    pattern.push_back (event (juce::MidiMessage::controllerEvent (10, 4, 90), 2.0));

    // 1: written and read back.
    const auto midiFile = run.folder.getChildFile ("bateria.mid");
    const auto written = writeMidiFile (pattern, 120.0, 4, 4, midiFile);
    const auto readBack = readMidiFile (midiFile);
    drums::sortEvents (pattern);
    {
        auto ok = written && readBack.size() == pattern.size() && drums::countNoteOns (readBack) == 4;

        for (size_t i = 0; ok && i < pattern.size(); ++i)
            ok = std::abs (readBack[i].time - pattern[i].time) <= 0.001 && readBack[i].size == pattern[i].size && readBack[i].data[1] == pattern[i].data[1];

        report.recordCheck (ok, "bateria MIDI: salva e le o .mid (notas e pedal do chimbal nos tempos certos)");
    }

    // 2: a take over beats 1 to 3 replaces the note at 1.5 only.
    {
        const Events take { event (juce::MidiMessage::noteOn (10, 49, (juce::uint8) 120), 1.0) };
        const auto merged = drums::replaceEventsInRange (readBack, take, 1.0, 3.0);
        report.recordCheck (noteOnCount (merged, 49, true) == 1 && noteOnCount (merged, 49, false) == 3,
                            "bateria MIDI: tomada por cima troca so o trecho gravado");
    }

    // 3, 4, 5: time conversion, notes and other events, quantising.
    report.recordCheck (std::abs (drums::secondsToBeats (2.5, 120.0, 0.5) - 4.0) <= 1.0e-9 && std::abs (drums::beatsToSeconds (4.0, 120.0, 0.5) - 2.5) <= 1.0e-9,
                        "bateria MIDI: segundos <-> tempos da musica");

    {
        std::vector<drums::Note> notes;
        Events others;
        drums::splitNotesAndEvents (readBack, notes, others);
        const auto ok = notes.size() == 4 && others.size() == 1 && std::abs (notes[1].length - 0.1) <= 0.001 && drums::appendNoteOns (others, notes).size() == readBack.size();
        report.recordCheck (ok, "bateria MIDI: separa notas e pedal do chimbal e junta de novo");
    }

    report.recordCheck (std::abs (drums::quantizeTime (1.13, 0.25, 1.0) - 1.25) <= 1.0e-9 && std::abs (drums::quantizeTime (1.13, 0.25, 0.5) - 1.19) <= 1.0e-9,
                        "bateria MIDI: quantizar 100% e 50%");

    // 6, 7, 8: the drum grid driven by code.
    SavedEvents saved;
    DrumEditor editor (run.engine, readBack, 120.0, 4, 0.0, 10.0, {}, saved.callback(), {}, false, {});

    editor.addNote (2.07, 38);
    editor.setGridStep (0.25);
    editor.selectAll();
    editor.quantize (1.0);
    {
        auto onGrid = editor.getNotes().size() == 5;

        for (const auto& note : editor.getNotes())
            onGrid = onGrid && std::abs (note.start * 4.0 - std::round (note.start * 4.0)) <= 1.0e-9;

        report.recordCheck (onGrid && editor.hasUnsavedChanges(), "editor da bateria: poe nota e quantiza na grade");
    }

    editor.undo();
    editor.undo();
    report.recordCheck (editor.getNotes().size() == 4, "editor da bateria: desfazer");

    editor.addNote (6.0, 49);
    editor.saveChanges();
    report.recordCheck (saved.calls == 1 && drums::countNoteOns (saved.events) == 5 && ! editor.hasUnsavedChanges(),
                        "editor da bateria: salvar entrega a bateria nova");
}

//==============================================================================
void runPianoRollChecks (SelfTestRun& run)
{
    auto& report = run.report;

    // Keyboard part K: one note of 2 beats with the sustain pedal down at its start.
    Events keyboard;
    addNote (keyboard, 1, 60, 90, 0.0, 2.0);
    keyboard.push_back (event (juce::MidiMessage::controllerEvent (1, 64, 127), 0.0));

    SavedEvents saved;
    DrumEditor roll (run.engine, keyboard, 120.0, 4, 0.0, 10.0, {}, saved.callback(), {}, true, "Kontakt");

    // 1, 2: the keyboard and the length of a recorded note.
    {
        const auto& rows = roll.rowNotes();
        report.recordCheck (roll.isPianoRoll() && rows.size() == 88 && rows.front() == 108 && rows.back() == 21 && DrumEditor::midiNoteName (60) == "C4" && DrumEditor::midiNoteName (61) == "C#4",
                            "piano roll: 88 teclas (A0 a C8) com o nome das notas");
        report.recordCheck (roll.getNotes().size() == 1 && std::abs (roll.getNotes()[0].length - 2.0) <= 1.0e-9,
                            "piano roll: le a duracao das notas gravadas");
    }

    // 3: the first note shortened to 1 beat, a note added at beat 1: at beat 1 the note-off comes
    // first, so the two never sound together, and the pedal stays.
    {
        roll.setGridStep (0.5);
        roll.setFirstNoteLength (1.0);
        roll.addNote (1.0, 60);
        roll.saveChanges();

        std::vector<drums::Note> notes;
        Events others;
        drums::splitNotesAndEvents (saved.events, notes, others);
        auto ok = notes.size() == 2 && others.size() == 1;

        for (const auto& note : notes)
            ok = ok && std::abs (note.length - (note.start < 0.5 ? 1.0 : 0.5)) <= 1.0e-9;

        int sounding = 0;

        for (const auto& e : saved.events)
        {
            if (e.isNoteOn())
                ++sounding;
            else if (e.isNoteOff())
                --sounding;

            const auto isController = e.size == 3 && (e.data[0] & 0xf0) == 0xb0;
            ok = ok && sounding <= 1 && ! (std::abs (e.time - 1.0) <= 1.0e-9 && ! e.isNoteOn() && ! isController && sounding < 0);
        }

        report.recordCheck (ok, "piano roll: duracao editada, nota nova com a grade e notas encostadas sem cortar (pedal mantido)");
    }

    // 4, 5: the track's MIDI part and its instrument go with the song.
    {
        auto song = run.testSong;
        const auto midiPath = run.folder.getChildFile ("bateria.mid").getFullPathName();
        const auto instrumentPath = juce::String ("/usr/lib/vst3/Kontakt 7.vst3");

        if (! song.tracks.empty())
            song.tracks[0].midi = midiPath;

        auto back = songFromVar (songToVar (song));
        report.recordCheck (! back.tracks.empty() && back.tracks[0].midi == midiPath, "bateria MIDI: fica salva na faixa da musica");

        if (! song.tracks.empty())
            song.tracks[0].plugin = instrumentPath;

        back = songFromVar (songToVar (song));
        report.recordCheck (! back.tracks.empty() && back.tracks[0].plugin == instrumentPath && (back.tracks.size() < 2 || back.tracks[1].plugin.isEmpty()),
                            "instrumento VST3: fica salvo na faixa da musica");
    }

    // 6, 7: what an instrument track records, and how a rendered file is told apart.
    report.recordCheck (drums::isChannelVoiceEvent (juce::MidiMessage::pitchWheel (1, 9000)) && drums::isChannelVoiceEvent (juce::MidiMessage::controllerEvent (1, 64, 127)),
                        "instrumento VST3: grava pitch bend e pedal de sustain");

    {
        Sub generated, recorded;
        generated.file = "/x/TECLADO-GERADA-v2.wav";
        recorded.file = "/x/TECLADO-v2.wav";
        report.recordCheck (isGeneratedFile (generated) && ! isGeneratedFile (recorded), "instrumento VST3: reconhece o audio gerado");
    }
}

//==============================================================================
juce::StringArray drumPluginCandidates()
{
    return { juce::SystemStats::getEnvironmentVariable ("TRILHORA_GROOVANA_VST3", {}),
             GroovanaHost::getDefaultDrumPluginPath().getFullPathName(),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                 .getChildFile ("trilhora/build-run/groovana/plugin/Groovana_artefacts/RelWithDebInfo/VST3/Groovana.vst3")
                 .getFullPathName() };
}

juce::File findSelfTestDrumPlugin()
{
    for (const auto& candidate : drumPluginCandidates())
        if (namesExistingItem (candidate))
            return fileFromVariable (candidate);

    return {};
}

void runDrumMachineChecks (SelfTestRun& run)
{
    auto& engine = run.engine;
    auto& report = run.report;
    const auto plugin = findSelfTestDrumPlugin();

    if (plugin == juce::File())
    {
        report.addInformation ("(Groovana nao encontrado neste computador: teste do plugin pulado)");
        return;
    }

    // 1: into the drum slot, the drum machine only.
    juce::String error;
    const auto loaded = engine.loadDrumHost (plugin, error, false);
    report.recordCheck (loaded, "groovana: abre o plugin dentro do TRILHORA (" + plugin.getFullPathName() + ") " + error);

    auto* host = engine.getDrumHost();

    if (! loaded || host == nullptr)
        return;

    // 2, 3: what was loaded.
    report.recordCheck (host->getPluginName() == "Groovana" && host->getPlugin() != nullptr && host->getPlugin()->getTotalNumOutputChannels() > 1,
                        "groovana: saida estereo");
    report.recordCheck (host->isDrumMachine() && juce::File (host->getPluginPath()) == plugin,
                        "groovana: reconhecido como o Groovana (nao como outro instrumento)");

    // The drum machine plays a kit of the run's own, whatever the computer's audio folder holds.
    if (run.giveDrumKit && giveDrumKit (*host, run.folder))
        waitForDrumSound (*host, run.folder.getChildFile ("bateria-sondagem.wav"), 5000);

    const auto unmuteAll = [&run]
    {
        for (auto& track : run.testSong.tracks)
            track.mute = false;

        run.engine.updateMix (run.testSong);
    };

    // 4: a note from a controller.
    queueLiveNote (*host, 10, 36, 110);
    unmuteAll();
    engine.seek (0.0);
    engine.play();
    blocks (run, 20);
    engine.pause();
    report.recordCheck (host->getMidiNotesReceived() > 0,
                        "groovana: recebe as notas do controlador MIDI (" + juce::String (host->getMidiNotesReceived()) + ")");

    // 5: its state can be stored.
    report.recordCheck (host->getPluginStateText().isNotEmpty(), "groovana: guarda o estado (kit e ajustes)");

    // 6: a note played while the song runs from 0.5 s is recorded once, at its song time.
    {
        unmuteAll();
        engine.loadSong (run.testSong);
        engine.setCountInBars (0);
        engine.seek (0.5);
        host->startMidiRecording (0);
        engine.play();
        blocks (run, 1);
        const auto played = engine.getPosition();
        blocks (run, run.liveNoteDelayBlocks); // none, unless a test delays the note on purpose
        queueLiveNote (*host, 10, 38, 100);
        blocks (run, 4);
        engine.pause();
        host->stopMidiRecording();
        Events captured;
        host->takeRecordedEvents (captured);

        report.addInformation ("(musica: " + decimals (engine.getLength(), 3) + " s, chegou ao fim: " + (engine.takeReachedEnd() ? "1" : "0") + ", eventos: " + juce::String ((int) captured.size()) + ", notas recebidas: " + juce::String (host->getMidiNotesReceived()) + ")");
        // The engine takes a live note at the latest in the block after it arrived.
        const auto block = run.output.getNumSamples() / engine.getSampleRate();
        const auto ok = captured.size() == 1 && captured[0].data[1] == 38 && captured[0].time >= played - block && captured[0].time <= played + block;
        report.recordCheck (ok, "groovana: grava a nota tocada com a musica andando (caixa em " + (captured.empty() ? juce::String ("-") : decimals (captured[0].time, 3)) + " s)");
    }

    // Pattern Y: note 36 at beat 1 (0.5 s at 120 bpm), 0.1 beat long.
    Events beatOne;
    addNote (beatOne, 10, 36, 100, 1.0, 0.1);

    // 7: the pattern's note sounds between 0.4267 s (40 blocks) and 0.64 s (60 blocks).
    {
        const auto before = host->getPatternNotesSent();
        host->setPattern (std::make_shared<const Events> (beatOne));
        engine.seek (0.0);
        engine.play();
        blocks (run, 40);
        const auto early = host->getPatternNotesSent();
        blocks (run, 20);
        engine.pause();
        const auto after = host->getPatternNotesSent();
        report.recordCheck (early == before && after == before + 1, "groovana: toca a bateria gravada no tempo certo");
        host->setPattern (nullptr);
    }

    // 8: offline render into a WAV file.
    std::unique_ptr<juce::AudioFormatReader> reader;
    {
        GroovanaHost::Transport transport;
        transport.bpm = 120.0;
        transport.beatsPerBar = 4;
        transport.beatUnit = 4;
        int progressCalls = 0;
        const auto renderFile = run.folder.getChildFile ("bateria-gerada.wav");
        const auto peak = host->renderToWav (beatOne, transport, 1.5, renderFile, [&progressCalls] (double)
                                             {
                                                 ++progressCalls;
                                                 return true; });
        reader = common::openAudioReader (engine.getFormatManager(), renderFile);
        const auto ok = peak >= 1.0e-5f && reader != nullptr && reader->numChannels == 2 && reader->sampleRate > 0.0 && std::abs ((double) reader->lengthInSamples / reader->sampleRate - 1.5) <= 0.02 && progressCalls >= 1;
        report.recordCheck (ok, "groovana: gera o audio da bateria num WAV (pico " + decimals (peak, 3) + ")");

        if (peak >= 0.0f && peak < 1.0e-5f)
            report.addInformation ("(o Groovana nao tocou som ao gerar o audio: nenhum kit carregado nele)");
    }

    // 9: live again right after the render.
    {
        const auto before = host->getMidiNotesReceived();
        queueLiveNote (*host, 10, 36, 100);
        blocks (run, 4);
        report.recordCheck (host->getMidiNotesReceived() > before, "groovana: depois de gerar o audio volta a tocar ao vivo");
    }

    // 10: out of the slot.
    reader.reset();
    engine.unloadDrumHost();
    report.recordCheck (! engine.hasDrumHost(), "groovana: fecha sem travar");
}

//==============================================================================
void runInstrumentChecks (SelfTestRun& run)
{
    auto& engine = run.engine;
    auto& report = run.report;
    const auto path = juce::SystemStats::getEnvironmentVariable ("TRILHORA_TEST_INSTRUMENT", {});

    if (path.isEmpty())
        return;

    const auto instrument = fileFromVariable (path);

    // 1: where only the drum machine is admitted, the instrument is refused for being another
    // plug-in; any other failure (a missing file, a module that crashes) proves nothing here.
    {
        juce::String error;
        const auto loaded = engine.loadDrumHost (instrument, error, false);
        const auto refusal = juce::String::fromUTF8 (u8"Este plugin não é o Groovana. O TRILHORA só abre o Groovana.");
        report.recordCheck (! loaded && error == refusal, "instrumento VST3: sem escolher, so o Groovana abre (" + error + ")");

        if (loaded)
            engine.unloadDrumHost();
    }

    // 2: admitted as an instrument.
    juce::String error;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto loaded = engine.loadDrumHost (instrument, error, true);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    report.recordCheck (loaded, "instrumento VST3: abre " + instrument.getFileName() + " (" + decimals (seconds, 1) + " s) " + error);

    auto* host = engine.getDrumHost();

    if (! loaded || host == nullptr || host->getPlugin() == nullptr)
        return;

    // 3: an instrument, and not the drum machine.
    report.recordCheck (! host->isDrumMachine() && host->getPlugin()->getPluginDescription().isInstrument,
                        "instrumento VST3: " + host->getPluginName() + " e um instrumento (nao o Groovana)");

    // 4: a key from a MIDI keyboard.
    queueLiveNote (*host, 1, 60, 100);
    engine.seek (0.0);
    engine.play();
    blocks (run, 20);
    engine.pause();
    blocks (run, 4);
    report.recordCheck (host->getMidiNotesReceived() > 0, "instrumento VST3: recebe o teclado MIDI");

    // 5: chord part Z rendered to a file in a private folder of its own.
    Events chord;

    const int chordNotes[] = { 60, 64, 67 };

    for (int i = 0; i < 3; ++i)
        addNote (chord, 1, chordNotes[i], 100, (double) i, 0.9);

    drums::sortEvents (chord);
    const auto renderFolder = createPrivateTempFolder ("trilhora-instrumento");
    const auto renderFile = renderFolder.getChildFile ("trilhora-instrumento-teste.wav");
    const auto peak = renderFolder.isDirectory() ? host->renderToWav (chord, {}, 3.0, renderFile, nullptr) : -1.0f;
    report.recordCheck (peak >= 0.0f && renderFile.existsAsFile(), "instrumento VST3: gera o audio num WAV (pico " + decimals (peak, 3) + ")");

    if (peak >= 0.0f && peak < 1.0e-5f)
        report.addInformation ("(o instrumento nao tocou som: nenhum som/biblioteca carregado nele)");

    // 6: its settings, as a host stores them.
    {
        juce::MemoryBlock state;
        host->getPlugin()->getStateInformation (state);
        report.recordCheck (state.getSize() > 0, "instrumento VST3: devolve os ajustes para guardar (" + juce::String ((juce::int64) state.getSize()) + " bytes)");
    }

    // 7: the render goes, then the instrument.
    removeSelfTestFolder (renderFolder);
    engine.unloadDrumHost();
    report.recordCheck (! engine.hasDrumHost(), "instrumento VST3: fecha sem travar");
}

} // namespace tra
