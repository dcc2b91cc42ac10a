// The processor itself, in this process: host values, layouts, real-time safety, state, the
// last-session file of the standalone program, machine settings, the editor and the update check.
#include "PluginTestSupport.h"
#include "groovana/drum-engine/AllocationHook.h"

#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/PresetState.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/rhythm/RhythmFile.h"

#include <gtest/gtest.h>

#include <thread>

using namespace groovana;

namespace
{
struct GroovanaPluginProcessor : public ::testing::Test
{
    GroovanaPluginProcessor()
    {
        home.writeKit();
    }

    ~GroovanaPluginProcessor() override
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    std::unique_ptr<GroovanaProcessor> make (bool standalone = false)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                 : juce::AudioProcessor::wrapperType_Undefined);
        auto p = std::make_unique<GroovanaProcessor>();
        settle (*p);
        return p;
    }

    static void settle (GroovanaProcessor& p)
    {
        ASSERT_TRUE (tra::test::pumpUntil ([&]
                                           { return ! p.getSession().isLoading() && ! p.getSession().isKitThreadBusy(); },
                                           20000));
        tra::test::pumpFor (30);
    }

    static juce::String stateText (GroovanaProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block.toString();
    }

    test::TempHome home;
};
} // namespace

TEST_F (GroovanaPluginProcessor, HostTempoPositionAndMeterReachTheEngine)
{
    auto p = make();
    p->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    test::FixedPlayHead head;
    p->setPlayHead (&head);

    struct Case
    {
        int numerator, denominator;
        double quarterNotes;
    };
    for (const auto& c : { Case { 6, 8, 3.0 }, Case { 4, 4, 4.0 }, Case { 7, 8, 3.5 }, Case { 3, 0, 12.0 } })
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator));
        head.info.setBpm (96.5);
        head.info.setPpqPosition (7.25);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { c.numerator, c.denominator });
        head.info.setIsPlaying (true);
        p->processBlock (buffer, midi);

        EXPECT_DOUBLE_EQ (p->getEngine().hostQuarterNotesPerBar.load(), c.quarterNotes);
        EXPECT_DOUBLE_EQ (p->getEngine().hostBpm.load(), 96.5);
        EXPECT_DOUBLE_EQ (p->getEngine().hostPpq.load(), 7.25);
        EXPECT_TRUE (p->getEngine().hostPlaying.load());
    }

    // A position without tempo, ppq or meter gives zeros; so does no position and no play head.
    head.info = {};
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->getEngine().hostBpm.load(), 0.0);
    EXPECT_EQ (p->getEngine().hostQuarterNotesPerBar.load(), 0.0);
    EXPECT_FALSE (p->getEngine().hostPlaying.load());

    head.info.setBpm (120.0);
    head.info.setIsPlaying (true);
    head.hasPosition = false;
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->getEngine().hostBpm.load(), 0.0);
    EXPECT_FALSE (p->getEngine().hostPlaying.load());

    p->setPlayHead (nullptr);
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->getEngine().hostPpq.load(), 0.0);
}

// A loop runs on while the host stands still or cycles, and stops when the host stops or
// jumps; a loop recording is left alone.
TEST_F (GroovanaPluginProcessor, TheLoopStopsWithTheHostsStopOrJumpOnly)
{
    Rhythm r;
    r.name = "Batida";
    r.category = "Teste";
    r.padroes[0].notas = { { 0.0, 0, 100 }, { 2.0, 1, 100 } };
    ASSERT_TRUE (writeRhythmFile (r, home.audioFolder().getChildFile ("Loops/Teste/Batida.ritmo")));

    auto p = make();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return p->getSession().getRhythmName() == "Teste/Batida.ritmo"; }));
    p->prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    test::FixedPlayHead head;
    p->setPlayHead (&head);
    head.info.setBpm (120.0); // 480 samples are 0.02 beat

    double ppq = 0.0;
    auto run = [&] (bool playing, int blocks = 3, bool looping = false)
    {
        for (int i = 0; i < blocks; ++i)
        {
            head.info.setIsPlaying (playing);
            head.info.setIsLooping (looping);
            head.info.setPpqPosition (ppq);
            p->processBlock (buffer, midi);
            ppq += playing ? 0.02 : 0.0;
        }

        return p->getEngine().playState.load();
    };

    // Pressed while the host stands still: it plays, and the host's start does not stop it.
    ASSERT_TRUE (p->getEngine().postPress (0));
    EXPECT_EQ (run (false), DrumEngine::statePlaying);
    EXPECT_EQ (run (true), DrumEngine::statePlaying);

    // The host's own cycle back to its start is no jump.
    ppq = 0.0;
    EXPECT_EQ (run (true, 3, true), DrumEngine::statePlaying);

    // A jump while playing, and a stop, end the loop.
    ppq += 2.5;
    EXPECT_EQ (run (true, 1), DrumEngine::stateStopped);
    ASSERT_TRUE (p->getEngine().postPress (0));
    EXPECT_EQ (run (true), DrumEngine::statePlaying);
    EXPECT_EQ (run (false, 1), DrumEngine::stateStopped);

    // A loop recording goes on through the host's stop.
    ASSERT_TRUE (p->getEngine().postPress (0));
    EXPECT_EQ (run (true), DrumEngine::statePlaying);
    ASSERT_TRUE (p->getEngine().postRecord (0));
    run (true);
    ASSERT_TRUE (p->getEngine().recording.load());
    run (false, 1);
    EXPECT_TRUE (p->getEngine().recording.load());
    EXPECT_NE (p->getEngine().playState.load(), DrumEngine::stateStopped);
}

