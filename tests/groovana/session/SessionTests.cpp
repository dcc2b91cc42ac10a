/*
 * Drives a Session with its DrumEngine and kit thread over small WAV kits written to a temporary
 * folder. A choice or a preset is only pending at first: samples are decoded on the kit thread,
 * and the finished kit is applied while the message loop is pumped. The tests therefore make a
 * request, check what must hold at once, call settle(), and then look at the current kit, the
 * messages and the saved state. One test runs KitThread alone to check the order of its jobs.
 */
#include "groovana/engine/KitThread.h"
#include "groovana/engine/Session.h"

#include "TestSupport.h"
#include "groovana/engine-data/WavFixtures.h"

#include <gtest/gtest.h>

using namespace groovana;
using groovana::test::writeShortWav;

namespace
{
/** An audio folder with three kits that have sounds, one that has none, two categories and
        effects, plus a folder of sounds outside it. */
struct GroovanaSession : public ::testing::Test
{
    // The folders are filled before the Session is made, so whatever it scans is already complete.
    // Each WAV is named after its kit, which lets a test tell from a layer's path which kit it
    // came from.
    GroovanaSession()
    {
        setConfiguredAudioFolder (root.getFullPathName());

        for (auto* kit : { "Acustico", "Eletronico", "Rock" })
            for (int p = 0; p < numKitPieces; ++p)
                writeShortWav (root.getChildFile (kit).getChildFile (pieceTable[(size_t) p].folder).getChildFile (juce::String (kit) + ".wav"));

        // This kit has every piece folder but no sound, so it can be chosen and then yields
        // nothing to load.
        for (int p = 0; p < numKitPieces; ++p)
            root.getChildFile ("Vazio").getChildFile (pieceTable[(size_t) p].folder).createDirectory();

        writeShortWav (root.getChildFile ("Percussao/Samba/01 Pandeiro.wav"));
        writeShortWav (root.getChildFile ("Percussao/Samba/02 Tamborim.wav"));
        writeShortWav (root.getChildFile ("Percussao/Forro/01 Zabumba.wav"));
        writeShortWav (root.getChildFile ("Efeitos/01 Explosao.wav"));
        writeShortWav (elsewhere.getChildFile ("01 Meu Som.wav"));
        // Has the extension of a sound but holds plain text, so it passes the checks on the path
        // and fails only when it is decoded.
        elsewhere.getChildFile ("texto.wav").replaceWithText ("nao e audio");

        session = std::make_unique<Session> (engine);
        session->onStatusMessage = [this] (const juce::String& m)
        { messages.add (m); };
    }

    // The Session goes first, because its callbacks use this fixture. Pumping afterwards delivers
    // results that were already queued while the engine and the folders still exist. The
    // configured folder outlives the fixture, so it is cleared for the next test.
    ~GroovanaSession() override
    {
        session.reset();
        tra::test::pumpFor (20);
        setConfiguredAudioFolder ({});
    }

    /** Waits until the kit thread is idle and its results have been applied. */
    void settle()
    {
        // Both conditions are needed, as the thread may still be working on something when no load
        // is pending. A timeout fails the test but returns only from settle(), so the caller
        // carries on.
        ASSERT_TRUE (tra::test::pumpUntil ([this]
                                           { return ! session->isLoading() && ! session->isKitThreadBusy(); },
                                           20000));
        // Gives callbacks that were posted just before the thread became idle time to run.
        tra::test::pumpFor (30);
    }

    // Gives -1 for an unknown name. Session ignores that index, so a misspelt name in a test
    // leaves the selection as it was.
    static int indexOf (const std::vector<FolderEntry>& list, const juce::String& name)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return (int) i;
        return -1;
    }

    int kitIndex (const juce::String& name) const { return indexOf (session->getKits(), name); }
    int categoryIndex (const juce::String& name) const { return indexOf (session->getCategories(), name); }

