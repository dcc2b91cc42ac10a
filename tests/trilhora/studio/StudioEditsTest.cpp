// Audio edits of the chosen sub-track on 48 kHz files written in code: ramps, fades, normalising
// (checked with sox), moving and duplicating; each edit a new file and version that Ctrl+Z and
// Ctrl+Y walk, the source left byte for byte; and the refusals.
#include "StudioTestSupport.h"

namespace tra::test
{

namespace
{
constexpr int rate = 48000;

/** A studio on one sub-track "Base" whose file holds value (index), mono, seconds long. */
struct EditRig : StudioRig
{
    EditRig (double seconds, std::function<float (int)> value)
    {
        auto s = song ({});
        Sub sub;
        sub.id = "base";
        sub.name = "Base";
        sub.file = writeWav24 (files.getChildFile ("base.wav"), 1, (int) (seconds * rate), [value] (int, int i)
                               { return value (i); })
                       .getFullPathName();
        s.tracks[0].subs.push_back (sub);
        base = juce::File (sub.file);
        open (s, 0, 0);
    }

    juce::AudioBuffer<float> result() const { return readTake (juce::File (subFile (studio->getSong(), 0, 0))); }

    juce::File base;
};

float constantHalf (int)
{
    return 0.5f;
}

/** A value that differs from sample to sample and is exact in 24 bits. */
float sampleValue (int i)
{
    return (float) (1 + i % 4000) / 8192.0f;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

TEST (StudioEdits, SilenceRampsOver5MsAtEachEndAndTheSourceStaysAsItWas)
{
    EditRig rig (4.0, constantHalf);
    auto& studio = *rig.studio;
    const auto sourceBytes = bytesOf (rig.base);
    studio.setSelection (1.0, 3.0);

    studio.runSelectionEdit (AudioEdit::silence);
    const auto out = rig.result();
    ASSERT_EQ (out.getNumSamples(), 4 * rate);

    struct Probe
    {
        int index;
        float expected;
    };

    for (auto p : { Probe { rate - 1, 0.5f }, Probe { rate, 0.5f }, Probe { rate + 120, 0.25f }, Probe { rate + 240, 0.0f }, Probe { 2 * rate, 0.0f }, Probe { 3 * rate - 120, 0.25f }, Probe { 3 * rate, 0.5f } })
        EXPECT_NEAR (out.getSample (0, p.index), p.expected, 1e-5f) << p.index;

    EXPECT_EQ (bytesOf (rig.base), sourceBytes);
    EXPECT_EQ (studio.getStatusText(), "Silenciou " + studio.selectionText() + "  (Ctrl+Z desfaz)");

    // A 3-sample range ramps over one sample.
    AudioEdit tiny;
    tiny.kind = AudioEdit::silence;
    tiny.start = 1.0;
    tiny.end = 1.0 + 3.0 / rate;
    ASSERT_TRUE (studio.applyEdit (tiny, "tiny"));
    EXPECT_EQ (studio.getRecordedFiles().size(), 2);
    const auto small = rig.result();
    EXPECT_NEAR (small.getSample (0, rate), 0.5f, 1e-5f);
    EXPECT_NEAR (small.getSample (0, rate + 1), 0.0f, 1e-5f);
    EXPECT_NEAR (small.getSample (0, rate + 2), 0.0f, 1e-5f);
}

TEST (StudioEdits, FadesSilenceWhatLiesBeyondThemAndNormaliseReachesMinusOneDb)
{
    struct Case
    {
        int kind;
        int silentFrom, silentTo; // samples that end up silent
        int keptAt;               // a sample that keeps 0.5
    };

    for (auto c : { Case { AudioEdit::fadeOut, 3 * rate, 4 * rate, rate / 2 }, Case { AudioEdit::fadeIn, 0, rate, 3 * rate + rate / 2 } })
    {
        SCOPED_TRACE (c.kind == AudioEdit::fadeIn ? "fade in" : "fade out");
        EditRig rig (4.0, constantHalf);
        rig.studio->setSelection (1.0, 3.0);
        rig.studio->runSelectionEdit (c.kind);
        const auto out = rig.result();
        EXPECT_EQ (out.getMagnitude (0, c.silentFrom, c.silentTo - c.silentFrom), 0.0f);
        EXPECT_NEAR (out.getSample (0, c.keptAt), 0.5f, 1e-5f);
        EXPECT_NEAR (out.getSample (0, 2 * rate), 0.25f, 1e-4f); // sin² at half way
    }

    EditRig rig (2.0, [] (int i)
                 { return 0.3f * std::sin ((float) i * 0.01f); });
    rig.studio->normalise();
    EXPECT_EQ (rig.studio->currentVersions()->back().label, "Normalizou a sub-faixa inteira");
    // sox prints its statistics on the error stream.
    const auto stats = runTool ({ "sh", "-c", "sox \"$0\" -n stats 2>&1", subFile (rig.studio->getSong(), 0, 0) });
    juce::String peakLine;

    for (auto& line : juce::StringArray::fromLines (stats))
        if (line.startsWith ("Pk lev dB"))
            peakLine = line;

    EXPECT_EQ (peakLine.fromFirstOccurrenceOf ("dB", false, false).trim(), "-1.00") << stats;
}

TEST (StudioEdits, EveryEditIsAVersionThatUndoAndRedoWalk)
{
    EditRig rig (4.0, constantHalf);
    auto& studio = *rig.studio;
    const auto original = rig.base.getFullPathName();
    studio.setSelection (1.0, 2.0);

    studio.runSelectionEdit (AudioEdit::silence);
    ASSERT_EQ (studio.currentVersions()->size(), 2u);
    EXPECT_EQ ((*studio.currentVersions())[0].file, original);
    EXPECT_EQ ((*studio.currentVersions())[0].label, "Original (antes de editar)");
    const auto first = subFile (studio.getSong(), 0, 0);
    EXPECT_EQ (juce::File (first).getFileName(), "BASE-v1.wav");

    studio.volumeMenuChosen (2); // +3 dB on the selection
    ASSERT_EQ (studio.currentVersions()->size(), 3u);
    EXPECT_EQ (studio.currentVersions()->back().label, "Volume +3 dB em " + studio.selectionText());
    const auto second = subFile (studio.getSong(), 0, 0);
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), second);
    EXPECT_EQ (subFile (rig.changes.back(), 0, 0), second);

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    studio.keyPressed (juce::KeyPress ('z', ctrl, 0));
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), first);
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), first);
    studio.keyPressed (juce::KeyPress ('z', ctrl, 0));
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), original);
    studio.keyPressed (juce::KeyPress ('y', ctrl, 0));
    studio.keyPressed (juce::KeyPress ('y', ctrl, 0));
    EXPECT_EQ (subFile (studio.getLastMix(), 0, 0), second);
    EXPECT_NEAR (rig.result().getSample (0, rate + rate / 2), 0.0f, 1e-6f);

    // Volume without a selection covers the whole sub-track.
    studio.setSelection (0.0, 0.0);
    studio.volumeMenuChosen (7);
    EXPECT_EQ (studio.currentVersions()->back().label, "Volume -12 dB em toda a sub-faixa");
    EXPECT_NEAR (rig.result().getSample (0, 3 * rate), 0.5f * std::pow (10.0f, -0.6f), 1e-5f);
}

