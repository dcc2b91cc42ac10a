/*
 * Pins down the fixed table of 36 pieces and the lookups into it. Indices 0 to 11 are the drum
 * kit, 12 to 23 percussion and 24 to 35 effects. Current ids, retired ids and old numbers all lead
 * to an index in this table, or to -1 when they name nothing, so reordering it would break every
 * lookup.
 */
#include "groovana/engine/DrumPieces.h"

#include <gtest/gtest.h>

using namespace groovana;

TEST (GroovanaDrumPieces, IdLookups)
{
    // Retired ids share an index with a current one: "zabumba" and "perc1" both give 12. Spelling
    // must be exact, including case and spaces.
    const struct
    {
        const char* id;
        int expected;
    } cases[] {
        { "bumbo", 0 },
        { "caixa_aro", 2 },
        { "prato_conducao", 11 },
        { "perc1", 12 },
        { "fx12", 35 },
        { "zabumba", 12 },
        { "zabumba_bacalhau", 13 },
        { "zabumba_abafado", 14 },
        { "cowbell", 15 },
        { "cowbell2", 16 },
        { "Bumbo", -1 },
        { "", -1 },
        { "perc13", -1 },
        { " bumbo", -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (pieceIndexForId (c.id), c.expected);
    }
}

TEST (GroovanaDrumPieces, LegacyNumbersAndPartLabels)
{
    const int legacy[] { -1, 0, 1, 3, 7, 8, 9, 10, 11, -1 }; // n = 0..9
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ (pieceIndexForLegacyNumber (n), legacy[n]) << n;

    EXPECT_EQ (partLabel (0), "A");
    EXPECT_EQ (partLabel (7), "H");
    EXPECT_EQ (partLabel (8), "V1");
    EXPECT_EQ (partLabel (9), "V2");
    EXPECT_EQ (partLabel (11), "V4");

    // Parts 0 to 7 are letters and 8 to 11 are V1 to V4; the numbers tried outside that range read
    // "Final".
    for (int part : { 12, 13, -1, 1000 })
        EXPECT_EQ (partLabel (part), "Final") << part;
}

TEST (GroovanaDrumPieces, TableShapeAndGroups)
{
    std::vector<int> perc, fx;
    for (int i = 12; i < 24; ++i)
        perc.push_back (i);
    for (int i = 24; i < 36; ++i)
        fx.push_back (i);

    EXPECT_EQ (piecesInGroup (1), perc);
    EXPECT_EQ (piecesInGroup (2), fx);
    EXPECT_EQ (piecesInGroup (0).size(), 12u);
    EXPECT_TRUE (piecesInGroup (3).empty());

    const int kitNotes[] { 36, 38, 40, 42, 46, 44, 39, 48, 45, 43, 49, 51 };
    for (int i = 0; i < 36; ++i)
    {
        SCOPED_TRACE (i);
        const auto& p = pieceTable[(size_t) i];
        // Outside the kit the notes run from 36 to 47 and start over with each group: index 23
        // gives 47, index 24 gives 36 again.
        EXPECT_EQ (p.defaultNote, i < 12 ? kitNotes[i] : 36 + (i - 12) % 12);
        EXPECT_EQ (p.hiHatGroup, (i >= 3 && i <= 5) ? 1 : 0);
        EXPECT_EQ (pieceIndexForId (p.id), i); // ids are unique

        // Index 11 is in neither branch because its folder name drops the accents of its display
        // name; it is checked below.
        if (i < 11)
        {
            EXPECT_EQ (makeString (p.folder), makeString (p.displayName));
        }
        else if (i >= 12)
        {
            EXPECT_TRUE (makeString (p.folder).isEmpty() && makeString (p.aliases).isEmpty());
        }
    }

    EXPECT_EQ (pieceDisplayName (11), juce::String::fromUTF8 (u8"Prato Condução"));
    EXPECT_EQ (makeString (pieceTable[11].folder), "Prato Conducao");
    EXPECT_EQ (makeString (nullptr), juce::String());
}

TEST (GroovanaDrumPieces, PadSettingsDefaults)
{
    PadSettings p;
    EXPECT_EQ (p.note, 36);
    EXPECT_EQ (p.chokeNote, -1);
    EXPECT_EQ (p.decay, 1.0f);
    EXPECT_EQ (p.dynamics, 1.0f);
    EXPECT_FALSE (p.mute || p.solo);
    EXPECT_TRUE (p.customSample.isEmpty() && p.sampleFolder.isEmpty());
}