    // Brings the Session to a loaded kit and category, so that the changes a test makes afterwards
    // start from a known state.
    void startWith (const juce::String& kit, const juce::String& category = "Samba")
    {
        PresetState s;
        s.kit = kit;
        s.categoria = category;
        session->applyState (s, true);
        settle();
        ASSERT_EQ (session->getCurrentSelection().kitName, kit);
    }

    // Rebuilds the path the constructor wrote, so pad must be a drum-kit piece, from 0 to
    // numKitPieces - 1.
    juce::String kitFile (const juce::String& kit, int pad) const
    {
        return root.getChildFile (kit).getChildFile (pieceTable[(size_t) pad].folder).getChildFile (kit + ".wav").getFullPathName();
    }

    // The order of these members matters: root and elsewhere are made from tmp, and session, which
    // uses engine, comes after it. The message list is declared after session and would be
    // destroyed before it, which is another reason for the explicit reset in the destructor.
    tra::test::TempFolder tmp;
    juce::File root { tmp / "Audios" };
    juce::File elsewhere { tmp / "Outros Sons" };
    DrumEngine engine;
    std::unique_ptr<Session> session;
    juce::StringArray messages;
};

// Looks at the first layer only. The text for a missing kit or layer cannot equal a real path, so
// a failed comparison shows at once that nothing was loaded.
juce::String firstLayerPath (const Kit::Ptr& kit, int pad)
{
    return kit != nullptr && kit->hasLayers (pad) ? kit->piece (pad).layers.front()->path : juce::String ("<none>");
}
} // namespace

// Five jobs each record their number and the name of the thread they run on. The last one signals,
// so with jobs run in order the wait ends when all have been recorded.
TEST (GroovanaKitThread, RunsJobsInOrderOnItsNamedThread)
{
    std::vector<int> order;
    juce::StringArray names;
    juce::CriticalSection lock;
    juce::WaitableEvent done;

    {
        // The jobs hold references to the locals above, so the thread lives in an inner scope and
        // is gone before the results are read without the lock.
        KitThread thread;
        for (int i = 0; i < 5; ++i)
            thread.addJob ([&, i]
                           {
                const juce::ScopedLock sl (lock);
                order.push_back (i);
                names.add (juce::Thread::getCurrentThread()->getThreadName());
                if (i == 4)
                    done.signal(); });

        ASSERT_TRUE (done.wait (10000));
    }

    EXPECT_EQ (order, std::vector<int> ({ 0, 1, 2, 3, 4 }));
    for (auto& n : names)
        EXPECT_EQ (n, "Groovana: kits");
}

TEST_F (GroovanaSession, StartsWithAnEmptyKitAndLoadsTheStateInTheBackground)
{
    ASSERT_NE (session->getCurrentKit(), nullptr);
    EXPECT_FALSE (session->getCurrentKit()->hasLayers (0));
    // Pad 12 is the first percussion pad; without a sound it carries this placeholder as its
    // label.
    EXPECT_EQ (session->getCurrentKit()->piece (12).label, "Vazio");

    PresetState s;
    s.kit = "Rock";
    s.categoria = "Forro";
    session->applyState (s, true);
    EXPECT_TRUE (session->isLoading());
    // No message loop has run since applyState(), so the old kit must still be the current one.
    EXPECT_FALSE (session->getCurrentKit()->hasLayers (0)) << "nothing decoded on the message thread";

    settle();
    EXPECT_EQ (session->getCurrentSelection().kitName, "Rock");
    EXPECT_EQ (session->getCurrentSelection().categoryName, "Forro");
    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 0), kitFile ("Rock", 0));
    // Percussion and effect pads are named after their files, without number and extension: "01
    // Zabumba.wav" gives "Zabumba".
    EXPECT_EQ (session->getCurrentKit()->piece (12).label, "Zabumba");
    EXPECT_EQ (session->getCurrentKit()->piece (24).label, "Explosao");
    EXPECT_EQ (session->getPadSampleFolder (1), root.getChildFile ("Rock/Caixa").getFullPathName());
    EXPECT_EQ (session->padSampleFile (0), kitFile ("Rock", 0));
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");

    // Unknown names fall back to the first kit and category in natural order.
    s.kit = "Nenhum";
    s.categoria = "Nenhuma";
    session->applyState (s, true);
    settle();
    // "Acustico" comes first of the four kits, and "Forro" comes before "Samba".
    EXPECT_EQ (session->getCurrentSelection().kitName, "Acustico");
    EXPECT_EQ (session->getCurrentSelection().categoryName, "Forro");

    // The engine plays the kit it was handed.
    engine.prepare (48000.0, 256);
    juce::AudioBuffer<float> out (2, 256);
    juce::MidiBuffer midiIn, midiOut;
    engine.render (out, midiIn, midiOut); // takes the kit over
    // Triggered after the first render so that the pad already has the new kit. The MIDI input
    // stays empty, so the sound can only come from this call.
    engine.triggerPadFromUi (0, 127, 1.0f);
    // Clears the first block, so the level measured below belongs to the second render alone.
    out.clear();
    engine.render (out, midiIn, midiOut);
    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.01f);
    engine.freeRetired();
}