TEST_F (GroovanaPluginProcessor, MonoAndStereoOutputsOnly)
{
    auto p = make();

    struct Case
    {
        juce::AudioChannelSet set;
        bool supported;
    };
    for (const auto& c : { Case { juce::AudioChannelSet::mono(), true }, Case { juce::AudioChannelSet::stereo(), true }, Case { juce::AudioChannelSet::create5point1(), false }, Case { juce::AudioChannelSet::quadraphonic(), false }, Case { juce::AudioChannelSet::disabled(), false } })
    {
        SCOPED_TRACE (c.set.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.set);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.supported);
    }

    juce::AudioProcessor::BusesLayout none;
    EXPECT_FALSE (p->checkBusesLayoutSupported (none)) << "no output bus at all";

    // Mono: the kick comes out on the one channel.
    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p->setBusesLayout (mono));
    p->prepareToPlay (44100.0, 128);
    juce::AudioBuffer<float> buffer (1, 128);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, pieceTable[0].defaultNote, (juce::uint8) 127), 0);
    p->processBlock (buffer, midi);
    EXPECT_GT (test::peakOf (buffer), 0.001f);
}

TEST_F (GroovanaPluginProcessor, RatesAndBlockSizesStayFiniteAndAllocateNothing)
{
    auto p = make();
    ASSERT_NE (p->getSession().getCurrentKit(), nullptr);

    test::FixedPlayHead head;
    head.info.setBpm (128.0);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    head.info.setIsPlaying (true);
    p->setPlayHead (&head);

    constexpr int prepared = 1024;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        p->prepareToPlay (rate, prepared);

        juce::AudioBuffer<float> buffer (2, 4 * prepared);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        double ppq = 0.0;
        int blockIndex = 0;
        long allocations = 0, frees = 0;
        bool allFinite = true;
        float loudest = 0.0f;

        for (const int size : { 32, 33, 64, 100, 128, 256, 333, 512, 1000, 1024, 3 * prepared + 17, 32 })
        {
            for (int repeat = 0; repeat < 6; ++repeat, ++blockIndex)
            {
                buffer.setSize (2, size, false, false, true);
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, pieceTable[(size_t) (blockIndex % numKitPieces)].defaultNote, (juce::uint8) (40 + blockIndex % 80)), size / 3);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 4, blockIndex % 128), size / 2);
                head.info.setPpqPosition (ppq);
                {
                    test::ScopedAllocationCounter counter;
                    p->processBlock (buffer, midi);
                    allocations += counter.counts().allocations;
                    frees += counter.counts().frees;
                }
                ppq += size * 128.0 / 60.0 / rate;

                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < size; ++i)
                        allFinite = allFinite && test::isFiniteAndNormal (buffer.getSample (c, i));

                loudest = juce::jmax (loudest, test::peakOf (buffer));
            }
        }

        EXPECT_TRUE (allFinite) << "no NaN, Inf or denormal";
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (frees, 0);
        EXPECT_GT (loudest, 0.001f) << "the notes sounded";
    }

    p->setPlayHead (nullptr);
}

