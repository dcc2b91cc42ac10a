/*
 * Writes small audio files to a temporary folder, loads them through the real loaders and compares
 * what comes back. The first three tests call loadSampleLayer on single files: cuts, bad paths and
 * headers with false sizes. The others build a KitFixture, which configures the audio folder for
 * the whole process and clears it again at the end, then pass its selection to
 * loadKitForSelection. Error texts travel through a string argument beside the returned pointer,
 * so a kit may come back together with a message. The checks rely on soxi and on POSIX FIFOs.
 */
#include "groovana/engine/KitLoader.h"
#include "groovana/engine/SampleLayer.h"

#include "TestSupport.h"
#include "common/input/HostileAudioFixtures.h"

#include "groovana/engine-data/WavFixtures.h"
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace groovana;
using groovana::test::writeShortWav;
using groovana::test::writeWav;

namespace
{
// Expected error text for a file that cannot be loaded. It takes the bare file name, not the path,
// and the literal goes through fromUTF8 because it holds accented letters.
juce::String cannotOpen (const juce::String& name)
{
    return juce::String::fromUTF8 (u8"Não foi possível abrir o arquivo de áudio: ") + name;
}

/** An audio folder with one kit "Estudio" (a file in every piece folder), a category and effects. */
struct KitFixture
{
    // The members are already initialised when this body runs, so the paths below can be used at
    // once.
    KitFixture()
    {
        setConfiguredAudioFolder (root.getFullPathName());
        // Two files go into every piece folder, the second in order being written first. A loader
        // that relied on creation order would then pick "2 segundo.wav" and fail the tests.
        for (int p = 0; p < numKitPieces; ++p)
        {
            const auto folder = kitFolder.getChildFile (pieceTable[(size_t) p].folder);
            writeShortWav (folder.getChildFile ("2 segundo.wav"));
            writeShortWav (folder.getChildFile ("1 primeiro.wav"));
        }
        // Created out of order, with the file numbered 02 in a subfolder. The expected pad order
        // is 01, 03 and then Sub/02, which a plain sort by number would not give.
        for (auto* name : { "03 Ganza.wav", "01 Zabumba.wav", "Sub/02 Triangulo.wav" })
            writeShortWav (category.getChildFile (name));
        // The one effect file. It ends up on piece 24, and piece 25 shows what a missing second
        // effect looks like.
        writeShortWav (root.getChildFile ("Efeitos/01 Explosao.wav"));
    }

    // The configured folder is shared by the whole process, so it is cleared here to keep later
    // tests from reading a deleted folder.
    ~KitFixture() { setConfiguredAudioFolder ({}); }

    // The selection pairs each name with its full path: first the kit, then the percussion
    // category.
    KitSelection selection() const
    {
        return { "Estudio", kitFolder.getFullPathName(), "Samba", category.getFullPathName() };
    }

    // Replaces any earlier description, so one test can try several texts in turn. The new text
    // counts from the next loadKitForSelection call.
    void writeDescription (const juce::String& text) const { kitFolder.getChildFile ("kit.json").replaceWithText (text); }

    // Declaration order matters from here on: root is built from tmp, and kitFolder and category
    // are built from root.
    tra::test::TempFolder tmp;
    juce::File root { tmp / "Audios" };
    juce::File kitFolder { root.getChildFile ("Estudio") };
    juce::File category { root.getChildFile ("Percussao/Samba") };
};

juce::String layerName (const Kit& kit, int pad, size_t layer = 0)
{
    const auto& layers = kit.piece (pad).layers;
    return layer < layers.size() ? layers[layer]->name : juce::String ("<none>");
}
} // namespace