// Chooses a second kit while the first choice is still loading. The first result must never become
// the current kit, even for a moment, which is why the test records names along the way and not
// just at the end.
TEST_F (GroovanaSession, TwoQuickKitChoicesApplyOnlyTheSecond)
{
    startWith ("Acustico");

    juce::StringArray applied;
    session->onStateChanged = [this, &applied]
    {
        // The callback also runs while a load is pending, when the selection is still the old one;
        // only names seen outside a load are recorded.
        if (! session->isLoading())
            applied.addIfNotAlreadyThere (session->getCurrentSelection().kitName);
    };

    const auto generation = session->getGeneration();
    session->selectKit (kitIndex ("Eletronico"));
    session->selectKit (kitIndex ("Rock"));
    EXPECT_TRUE (session->isLoading());
    // Each choice counts, including the one that is overtaken: two calls raise the generation by
    // two.
    EXPECT_EQ (session->getGeneration(), generation + 2);
    EXPECT_EQ (session->getPendingSelection().kitName, "Rock");
    EXPECT_EQ (session->snapshotState().kit, "Rock") << "a snapshot during a load reports the names being loaded";
    // The current selection changes only when a kit has been applied, while the pending one
    // already names the kit to come.
    EXPECT_EQ (session->getCurrentSelection().kitName, "Acustico");

    settle();
    EXPECT_EQ (session->getCurrentSelection().kitName, "Rock");
    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 5), kitFile ("Rock", 5));
    EXPECT_FALSE (applied.contains ("Eletronico")) << applied.joinIntoString (", ");
    EXPECT_TRUE (applied.contains ("Rock"));

    // Indexes outside the lists are ignored.
    session->selectKit (99);
    session->selectKit (-1);
    session->selectPercussionCategory (99);
    EXPECT_FALSE (session->isLoading());
}

// An empty kit is still applied: the user gets a message, and the pads of the previous kit do not
// stay behind.
TEST_F (GroovanaSession, AKitWithoutAudioSaysSo)
{
    startWith ("Acustico");
    session->selectKit (kitIndex ("Vazio"));
    settle();
    EXPECT_TRUE (messages.contains (juce::String::fromUTF8 (u8"Nenhum áudio encontrado em \"Vazio\".")))
        << messages.joinIntoString ("\n");
    EXPECT_FALSE (session->getCurrentKit()->hasLayers (0));
}