TEST (StudioEdits, RefusalsChangeNothing)
{
    EditRig rig (2.0, [] (int i)
                 { return i < rate ? 0.0f : 0.5f; });
    auto& studio = *rig.studio;

    studio.setSelection (0.2, 0.8);
    studio.normalise();
    auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Editar");
    EXPECT_EQ (alert.message, utf8 (u8"O trecho está em silêncio: nada para normalizar."));
    closeAllAlerts();
    EXPECT_EQ (studio.currentVersions(), nullptr);
    EXPECT_EQ (subFile (studio.getSong(), 0, 0), rig.base.getFullPathName());

    studio.setSelection (0.0, 0.0);
    studio.runSelectionEdit (AudioEdit::silence);
    alert = waitForAlert();
    EXPECT_TRUE (alert.message.startsWith ("Selecione o trecho primeiro")) << alert.message;
    closeAllAlerts();

    // A selection that starts past the file's end: fading it in or keeping only it would
    // silence the whole take.
    for (const int kind : { (int) AudioEdit::fadeIn, (int) AudioEdit::keepSelection })
    {
        SCOPED_TRACE (kind);
        studio.setSelection (2.5, 3.5);
        studio.runSelectionEdit (kind);
        alert = waitForAlert();
        EXPECT_EQ (alert.title, "Editar");
        EXPECT_EQ (alert.message, utf8 (u8"A seleção começa depois do fim da gravação desta sub-faixa: nada para editar."));
        closeAllAlerts();
        EXPECT_EQ (studio.currentVersions(), nullptr);
        EXPECT_EQ (subFile (studio.getSong(), 0, 0), rig.base.getFullPathName());
    }

    studio.selectMidiPart();
    EXPECT_FALSE (studio.applyEdit ({}, "x"));
    alert = waitForAlert();
    EXPECT_TRUE (alert.message.startsWith (utf8 (u8"A bateria em MIDI é editada nota por nota no editor da bateria."))) << alert.message;
    closeAllAlerts();

    studio.selectSub (-1);
    EXPECT_FALSE (studio.checkEditable (false));
    EXPECT_TRUE (rig.changes.empty());
}