TEST (GroovanaSampleLayer, LongFilesAreCutToSixtySecondsAndChannelsToTwo)
{
    tra::test::TempFolder tmp;
    const auto longFile = tmp / "longo.wav";
    const auto sixChannels = tmp / "surround.wav";
    const auto mono = tmp / "mono.wav";
    // 90 s of 44100 Hz audio is 3969000 samples, half as long again as the sixty seconds the
    // loader keeps.
    ASSERT_TRUE (writeWav (longFile, 90 * 44100, 1, 44100.0));
    ASSERT_TRUE (writeWav (sixChannels, 4800, 6, 48000.0));
    ASSERT_TRUE (writeWav (mono, 1000, 1, 96000.0));

    // The fixtures checked by an outside tool.
    EXPECT_EQ (tra::test::runTool ({ "soxi", "-s", longFile.getFullPathName() }).trim(), "3969000");
    EXPECT_EQ (tra::test::runTool ({ "soxi", "-c", sixChannels.getFullPathName() }).trim(), "6");

    juce::String error;
    auto layer = loadSampleLayer (longFile.getFullPathName(), error);
    ASSERT_NE (layer, nullptr) << error;
    // 60 x 44100 = 2646000, so the last 30 s are dropped.
    EXPECT_EQ (layer->getNumSamples(), 2646000);
    EXPECT_EQ (layer->getNumChannels(), 1);
    EXPECT_EQ (layer->sampleRate, 44100.0);
    // A file loaded without a description answers to the whole velocity range, 1 to 127.
    EXPECT_EQ (layer->velMin, 1);
    EXPECT_EQ (layer->velMax, 127);
    EXPECT_EQ (layer->name, "longo.wav");
    EXPECT_EQ (layer->path, longFile.getFullPathName());
    EXPECT_TRUE (error.isEmpty());

    // 4800 samples at 48000 Hz last 0.1 s, far below the cut, so only the channel count may change
    // here.
    auto stereo = loadSampleLayer (sixChannels.getFullPathName(), error);
    ASSERT_NE (stereo, nullptr);
    EXPECT_EQ (stereo->getNumChannels(), 2);
    EXPECT_EQ (stereo->getNumSamples(), 4800);
    EXPECT_EQ (stereo->sampleRate, 48000.0);
    // writeWav fills channel c with (c + 1) / 16, so 0.0625 and 0.125 identify the first and
    // second channels. A mix of all six would give other values. The tolerance leaves room for
    // 16-bit rounding.
    EXPECT_NEAR (stereo->buffer.getSample (0, 100), 1.0f / 16.0f, 1.0e-3f); // first two channels, no gain
    EXPECT_NEAR (stereo->buffer.getSample (1, 100), 2.0f / 16.0f, 1.0e-3f);

    auto m = loadSampleLayer (mono.getFullPathName(), error);
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->getNumChannels(), 1);
    EXPECT_EQ (m->sampleRate, 96000.0); // no resampling
}

TEST (GroovanaSampleLayer, UnreadableFilesGiveTheMessage)
{
    tra::test::TempFolder tmp;
    const auto text = tmp / "falso.wav";
    text.replaceWithText ("isto nao e audio");

    // A header of 2000 channels hung the kit thread in the reader, and so did a FIFO.
    const auto wide = tra::test::wideWavHeader();
    (tmp / "largo.wav").replaceWithData (wide.getData(), wide.getSize());
    // A FIFO with no writer blocks a plain open for reading, so a loader that opened it before
    // checking the file type would hang this test.
    ASSERT_EQ (mkfifo ((tmp / "cano.wav").getFullPathName().toRawUTF8(), 0600), 0);

    // Six ways to fail: text content, a missing file, a folder, a relative path, too many channels
    // and a FIFO. All must give a null layer and the same wording.
    for (const auto& path : { text.getFullPathName(), (tmp / "sumiu.wav").getFullPathName(), tmp.folder.getFullPathName(), juce::String ("relativo.wav"), (tmp / "largo.wav").getFullPathName(), (tmp / "cano.wav").getFullPathName() })
    {
        SCOPED_TRACE (path);
        juce::String error;
        EXPECT_EQ (loadSampleLayer (path, error), nullptr);
        // Only the part after the last slash appears in the message. "relativo.wav" has no slash,
        // and fromLastOccurrenceOf then gives the whole string.
        EXPECT_EQ (error, cannotOpen (path.fromLastOccurrenceOf ("/", false, false)));
    }
}