TEST_F (GroovanaPluginProcessor, StateIsThePresetJsonAndBadStatesChangeNothing)
{
    auto p = make();
    const auto initial = stateText (*p);
    PresetState parsed;
    ASSERT_TRUE (presetFromJson (initial, parsed)) << initial;
    EXPECT_EQ (parsed.kit, "Acustico");

    // Zero bytes, a null pointer, foreign bytes, a JSON array, 70,000 nested arrays (a host
    // project with them crashed the host in the recursive parser): nothing changes.
    const juce::String foreign ("VST3 chunk of some other plug-in");
    const juce::String array ("[1, 2, 3]");
    const auto deep = "{\"kit\":" + juce::String::repeatedString ("[", 70000);
    p->setStateInformation (nullptr, 0);
    p->setStateInformation (initial.toRawUTF8(), 0);
    p->setStateInformation (foreign.toRawUTF8(), (int) foreign.getNumBytesAsUTF8());
    p->setStateInformation (array.toRawUTF8(), (int) array.getNumBytesAsUTF8());
    p->setStateInformation (deep.toRawUTF8(), (int) deep.getNumBytesAsUTF8());
    const auto quote = tra::test::quoteSwallowingJson ("{\"kit\":");
    p->setStateInformation (quote.toRawUTF8(), (int) quote.getNumBytesAsUTF8());
    tra::test::pumpFor (50);
    EXPECT_EQ (stateText (*p), initial);

    // A preset from the message thread applies at once, without a terminating zero in the block.
    parsed.presetName = juce::String::fromUTF8 (u8"Forró pé de serra");
    parsed.masterDb = -4.5f;
    const auto text = presetToJson (parsed);
    p->setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    EXPECT_EQ (p->getSession().getPresetName(), parsed.presetName);
    settle (*p);
    EXPECT_EQ (stateText (*p), text);

    juce::MemoryBlock block;
    p->getStateInformation (block);
    EXPECT_EQ (block.getSize(), text.getNumBytesAsUTF8());

    // From another thread it is applied later, on the message thread.
    parsed.presetName = "Outro";
    const auto other = presetToJson (parsed);
    std::thread ([&]
                 { p->setStateInformation (other.toRawUTF8(), (int) other.getNumBytesAsUTF8()); })
        .join();
    EXPECT_NE (p->getSession().getPresetName(), "Outro");
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return p->getSession().getPresetName() == "Outro"; }));

    // A state posted just before the processor goes away is dropped safely.
    std::thread ([&]
                 { p->setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()); })
        .join();
    p.reset();
    tra::test::pumpFor (50);
}