TEST (StudioEdits, MoveAndDuplicate)
{
    {
        // Bar of 2 s at 120 bpm; the block [0.5, 3.5) moved a bar earlier loses its first 1.5 s.
        EditRig rig (6.0, sampleValue);
        auto& studio = *rig.studio;
        studio.setSelection (0.5, 3.5);
        studio.moveMenuChosen (1);

        const auto out = rig.result();
        ASSERT_EQ (out.getNumSamples(), 6 * rate);
        EXPECT_NEAR (studio.getTimeline().getSelectionStart(), 0.0, 1e-9);
        EXPECT_NEAR (studio.getTimeline().getSelectionEnd(), 3.0, 1e-9);
        EXPECT_NEAR (out.getSample (0, rate / 2), sampleValue (2 * rate + rate / 2), 1e-6f);
        EXPECT_NEAR (out.getSample (0, 2 * rate), 0.0f, 1e-6f); // the old place, silenced
        EXPECT_NEAR (out.getSample (0, 5 * rate), sampleValue (5 * rate), 1e-6f);
        EXPECT_TRUE (studio.currentVersions()->back().label.endsWith (" -2000 ms"));

        // "Para o cursor" with the play head at the selection start does nothing.
        rig.engine.seek (0.0);
        studio.moveMenuChosen (7);
        EXPECT_EQ (studio.currentVersions()->size(), 2u);
    }

    EditRig rig (4.0, sampleValue);
    auto& studio = *rig.studio;
    studio.setSelection (1.0, 2.0);
    rig.engine.seek (3.5);
    studio.duplicateAtCursor();
    const auto out = rig.result();
    ASSERT_EQ (out.getNumSamples(), 4 * rate + rate / 2);
    EXPECT_NEAR (out.getSample (0, 4 * rate + rate / 4), sampleValue (rate + 3 * rate / 4), 1e-6f);
    EXPECT_NEAR (out.getSample (0, 4 * rate + rate / 2 - 1), 0.0f, 3e-3f);      // the grown tail fades out of silence
    EXPECT_NEAR (out.getSample (0, rate + 10), sampleValue (rate + 10), 1e-6f); // the range keeps its sound
    EXPECT_EQ (studio.currentVersions()->back().label, "Duplicou " + studio.selectionText() + " em " + formatTime (3.5));
}

} // namespace tra::test