TEST (GroovanaSampleLayer, DamagedHeaderCannotAskForGigabytes)
{
    // A 16-bit mono WAV of 100 samples whose header claims the given rate and data length.
    const auto writeHeader = [] (const juce::File& file, juce::uint32 rate, juce::uint32 dataBytes)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // The sum is made in 64 bits and capped, because 0xfffffff0 + 36 does not fit in 32 bits
        // and would wrap round to a tiny RIFF size.
        out.writeInt ((int) juce::jmin ((juce::uint64) 0xffffffffu, (juce::uint64) dataBytes + 36));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1); // PCM
        out.writeShort (1); // mono
        out.writeInt ((int) rate);
        // Bytes per second: one channel of two bytes per sample. The cast to int keeps the bit
        // pattern, so 4000000000 is still written correctly as an unsigned field.
        out.writeInt ((int) (rate * 2));
        out.writeShort (2);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
        // 100 samples of two bytes are 200 bytes, which is what the header of "rapido.wav" claims
        // and far less than "estragado.wav" does.
        for (int i = 0; i < 100; ++i)
            out.writeShort (1000);
        return file.replaceWithData (out.getData(), out.getDataSize());
    };

    tra::test::TempFolder tmp;
    const auto damaged = tmp / "estragado.wav";
    const auto fast = tmp / "rapido.wav";
    // The claimed data is 4294967280 / 2 = 2147483640 samples. At the claimed rate that is only
    // about 1.07 s, so the sixty-second cut would not shorten it and the size has to be refused in
    // another way.
    ASSERT_TRUE (writeHeader (damaged, 2000000000u, 0xfffffff0u)); // 60 s of it would be 8 GB of floats
    ASSERT_TRUE (writeHeader (fast, 384000u, 200u));

    {
        // The premise: the framework's reader opens it and believes the header.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (damaged));
        ASSERT_NE (reader, nullptr);
        // Guards the test itself: if the reader refused the file or corrected its length, the
        // loader check below would prove nothing.
        EXPECT_GT (reader->lengthInSamples, (juce::int64) 2000000000);
    }

    juce::String error;
    EXPECT_EQ (loadSampleLayer (damaged.getFullPathName(), error), nullptr);
    EXPECT_EQ (error, cannotOpen ("estragado.wav"));

    // Drops the text of the failure above, so that a message printed by the next assertion belongs
    // to this load.
    error.clear();
    const auto layer = loadSampleLayer (fast.getFullPathName(), error);
    ASSERT_NE (layer, nullptr) << error;
    // A very high rate with a truthful length loads normally, so the rate alone is not a reason to
    // refuse a file.
    EXPECT_EQ (layer->getNumSamples(), 100);
    EXPECT_EQ (layer->sampleRate, 384000.0);
}

TEST (GroovanaKitLoader, FoldersGiveTheFirstFileAndCategoriesTheirFirstTwelve)
{
    KitFixture f;
    juce::String error;
    auto kit = loadKitForSelection (f.selection(), error);
    ASSERT_NE (kit, nullptr);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (kit->name, "Estudio");

    for (int p = 0; p < numKitPieces; ++p)
    {
        SCOPED_TRACE (p);
        // Kit pads are labelled with the piece's display name, whatever file they play.
        EXPECT_EQ (kit->piece (p).label, pieceDisplayName (p));
        ASSERT_EQ (kit->piece (p).layers.size(), 1u);
        EXPECT_EQ (layerName (*kit, p), "1 primeiro.wav");
        EXPECT_EQ (kit->piece (p).layers[0]->velMin, 1);
        EXPECT_EQ (kit->piece (p).layers[0]->velMax, 127);
    }

    // A category with 3 files: 3 labelled pads (in depth then natural order) and 9 "Vazio".
    const char* labels[] { "Zabumba", "Ganza", "Triangulo" };
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (i);
        // Pads 12 to 23 take their labels from the files, without number and extension: "01
        // Zabumba.wav" gives "Zabumba". Pads with no file get "Vazio" and no layers.
        EXPECT_EQ (kit->piece (12 + i).label, i < 3 ? juce::String (labels[i]) : juce::String ("Vazio"));
        EXPECT_EQ (kit->piece (12 + i).layers.size(), i < 3 ? 1u : 0u);
    }

    // The effects start at piece 24, right after the twelve percussion pads.
    EXPECT_EQ (kit->piece (24).label, "Explosao");
    EXPECT_EQ (kit->piece (25).label, "Vazio");
    EXPECT_TRUE (kit->hasLayers (24));

    // An empty selection still gives a whole kit, with nothing to play on the kit pads.
    auto empty = loadKitForSelection (KitSelection(), error);
    ASSERT_NE (empty, nullptr);
    EXPECT_FALSE (empty->hasLayers (0));
    EXPECT_EQ (empty->piece (0).label, "Bumbo");
    EXPECT_EQ (empty->piece (12).label, "Vazio");
}

