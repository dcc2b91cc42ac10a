// Loop records, part names and the loop snapshot.
#include "groovana/rhythm/RhythmData.h"

#include <gtest/gtest.h>

namespace groovana
{
namespace
{

// Checks the editable Rhythm record and RhythmData, the snapshot built from it. Hits are written
// into padroes in any order; copyPart and the snapshot hand them back sorted by time and filtered
// by toca, while usedPads and hasContent look at the unfiltered hits. Pads are looked up by id
// here, so the expectations do not depend on the numbering, except where a test relies on the
// ascending order of the indices.
int pad (const char* id)
{
    return pieceIndexForId (id);
}

TEST (GroovanaRhythm, DefaultsAreTheEmptyLoop)
{
    const Rhythm r;
    EXPECT_EQ (r.tempo, 100.0);
    EXPECT_EQ (r.compasso, 4);
    EXPECT_FALSE (r.metronomo);
    EXPECT_EQ (r.metronomoDb, -6.0f);
    EXPECT_EQ (r.toca, 0);
    EXPECT_FALSE (r.externo);
    EXPECT_EQ (r.canal, 1);
    EXPECT_EQ (r.forca, 100);
    EXPECT_TRUE (r.viradaEspera);
    EXPECT_FALSE (r.isMidiFolder);
    EXPECT_EQ (r.unmappedNotes, 0);

    for (const auto& part : r.padroes)
    {
        EXPECT_EQ (part.compassos, 1);
        EXPECT_TRUE (part.notas.empty());
        // -1 means the part has no external note; a real note number is enough to make a part
        // count as content.
        EXPECT_EQ (part.nota, -1);
    }

    for (auto db : r.volumesPads)
        EXPECT_EQ (db, 0.0f);

    EXPECT_TRUE (r.usedPads().empty());
}

TEST (GroovanaRhythm, PartNamesAndKinds)
{
    struct Case
    {
        int part;
        const char* label;
        const char* lettered;
        const char* numbered;
        bool drumLoop;
    };
    // Parts 0 to 7 take a letter or a number according to the flag, so part 3 is "Levada D" or
    // "Levada 4"; later parts ignore it. Index 13 still gets the name "Final" but is no drum loop
    // part.
    const Case cases[] = {
        { 0, "A", "Levada A", "Levada 1", true },
        { 3, "D", "Levada D", "Levada 4", true },
        { 4, "E", "Levada E", "Levada 5", false },
        { 7, "H", "Levada H", "Levada 8", false },
        { 8, "V1", "Virada 1", "Virada 1", true },
        { 9, "V2", "Virada 2", "Virada 2", true },
        { 10, "V3", "Virada 3", "Virada 3", true },
        { 11, "V4", "Virada 4", "Virada 4", false },
        { 12, "Final", "Final", "Final", true },
        { 13, "Final", "Final", "Final", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.part);
        EXPECT_EQ (partLabel (c.part), c.label);
        EXPECT_EQ (partDisplayName (c.part, false), c.lettered);
        EXPECT_EQ (partDisplayName (c.part, true), c.numbered);
        EXPECT_EQ (isDrumLoopPart (c.part), c.drumLoop);
    }
}

TEST (GroovanaRhythm, GridSteps)
{
    EXPECT_EQ (gridStepBeats (0), 0.0);
    EXPECT_EQ (gridStepBeats (1), 0.5);
    EXPECT_EQ (gridStepBeats (2), 0.25);
    // Thirds and sixths have no exact binary value, so these two allow rounding; the other steps
    // must match exactly. Index 5 lies past the last step and gives 0.0, like index 0.
    EXPECT_DOUBLE_EQ (gridStepBeats (3), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ (gridStepBeats (4), 1.0 / 6.0);
    EXPECT_EQ (gridStepBeats (5), 0.0);
}

TEST (GroovanaRhythm, CopyPartFiltersByWhatTheLoopPlays)
{
    Rhythm r;
    auto& part = r.padroes[2];
    part.compassos = 2;
    part.nota = 61;
    // One hit each of effect, percussion and kit, latest first, so both the filter and the sorting
    // have work to do.
    part.notas = { { 1.5, pad ("fx1"), 90 }, { 0.5, pad ("perc3"), 80 }, { 0.0, pad ("bumbo"), 100 } };

    // Indexed by toca: 1 keeps only the kit hit, 2 only the percussion hit, and the fx1 hit passes
    // neither. Slot 0 is never read.
    const int expected[] = { -1, pad ("bumbo"), pad ("perc3") }; // toca 0 keeps all (checked below)

    for (int toca = 0; toca <= 2; ++toca)
    {
        SCOPED_TRACE (toca);
        r.toca = toca;
        const auto copy = r.copyPart (2);
        EXPECT_EQ (copy.compassos, 2);
        EXPECT_EQ (copy.nota, 61);

        if (toca == 0)
        {
            ASSERT_EQ (copy.notas.size(), 3u);
            EXPECT_EQ (copy.notas[0].pad, pad ("bumbo")); // sorted by time
            EXPECT_EQ (copy.notas[2].pad, pad ("fx1"));
        }
        else
        {
            ASSERT_EQ (copy.notas.size(), 1u);
            EXPECT_EQ (copy.notas[0].pad, expected[toca]);
        }
    }

    // Sorting and filtering happen on the copy, so fx1 at beat 1.5 is still first here.
    EXPECT_EQ (r.padroes[2].notas.size(), 3u); // the source is untouched
    EXPECT_EQ (r.padroes[2].notas[0].pad, pad ("fx1"));
}

TEST (GroovanaRhythm, SortKeepsSimultaneousHitsInOrder)
{
    RhythmPart part;
    // The two hits at beat 1.0 stand in descending pad order, so a sort that broke ties by pad, or
    // was not stable, could swap them.
    part.notas = { { 1.0, pad ("caixa"), 90 }, { 1.0, pad ("bumbo"), 91 }, { 0.5, pad ("chimbal"), 92 } };
    sortHits (part);
    EXPECT_EQ (part.notas[0].pad, pad ("chimbal"));
    EXPECT_EQ (part.notas[1].pad, pad ("caixa"));
    EXPECT_EQ (part.notas[2].pad, pad ("bumbo"));
}

TEST (GroovanaRhythm, UsedPadsAreDistinctAndAscending)
{
    Rhythm r;
    r.padroes[9].notas = { { 0.0, pad ("caixa"), 90 }, { 1.0, pad ("caixa"), 90 } };
    EXPECT_EQ (r.usedPads(), std::vector<int> { pad ("caixa") });

    // With this setting copyPart would drop the bumbo hit, yet usedPads must still list it, merged
    // with the pads of part 9.
    r.toca = Rhythm::tocaPercussion; // unfiltered
    r.padroes[0].notas = { { 0.0, pad ("fx2"), 90 }, { 0.0, pad ("bumbo"), 90 } };
    EXPECT_EQ (r.usedPads(), (std::vector<int> { pad ("bumbo"), pad ("caixa"), pad ("fx2") }));
}

TEST (GroovanaRhythm, CopiesShareNothing)
{
    Rhythm a;
    a.name = "Xote";
    a.padroes[0].notas = { { 0.0, 0, 100 } };
    Rhythm b = a;
    // Changes both a nested hit and the name, since a shared hit list would let the edit reach a.
    b.padroes[0].notas[0].v = 1;
    b.name = "Baião";
    EXPECT_EQ (a.padroes[0].notas[0].v, 100);
    EXPECT_EQ (a.name, "Xote");
}

//==============================================================================
TEST (GroovanaRhythmData, PadGainsFromLoopVolumes)
{
    Rhythm r;
    // Gain is 10^(dB / 20), but -60 dB and below give exactly 0. Just above that, -59.9 dB gives
    // about 0.00101, and 6 dB about 1.995.
    r.volumesPads[0] = -60.0f;
    r.volumesPads[1] = -59.9f;
    r.volumesPads[2] = 0.0f;
    r.volumesPads[3] = 6.0f;
    r.volumesPads[4] = -200.0f;
    const RhythmData data (r);
    EXPECT_EQ (data.padGains[0], 0.0f);
    EXPECT_NEAR (data.padGains[1], 0.00101, 0.00001);
    EXPECT_EQ (data.padGains[2], 1.0f);
    EXPECT_NEAR (data.padGains[3], 1.995, 0.001);
    EXPECT_EQ (data.padGains[4], 0.0f);
}

TEST (GroovanaRhythmData, ContentIsJudgedBeforeTheFilter)
{
    Rhythm r;
    r.compasso = 3;
    r.toca = Rhythm::tocaKit;
    r.padroes[1].notas = { { 0.0, pad ("perc1"), 100 } }; // filtered away, still content
    r.padroes[5].nota = 60;                               // external note only
    // A longer part without hits or a note is still empty; its length is 2 bars * 3 beats = 6
    // beats.
    r.padroes[0].compassos = 2;
    r.externo = true;
    r.canal = 10;
    r.forca = 90;
    r.viradaEspera = false;

    const RhythmData data (r);
    EXPECT_EQ (data.compasso, 3);
    EXPECT_TRUE (data.parts[1].notas.empty());
    EXPECT_TRUE (data.hasContent[1]);
    EXPECT_TRUE (data.hasContent[5]);
    EXPECT_FALSE (data.hasContent[0]);
    EXPECT_EQ (data.partLengthBeats (0), 6.0);
    EXPECT_TRUE (data.externo);
    EXPECT_EQ (data.canal, 10);
    EXPECT_EQ (data.forca, 90);
    EXPECT_FALSE (data.viradaEspera);
}

TEST (GroovanaRhythmData, SnapshotDoesNotFollowLaterEdits)
{
    Rhythm r;
    r.padroes[0].notas = { { 2.0, pad ("caixa"), 100 }, { 0.0, pad ("bumbo"), 100 } };
    RhythmData::Ptr data (new RhythmData (r));
    // Both edits come after construction, so the snapshot must keep its two hits, already sorted,
    // and the gain of 1.0 from the default 0 dB.
    r.padroes[0].notas.clear();
    r.volumesPads[0] = -60.0f;
    ASSERT_EQ (data->parts[0].notas.size(), 2u);
    EXPECT_EQ (data->parts[0].notas[0].pad, pad ("bumbo"));
    EXPECT_EQ (data->padGains[0], 1.0f);
}

} // namespace
} // namespace groovana