// Whether a custom sample survives a change depends on where its file lies. Those from the folder
// of the kit or category being left are dropped, and those from elsewhere stay.
TEST_F (GroovanaSession, KitChangeDropsCustomSamplesFromTheOldKitOnly)
{
    startWith ("Acustico");

    juce::String error;
    // Taken from the folder of pad 7 but assigned to pad 1 below, so it is the kit's folder that
    // decides and not the pad's own.
    const auto inside = kitFile ("Acustico", 7); // a sound of the old kit
    const auto outside = elsewhere.getChildFile ("01 Meu Som.wav").getFullPathName();
    ASSERT_TRUE (session->setPadCustomSample (1, inside, error)) << error;
    ASSERT_TRUE (session->setPadCustomSample (0, outside, error)) << error;
    // Pad 13 is a percussion pad, so it must keep its sample through both the kit change and the
    // category change.
    ASSERT_TRUE (session->setPadCustomSample (13, outside, error)) << error;
    session->setPadSampleFolder (2, elsewhere.getFullPathName());
    settle();

    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 1), inside);
    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 0), outside);
    EXPECT_EQ (session->getCurrentKit()->piece (0).label, "Bumbo") << "kit pads keep their names";
    // A percussion pad takes its label from the custom file, unlike the kit pad above: "01 Meu
    // Som.wav" gives "Meu Som".
    EXPECT_EQ (session->getCurrentKit()->piece (13).label, "Meu Som");
    EXPECT_EQ (session->padSampleFile (1), inside);

    session->selectKit (kitIndex ("Rock"));
    settle();
    EXPECT_FALSE (session->hasPadCustomLayer (1));
    EXPECT_TRUE (session->getPadCustomSamplePath (1).isEmpty());
    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 1), kitFile ("Rock", 1));
    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 0), outside);
    EXPECT_EQ (session->getPadSampleFolder (2), elsewhere.getFullPathName()) << "a folder chosen elsewhere stays";
    // No folder was chosen for pad 3, so it follows the new kit.
    EXPECT_EQ (session->getPadSampleFolder (3), root.getChildFile ("Rock/Chimbal").getFullPathName());

    // Choosing a category does not touch drum-kit custom samples, and drops percussion ones
    // that came from the old category.
    const auto fromCategory = root.getChildFile ("Percussao/Samba/02 Tamborim.wav").getFullPathName();
    // This file belongs to the Samba category, so leaving Samba must drop it from pad 14.
    ASSERT_TRUE (session->setPadCustomSample (14, fromCategory, error));
    settle();
    session->selectPercussionCategory (categoryIndex ("Forro"));
    settle();
    EXPECT_TRUE (session->hasPadCustomLayer (0));
    EXPECT_FALSE (session->hasPadCustomLayer (14));
    EXPECT_TRUE (session->hasPadCustomLayer (13)) << "from elsewhere";
    EXPECT_EQ (session->getPadSampleFolder (12), root.getChildFile ("Percussao/Forro").getFullPathName());

    session->clearPadCustomSample (0);
    // Checked without settle(): the kit's own sound is back as soon as the sample has been
    // cleared.
    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 0), kitFile ("Rock", 0));
}

// Errors come at two moments. A path that is not usable is refused by the call itself, while a
// file that cannot be decoded is accepted first and dropped later.
TEST_F (GroovanaSession, CustomSampleErrorsChangeNothing)
{
    startWith ("Acustico");
    const auto before = session->getCachedState();

    // A relative path, a file that does not exist and a folder: each is refused with a message,
    // and the cached state must stay the same text.
    for (const auto& path : { juce::String ("relativo.wav"), elsewhere.getChildFile ("sumiu.wav").getFullPathName(), elsewhere.getFullPathName() })
    {
        SCOPED_TRACE (path);
        juce::String error;
        EXPECT_FALSE (session->setPadCustomSample (0, path, error));
        EXPECT_TRUE (error.startsWith (juce::String::fromUTF8 (u8"Não foi possível abrir o arquivo de áudio: "))) << error;
    }
    EXPECT_EQ (session->getCachedState(), before);

    // A file that looks like audio but does not decode is dropped once the kit thread tried it.
    juce::String error;
    // True means only that the path was accepted; the content has not been decoded yet.
    EXPECT_TRUE (session->setPadCustomSample (0, elsewhere.getChildFile ("texto.wav").getFullPathName(), error));
    settle();
    EXPECT_FALSE (session->hasPadCustomLayer (0));
    EXPECT_TRUE (session->getPadCustomSamplePath (0).isEmpty());
    // The message names the file without its folder.
    EXPECT_TRUE (messages.contains (juce::String::fromUTF8 (u8"Não foi possível abrir o arquivo de áudio: texto.wav")));
    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 0), kitFile ("Acustico", 0));
}