TEST (GroovanaKitLoader, KitDescriptionGivesLayersRangesAndRoundRobin)
{
    KitFixture f;
    writeShortWav (f.kitFolder.getChildFile ("Caixa/rr a.wav"));
    writeShortWav (f.kitFolder.getChildFile ("Caixa/rr b.wav"));
    writeShortWav (f.kitFolder.getChildFile ("Bumbo/fraco.wav"));
    writeShortWav (f.kitFolder.getChildFile ("Bumbo/forte.wav"));
    writeShortWav (f.kitFolder.getChildFile ("Tom 1/tom.wav"));
    writeShortWav (f.kitFolder.getChildFile ("Surdo/s.wav"));

    // Each entry tries one rule. " Caixa " must match despite spaces and the capital letter, the
    // backslash must work as a path separator, and the empty sample must add no layer. A pad
    // number of 1e30 fits no int, so it has to be rejected before any conversion.
    f.writeDescription (R"({"pads":[
        {"pad":" Caixa ","samples":["Caixa/rr a.wav","Caixa\\rr b.wav",""]},
        {"pad":"bumbo","samples":[{"file":"Bumbo/fraco.wav","velMin":1,"velMax":60},
                                  {"file":"Bumbo/forte.wav","velMin":100,"velMax":20},
                                  {"file":"Bumbo/fraco.wav","velMin":-5,"velMax":999}]},
        {"pad":"perc1","samples":["Caixa/rr a.wav"]},
        {"pad":4,"samples":["Tom 1/tom.wav"]},
        {"samples":["Surdo/s.wav"]},
        {"pad":"nada","samples":["Caixa/rr a.wav"]},
        {"pad":1e30,"samples":["Caixa/rr a.wav"]},
        {"pad":-1e30,"samples":["Caixa/rr a.wav"]}]})");

    juce::String error;
    auto kit = loadKitForSelection (f.selection(), error);
    ASSERT_NE (kit, nullptr);
    EXPECT_TRUE (error.isEmpty()) << error;

    // Snare: two round-robin variants over the whole range.
    ASSERT_EQ (kit->piece (1).layers.size(), 2u);
    EXPECT_EQ (layerName (*kit, 1, 0), "rr a.wav");
    EXPECT_EQ (layerName (*kit, 1, 1), "rr b.wav");
    for (auto& l : kit->piece (1).layers)
        EXPECT_TRUE (l->velMin == 1 && l->velMax == 127);

    // Kick: velocity ranges, velMax below velMin gives velMin..velMin, clamps to 1..127.
    ASSERT_EQ (kit->piece (0).layers.size(), 3u);
    EXPECT_EQ (kit->piece (0).layers[0]->velMax, 60);
    // The range 100 to 20 is upside down. velMin is kept and velMax raised to it, so the layer
    // still answers to velocity 100.
    EXPECT_EQ (kit->piece (0).layers[1]->velMin, 100);
    EXPECT_EQ (kit->piece (0).layers[1]->velMax, 100);
    // -5 to 999 is clamped at both ends and gives 1 to 127.
    EXPECT_EQ (kit->piece (0).layers[2]->velMin, 1);
    EXPECT_EQ (kit->piece (0).layers[2]->velMax, 127);

    // Legacy number 4 = tom1; entry 5 without "pad" = legacy 5 = tom2 (which has no such file... it reads Surdo/s.wav).
    EXPECT_EQ (layerName (*kit, 7), "tom.wav");
    ASSERT_EQ (kit->piece (8).layers.size(), 1u);
    // Counted from one, the entry without "pad" is the fifth, which lands on piece 8. Its sample
    // comes from the Surdo folder, so a description may name files outside the piece's own folder.
    EXPECT_EQ (layerName (*kit, 8), "s.wav");

    // The percussion entry and the unknown piece are ignored; other pieces use their folders.
    EXPECT_EQ (kit->piece (12).label, "Zabumba");
    // "perc1" named a snare file, yet pad 12 still plays the category's first file.
    EXPECT_EQ (layerName (*kit, 12), "01 Zabumba.wav");
    EXPECT_EQ (layerName (*kit, 9), "1 primeiro.wav");
    EXPECT_EQ (layerName (*kit, 2), "1 primeiro.wav");
}