// A host that builds the plug-in on a thread of its own, while the message thread delivers the
// kit thread's results (a VST3 host on Linux, where that thread is the plug-in's own): the
// building waits for the message thread, which once delivered a kit into a session still being
// filled and corrupted the heap (an abort in the self-test's drum machine group).
TEST_F (GroovanaPluginProcessor, BuiltOnAHostThreadOnlyWhileTheMessageThreadIsHeld)
{
    std::unique_ptr<GroovanaProcessor> built;
    std::atomic<bool> done { false };
    std::thread host ([&]
                      {
                          built = std::make_unique<GroovanaProcessor>();
                          done = true; });

    // This is the message thread, and it is busy: nothing may be built meanwhile.
    for (int waited = 0; waited < 3000 && ! done; waited += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_FALSE (done) << "built while the message thread ran something else";
    const auto finished = tra::test::pumpUntil ([&]
                                                { return done.load(); },
                                                20000);
    host.join();
    ASSERT_TRUE (finished);
    settle (*built);
    EXPECT_EQ (built->getSession().getCurrentSelection().kitName, "Acustico");
}

TEST_F (GroovanaPluginProcessor, OnlyTheStandaloneProgramWritesTheLastSession)
{
    const auto lastSession = home.groovanaConfig().getChildFile ("configuracao.json");

    {
        auto plugin = make (false);
        plugin->getSession().setPresetName ("Plug-in");
        for (int i = 0; i < 10; ++i)
            plugin->timerCallback();
        EXPECT_EQ (plugin->getSaveCountdown(), -1);
    }
    EXPECT_FALSE (lastSession.exists()) << "the plug-in never writes it";

    auto standalone = make (true);
    standalone->stopTimer();
    lastSession.deleteFile();

    // A burst of changes: written once, five ticks after the last.
    standalone->getSession().setPresetName ("Um");
    standalone->timerCallback();
    standalone->timerCallback();
    standalone->getSession().setPresetName ("Dois");
    for (int i = 0; i < 4; ++i)
        standalone->timerCallback();
    EXPECT_FALSE (lastSession.exists());
    standalone->timerCallback();
    ASSERT_TRUE (lastSession.existsAsFile());

    PresetState written;
    ASSERT_TRUE (readPresetFile (lastSession, written));
    EXPECT_EQ (written.presetName, "Dois");

    // The next standalone processor starts from it; closing writes it again.
    standalone->getSession().setPresetName ("Fechando");
    standalone.reset();
    ASSERT_TRUE (readPresetFile (lastSession, written));
    EXPECT_EQ (written.presetName, "Fechando");

    auto again = make (true);
    EXPECT_EQ (again->getSession().getPresetName(), "Fechando");
}

TEST_F (GroovanaPluginProcessor, ADamagedLastSessionIsKeptAsideBeforeItIsWrittenOver)
{
    // The user's set-up, then the same file cut short as a crash in the middle of a write leaves it.
    const auto lastSession = home.groovanaConfig().getChildFile ("configuracao.json");
    PresetState setUp;
    setUp.pads[0].volumeDb = -7.5f;
    setUp.pads[0].pitch = 3.0f;
    setUp.pads[1].decay = 0.25f;
    ASSERT_TRUE (writePresetFile (setUp, lastSession));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (lastSession.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 3000u);
    bytes.setSize (3000);
    ASSERT_TRUE (lastSession.replaceWithData (bytes.getData(), bytes.getSize()));
    auto asideCopies = [&]
    { return lastSession.getParentDirectory().findChildFiles (juce::File::findFiles, false, "configuracao.json.corrupt-*"); };

    // The plug-in never reads nor writes it: nothing to keep, nothing said.
    {
        auto plugin = make (false);
        EXPECT_FALSE (plugin->foundDamagedLastSession());
    }
    EXPECT_TRUE (asideCopies().isEmpty());

    // The standalone program starts from the defaults and keeps the damaged bytes aside.
    auto standalone = make (true);
    EXPECT_TRUE (standalone->foundDamagedLastSession());
    const auto kept = standalone->getKeptAsideLastSession();
    ASSERT_EQ (asideCopies(), juce::Array<juce::File> { kept });
    juce::MemoryBlock keptBytes;
    ASSERT_TRUE (kept.loadFileAsData (keptBytes));
    EXPECT_EQ (keptBytes, bytes);
    EXPECT_EQ (standalone->getSession().snapshotState().pads[0].volumeDb, 0.0f) << "the defaults";

    // Its saves replace the damaged file, never the copy; the next start finds a good session.
    standalone.reset();
    PresetState written;
    EXPECT_TRUE (readPresetFile (lastSession, written));
    keptBytes.reset(); // loadFileAsData appends
    ASSERT_TRUE (kept.loadFileAsData (keptBytes));
    EXPECT_EQ (keptBytes, bytes);
    EXPECT_FALSE (make (true)->foundDamagedLastSession());
    EXPECT_EQ (asideCopies().size(), 1);

    // An empty file holds nothing to keep.
    ASSERT_TRUE (lastSession.replaceWithText ({}));
    EXPECT_FALSE (make (true)->foundDamagedLastSession());
    EXPECT_EQ (asideCopies().size(), 1);
}

TEST_F (GroovanaPluginProcessor, MachineSettingsGoToTheEngineAndBack)
{
    const auto presets = home.home().getChildFile ("MeusPresets");

    MachineSettings settings;
    settings.audiosFolder = home.audioFolder().getFullPathName();
    settings.presetsFolder = presets.getFullPathName();
    settings.hiHatPedal.source = HiHatPedalSettings::sourceNote;
    settings.hiHatPedal.number = 44;
    settings.hiHatPedal.threshold = 90;
    settings.hiHatPedal.pisadaRapidaMs = 300;
    settings.loopButtonNotes[0] = 60;
    settings.loopButtonCcs[15] = 21;
    settings.seguirTempoDoHost = false;
    ASSERT_TRUE (writeMachineSettings (settings));

    auto p = make();
    EXPECT_EQ (p->getEngine().pedalSource.load(), HiHatPedalSettings::sourceNote);
    EXPECT_EQ (p->getEngine().pedalNumber.load(), 44);
    EXPECT_EQ (p->getEngine().loopButtonNotes[0].load(), 60);
    EXPECT_EQ (p->getEngine().loopButtonCcs[15].load(), 21);
    EXPECT_FALSE (p->getEngine().followHostTempo.load());
    EXPECT_EQ (presetsFolder(), presets);

    p->getEngine().pedalThreshold.store (70);
    p->getEngine().loopButtonNotes[3].store (62);
    p->saveMachineSettings();

    const auto back = readMachineSettings();
    EXPECT_EQ (back.audiosFolder, settings.audiosFolder);
    EXPECT_EQ (back.presetsFolder, settings.presetsFolder);
    EXPECT_EQ (back.hiHatPedal.threshold, 70);
    EXPECT_EQ (back.hiHatPedal.number, 44);
    EXPECT_EQ (back.hiHatPedal.pisadaRapidaMs, 300);
    EXPECT_EQ (back.loopButtonNotes[3], 62);
    EXPECT_FALSE (back.seguirTempoDoHost);

    // A relative folder in the file is not taken over.
    settings.presetsFolder = "relativo/presets";
    p->applyMachineSettings (settings);
    EXPECT_EQ (presetsFolder(), presets);
    setPresetsFolderOverride ({});
    setConfiguredAudioFolder ({});
}

TEST_F (GroovanaPluginProcessor, PreparesTheAudioFolderAndStartsOneUpdateCheck)
{
    const int checks = WebService::getNumChecksStarted();
    auto first = make();
    EXPECT_TRUE (home.audioFolder().getChildFile ("LEIA-ME.txt").existsAsFile());
    EXPECT_EQ (WebService::getNumChecksStarted(), checks + 1);

    auto second = make();
    EXPECT_EQ (WebService::getNumChecksStarted(), checks + 1) << "an earlier processor is still alive";
    EXPECT_EQ (GroovanaProcessor::getNumLiveProcessors(), 2);

    first.reset();
    second.reset();
    auto third = make();
    EXPECT_EQ (WebService::getNumChecksStarted(), checks + 2);
}

TEST_F (GroovanaPluginProcessor, EditorOpens)
{
    auto p = make();
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    juce::File file = tra::test::artifactFolder().getChildFile ("groovana-editor.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

    // As a host does: tell the processor before deleting its editor.
    p->editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_EQ (p->getActiveEditor(), nullptr);
}

TEST_F (GroovanaPluginProcessor, EngineMidiOutputReachesTheHost)
{
    // An external-instrument loop in the library is the first loop, so a fresh processor loads it.
    Rhythm r;
    r.name = "Teclado";
    r.category = juce::String::fromUTF8 (u8"Forró");
    r.externo = true;
    r.canal = 3;
    r.padroes[0].nota = 60;
    ASSERT_TRUE (writeRhythmFile (r, home.audioFolder().getChildFile (juce::String::fromUTF8 (u8"Loops/Forró/Teclado.ritmo"))));

    auto p = make();
    EXPECT_EQ (p->getSession().getRhythmName(), juce::String::fromUTF8 (u8"Forró/Teclado.ritmo")) << "the loop id is kept in the state";
    p->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (p->getEngine().postPress (0));

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10); // input is not echoed
    p->processBlock (buffer, midi);

    int noteOns = 0, others = 0;
    for (const auto meta : midi)
    {
        const auto m = meta.getMessage();
        if (m.isNoteOn() && m.getNoteNumber() == 60 && m.getChannel() == 3)
            ++noteOns;
        else
            ++others;
    }
    EXPECT_EQ (noteOns, 1);
    EXPECT_EQ (others, 0);

    // The next block's output starts empty.
    midi.clear();
    p->processBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (GroovanaPluginProcessor, PedalChickIsTimedInAudioTimeWhenRenderingOffline)
{
    // A host's export renders far faster than real time; the chick must be what the same MIDI
    // gives live. Lift at cc 4 = 30, close at 70, placed by sample position in the host's blocks.
    struct Case
    {
        double closeMs;
        int blockSize;
        int velocity;
    };
    const Case cases[] = { { 40.0, 512, 118 }, { 40.0, 4096, 118 }, { 500.0, 512, 0 }, { 500.0, 32768, 0 }, { 40.0, 64, 118 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.closeMs) + " ms in blocks of " + juce::String (c.blockSize));
        auto p = make();
        p->prepareToPlay (48000.0, c.blockSize);
        auto& engine = p->getEngine();
        const auto chicks = engine.chickCount.load();

        const juce::int64 liftAt = 10007;
        const auto closeAt = liftAt + (juce::int64) std::lround (c.closeMs * 48.0);
        juce::AudioBuffer<float> buffer (2, c.blockSize);

        for (juce::int64 start = 0; start < closeAt + c.blockSize; start += c.blockSize)
        {
            juce::MidiBuffer midi;

            for (auto [at, value] : { std::pair<juce::int64, int> { liftAt, 30 }, { closeAt, 70 } })
                if (at >= start && at < start + c.blockSize)
                    midi.addEvent (juce::MidiMessage::controllerEvent (10, 4, value), (int) (at - start));

            p->processBlock (buffer, midi);
        }

        EXPECT_EQ (engine.chickCount.load(), chicks + 1);
        EXPECT_EQ (engine.lastCloseMs.load(), (int) c.closeMs);
        EXPECT_EQ (engine.lastChickVelocity.load(), c.velocity);
    }
}