// Applies a state that mixes usable samples and folders with unusable ones. Engine values and the
// rhythm must take effect at once, samples only after decoding, and a snapshot taken in between
// must not lose their paths.
TEST_F (GroovanaSession, ApplyStateDecodesOnTheKitThreadAndKeepsPathsMeanwhile)
{
    startWith ("Acustico");

    PresetState s;
    s.kit = "Acustico";
    s.categoria = "Samba";
    s.presetName = "Baile";
    s.ritmo = "Forro/Xote.ritmo";
    s.section = 1;
    s.masterDb = -4.0f;
    s.pads[0].customSample = "relativo/kick.wav"; // ignored
    s.pads[1].customSample = elsewhere.getChildFile ("01 Meu Som.wav").getFullPathName();
    s.pads[2].customSample = elsewhere.getChildFile ("texto.wav").getFullPathName(); // does not decode
    s.pads[15].customSample = elsewhere.getChildFile ("01 Meu Som.wav").getFullPathName();
    s.pads[15].sampleFolder = root.getChildFile ("Percussao/Forro").getFullPathName();
    // A folder that does not exist is not kept; pad 16 falls back to the folder of its category.
    s.pads[16].sampleFolder = "/nao/existe";
    s.pads[4].volumeDb = -6.0f;
    s.pads[4].note = 47;
    s.pads[4].mute = true;

    juce::String rhythm;
    // Set before applyState(), because the rhythm is reported during that call and checked before
    // any message loop runs.
    session->onRhythmApplied = [&rhythm] (const juce::String& r)
    { rhythm = r; };
    session->applyState (s, false);

    EXPECT_EQ (rhythm, "Forro/Xote.ritmo");
    EXPECT_EQ (engine.section.load(), 1);
    EXPECT_EQ (engine.masterDb.load(), -4.0f);
    EXPECT_EQ (engine.pads[4].volumeDb.load(), -6.0f);
    EXPECT_EQ (engine.pads[4].note.load(), 47);
    EXPECT_TRUE (engine.pads[4].mute.load());

    // Not decoded yet, but already part of the state the host would store.
    EXPECT_FALSE (session->hasPadCustomLayer (1));
    EXPECT_EQ (session->snapshotState().pads[1].customSample, s.pads[1].customSample);
    // No folder was given for pad 1, so it shows the one its custom sample lies in. Pad 0 gets the
    // kit's folder, because its relative path was ignored.
    EXPECT_EQ (session->getPadSampleFolder (1), elsewhere.getFullPathName());
    EXPECT_EQ (session->getPadSampleFolder (0), root.getChildFile ("Acustico/Bumbo").getFullPathName());
    EXPECT_EQ (session->getPadSampleFolder (15), root.getChildFile ("Percussao/Forro").getFullPathName());
    EXPECT_EQ (session->getPadSampleFolder (16), root.getChildFile ("Percussao/Samba").getFullPathName());

    settle();
    EXPECT_TRUE (session->hasPadCustomLayer (1));
    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 1), s.pads[1].customSample);
    EXPECT_EQ (session->getCurrentKit()->piece (15).label, "Meu Som");
    EXPECT_FALSE (session->hasPadCustomLayer (0));
    EXPECT_FALSE (session->hasPadCustomLayer (2));
    // The sample that failed had pointed this pad at its own folder; with it gone, the pad returns
    // to the kit's folder.
    EXPECT_EQ (session->getPadSampleFolder (2), root.getChildFile ("Acustico/Caixa Aro").getFullPathName());
    EXPECT_TRUE (messages.isEmpty()) << "state samples that fail are skipped silently";

    const auto snap = session->snapshotState();
    EXPECT_EQ (snap.presetName, "Baile");
    EXPECT_EQ (snap.ritmo, "Forro/Xote.ritmo");
    EXPECT_EQ (snap.section, 1);
    EXPECT_EQ (snap.masterDb, -4.0f);
    EXPECT_TRUE (snap.pads[0].customSample.isEmpty());
    // The failed path leaves the saved state as well, so it is not tried again from a later save.
    EXPECT_TRUE (snap.pads[2].customSample.isEmpty());
    EXPECT_EQ (snap.pads[15].customSample, s.pads[15].customSample);
    EXPECT_EQ (snap.pads[4].note, 47);
    EXPECT_EQ (session->getCachedState(), presetToJson (snap));
}