TEST (GroovanaKitLoader, BadOrMissingDescriptionFallsBackToTheFolders)
{
    KitFixture f;
    const auto invalid = juce::String::fromUTF8 (u8"O kit.json do kit \"Estudio\" está inválido: usando o primeiro som de cada pasta.");

    // The nested one crashed JUCE's recursive parser.
    for (const auto& text : { juce::String ("{ isto nao e json"), juce::String ("{\"pads\": {}}"), juce::String ("[1,2]"), "{\"pads\":" + juce::String::repeatedString ("[", 70000), tra::test::quoteSwallowingJson ("{\"pads\":") })
    {
        // Shortened so that a failure does not print the 70000 brackets.
        SCOPED_TRACE (text.substring (0, 40));
        f.writeDescription (text);
        juce::String error;
        auto kit = loadKitForSelection (f.selection(), error);
        EXPECT_EQ (error, invalid);
        for (int p = 0; p < numKitPieces; ++p)
            EXPECT_EQ (layerName (*kit, p), "1 primeiro.wav") << p;
    }

    // Every sample missing: the pieces keep their folders and the last missing file is reported.
    f.writeDescription (R"({"pads":[{"pad":"caixa","samples":["Caixa/nao.wav"]},{"pad":"bumbo","samples":["Bumbo/tambem nao.wav"]}]})");
    juce::String error;
    auto kit = loadKitForSelection (f.selection(), error);
    EXPECT_EQ (error, cannotOpen ("tambem nao.wav"));
    EXPECT_EQ (layerName (*kit, 0), "1 primeiro.wav");
    EXPECT_EQ (layerName (*kit, 1), "1 primeiro.wav");

    // A folder called kit.json is not a description.
    f.kitFolder.getChildFile ("kit.json").deleteFile();
    f.kitFolder.getChildFile ("kit.json").createDirectory();
    error.clear();
    kit = loadKitForSelection (f.selection(), error);
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (layerName (*kit, 0), "1 primeiro.wav");
}

TEST (GroovanaKitLoader, CopiesShareTheLayersAndEmptyKitsAreLabelled)
{
    KitFixture f;
    juce::String error;
    auto kit = loadKitForSelection (f.selection(), error);
    Kit::Ptr copy (new Kit (*kit));
    // The copy starts its own reference count at 1 instead of taking over the count of the
    // original.
    EXPECT_EQ (copy->getReferenceCount(), 1);
    EXPECT_EQ (copy->name, kit->name);
    // Equal pointers show that the copy refers to the same layer object, so no audio is
    // duplicated.
    EXPECT_EQ (copy->piece (0).layers[0].get(), kit->piece (0).layers[0].get());

    // Pieces 0 to 11 keep their display names even in an empty kit, while 12 to 35 read "Vazio".
    auto empty = Kit::makeEmpty();
    EXPECT_EQ (empty->piece (11).label, pieceDisplayName (11));
    EXPECT_EQ (empty->piece (12).label, "Vazio");
    EXPECT_EQ (empty->piece (35).label, "Vazio");
    for (int p = 0; p < numPieces; ++p)
        EXPECT_FALSE (empty->hasLayers (p));
}
