// What the editor costs on the message thread: one knob change of the pad editor when the pad's
// sample folder holds 2,000 files (the state text is rebuilt and the pad selected again, which
// lists the folder), and one rebuild of the loop panel over a library of 20 categories of 50
// loops (every loop edit rebuilds it, and the rebuild reads the library from disk).
#include "common/util/AudioWriter.h"
#include "groovana/editor/LoopPanel.h"
#include "groovana/editor/MainComponent.h"
#include "groovana/engine/AudioFolder.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/rhythm/RhythmFile.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

using namespace groovana;

namespace
{
/** A home folder of its own, so the configuration and the audio folder are the benchmark's. */
struct ScratchHome
{
    ScratchHome()
    {
        setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", root.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_DOCUMENTS_DIR");
    }
    ~ScratchHome() { root.deleteRecursively(); }

    juce::File audio() const { return root.getChildFile ("Documents/Groovana/Audios"); }

    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("groovana-editor-bench-" + juce::Uuid().toString()) };
};

/** A minimal mono WAV file (the lists only look at names; the kit decodes the first one). */
void writeTinyWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    file.getParentDirectory().createDirectory();
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    writer->writeFromAudioSampleBuffer (buffer, 0, 64);
}

void knobChangeWith2000FilesInThePadFolder (benchmark::State& state)
{
    ScratchHome home;
    const auto snare = home.audio().getChildFile ("Acustico/Caixa");
    for (int i = 0; i < 2000; ++i)
        writeTinyWav (snare.getChildFile ("caixa " + juce::String (i) + ".wav"));

    GroovanaProcessor processor;
    while (processor.getSession().isLoading() || processor.getSession().isKitThreadBusy())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    MainComponent editor (processor);
    editor.stopTimer();
    const int caixa = pieceIndexForId ("caixa");
    editor.selectPad (caixa);
    auto& knob = editor.getPadEditor().getKnob (PadEditor::panKnob);

    double pan = 0.0;
    for (auto _ : state)
    {
        pan = pan > 0.5 ? -0.5 : pan + 0.01;
        knob.setValue (pan, juce::sendNotificationSync); // channel, state text
        editor.refreshFromSession();                     // what the Session's change message runs
    }
    state.counters["files"] = (double) editor.getSampleFiles().size();
}
BENCHMARK (knobChangeWith2000FilesInThePadFolder)->Unit (benchmark::kMillisecond);

void loopPanelRebuildOver20CategoriesOf50Loops (benchmark::State& state)
{
    ScratchHome home;
    const auto loops = home.audio().getChildFile ("Loops");
    for (int c = 0; c < 20; ++c)
        for (int i = 0; i < 50; ++i)
        {
            Rhythm r;
            r.name = "Loop " + juce::String (i);
            r.category = "Estilo " + juce::String (c);
            r.padroes[0].notas = { { 0.0, 0, 100 }, { 1.0, 1, 100 } };
            writeRhythmFile (r, loops.getChildFile (r.category).getChildFile (r.name + ".ritmo"));
        }

    GroovanaProcessor processor;
    processor.getLoopSession().loadLoop ("Estilo 3/Loop 7.ritmo");
    LoopPanel panel (processor);
    panel.setSize (1240, 640);
    panel.stopTimer();

    for (auto _ : state)
        panel.rebuild();
    state.counters["loops"] = 1000;
}
BENCHMARK (loopPanelRebuildOver20CategoriesOf50Loops)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