// The cached state must match a fresh snapshot after each kind of change, whether it goes through
// a Session method or straight into the engine.
TEST_F (GroovanaSession, CachedStateIsThePresetTextOfTheSnapshot)
{
    startWith ("Eletronico");
    int changes = 0;
    session->onStateChanged = [&changes]
    { ++changes; };

    session->setPresetName ("Noite");
    session->setSection (2);
    session->setRhythmName ("Rock/Balada.ritmo");
    session->setRhythmName ("Rock/Balada.ritmo"); // unchanged: no rebuild
    // Written directly to the engine, past the Session, so refreshStateCache() is needed for the
    // cached text to pick it up.
    engine.pads[3].pan.store (0.3f);
    session->refreshStateCache();

    // One each for the preset name, the section, the first rhythm call and the refresh; the
    // repeated rhythm adds none.
    EXPECT_EQ (changes, 4);
    EXPECT_EQ (session->getCachedState(), presetToJson (session->snapshotState()));

    PresetState back;
    ASSERT_TRUE (presetFromJson (session->getCachedState(), back));
    EXPECT_EQ (back.presetName, "Noite");
    EXPECT_EQ (back.kit, "Eletronico");
    EXPECT_EQ (back.categoria, "Samba");
    EXPECT_EQ (back.section, 2);
    EXPECT_EQ (back.pads[3].pan, 0.3f);
    // The folder is saved even though none was chosen for the pad: it is the kit's own folder for
    // pedal hi-hat sounds.
    EXPECT_EQ (back.pads[5].sampleFolder, root.getChildFile ("Eletronico/Chimbal Pedal").getFullPathName());
}

// Destroys the Session with one load under way and a second choice on top of it. The test passes
// if neither the reset nor the pumping afterwards crashes or hangs.
TEST_F (GroovanaSession, GoingAwayDuringALoadIsSafe)
{
    PresetState s;
    s.kit = "Rock";
    s.pads[1].customSample = elsewhere.getChildFile ("01 Meu Som.wav").getFullPathName();
    session->applyState (s, true);
    session->selectKit (1);
    session.reset(); // waits for the running job; later results find the Session gone
    // Runs any results that were still queued, which must not reach the destroyed Session.
    tra::test::pumpFor (200);
    SUCCEED();
}

// Moves to a folder that lacks the current kit. The custom sample came from the old kit, so it
// must go, and a kit from the new folder must be loaded.
TEST_F (GroovanaSession, ChangingTheAudioFolderRescansAndReloads)
{
    startWith ("Acustico");
    juce::String error;
    ASSERT_TRUE (session->setPadCustomSample (1, kitFile ("Acustico", 1), error));
    settle();

    const auto other = tmp / "Outra Pasta";
    // One kit with a single sound, so the Session has just one kit to fall back to, and the other
    // piece folders are missing.
    writeShortWav (other.getChildFile ("Jazz/Bumbo/jazz.wav"));
    session->setAudioFolder (other.getFullPathName());
    // Checked before settle(): the sample is dropped by the call itself and does not wait for the
    // new kit.
    EXPECT_FALSE (session->hasPadCustomLayer (1)) << "samples of the old kit are dropped";
    settle();

    EXPECT_EQ (session->getCurrentSelection().kitName, "Jazz");
    EXPECT_EQ (firstLayerPath (session->getCurrentKit(), 0), other.getChildFile ("Jazz/Bumbo/jazz.wav").getFullPathName());
    EXPECT_TRUE (other.getChildFile ("LEIA-ME.txt").existsAsFile()) << "the new folder is prepared";
    // Preparing the folder also adds the missing piece folders to a kit that is already there.
    EXPECT_TRUE (other.getChildFile ("Jazz/Prato Conducao").isDirectory());
}
