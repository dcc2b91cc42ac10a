/*
 * Turns piece ids, retired ids, old pad numbers and group numbers into row indices of one constant
 * table, and rows back into text. Text lookups scan the table from the top. An old pad number is
 * first turned into an id and then takes the same path, so it finds its piece wherever that row
 * sits. A failed index lookup gives -1, and the text getters answer an invalid pad with an empty
 * String.
 */
#include "groovana/engine/DrumPieces.h"

namespace groovana
{

// Rows 0 to 11 are the kit, 12 to 23 percussion and 24 to 35 effects. Moving or inserting a row
// changes what stored pad indices mean. Default notes repeat between groups (36 belongs to rows 0,
// 12 and 24), so a note alone does not identify a pad.
const std::array<DrumPiece, numPieces> pieceTable { {
    { "bumbo", 0, "Bumbo", 36, 0xFFFF6B35, 0, "Bumbo", "bumbo bombo kick kik bd bb" },
    { "caixa", 0, "Caixa", 38, 0xFFF7C548, 0, "Caixa", "caixa snare sd sn cx" },
    { "caixa_aro", 0, "Caixa Aro", 40, 0xFFE0A93A, 0, "Caixa Aro", "aro rim rimshot" },
    { "chimbal", 0, "Chimbal", 42, 0xFF4ECDC4, 1, "Chimbal", "chimbal hihat hat hh hi closed fechado" },
    { "chimbal_aberto", 0, "Chimbal Aberto", 46, 0xFF38B2AC, 1, "Chimbal Aberto", "aberto open ohh ha" },
    { "chimbal_pedal", 0, "Chimbal Pedal", 44, 0xFF2C8F8A, 1, "Chimbal Pedal", "pedal chick foot" },
    { "clap", 0, "Clap", 39, 0xFFFFA94D, 0, "Clap", "clap palma cl" },
    { "tom1", 0, "Tom 1", 48, 0xFF5B8CFF, 0, "Tom 1", "tom tom1 t1 hitom" },
    { "tom2", 0, "Tom 2", 45, 0xFF7B6CFF, 0, "Tom 2", "tom tom2 t2 midtom" },
    { "surdo", 0, "Surdo", 43, 0xFFB45CFF, 0, "Surdo", "surdo floor ft lowtom" },
    { "prato_ataque", 0, "Prato Ataque", 49, 0xFFFF5C8A, 0, "Prato Ataque", "prato ataque crash cr pr" },
    { "prato_conducao", 0, u8"Prato Condução", 51, 0xFF3DDC97, 0, "Prato Conducao", "conducao ride rd" },
    { "perc1", 1, "Pad 1", 36, 0xFFE07A3F, 0, "", "" },
    { "perc2", 1, "Pad 2", 37, 0xFFC9652E, 0, "", "" },
    { "perc3", 1, "Pad 3", 38, 0xFFA85426, 0, "", "" },
    { "perc4", 1, "Pad 4", 39, 0xFFD9B45A, 0, "", "" },
    { "perc5", 1, "Pad 5", 40, 0xFFB8953F, 0, "", "" },
    { "perc6", 1, "Pad 6", 41, 0xFFC0694E, 0, "", "" },
    { "perc7", 1, "Pad 7", 42, 0xFF9AD0EC, 0, "", "" },
    { "perc8", 1, "Pad 8", 43, 0xFF7FB3CF, 0, "", "" },
    { "perc9", 1, "Pad 9", 44, 0xFF6FCF97, 0, "", "" },
    { "perc10", 1, "Pad 10", 45, 0xFF56B88A, 0, "", "" },
    { "perc11", 1, "Pad 11", 46, 0xFFD98AD9, 0, "", "" },
    { "perc12", 1, "Pad 12", 47, 0xFFB874C7, 0, "", "" },
    { "fx1", 2, "Efeito 1", 36, 0xFF8F6BFF, 0, "", "" },
    { "fx2", 2, "Efeito 2", 37, 0xFF7A5AE0, 0, "", "" },
    { "fx3", 2, "Efeito 3", 38, 0xFF6A4CC4, 0, "", "" },
    { "fx4", 2, "Efeito 4", 39, 0xFFD65DB1, 0, "", "" },
    { "fx5", 2, "Efeito 5", 40, 0xFFB94C98, 0, "", "" },
    { "fx6", 2, "Efeito 6", 41, 0xFF9C3F80, 0, "", "" },
    { "fx7", 2, "Efeito 7", 42, 0xFF4CC9F0, 0, "", "" },
    { "fx8", 2, "Efeito 8", 43, 0xFF3AA7CC, 0, "", "" },
    { "fx9", 2, "Efeito 9", 44, 0xFF2E87A8, 0, "", "" },
    { "fx10", 2, "Efeito 10", 45, 0xFFFF8FAB, 0, "", "" },
    { "fx11", 2, "Efeito 11", 46, 0xFFE0728F, 0, "", "" },
    { "fx12", 2, "Efeito 12", 47, 0xFFC25A76, 0, "", "" },
} };

namespace
{
struct RetiredId
{
    const char* legacy;
    const char* current;
};

// Each target must be an id in pieceTable: it is resolved by exactIndex, which does not look here
// again, so pointing one retired id at another would give -1.
constexpr RetiredId retiredIds[] {
    { "zabumba", "perc1" },
    { "zabumba_bacalhau", "perc2" },
    { "zabumba_abafado", "perc3" },
    { "cowbell", "perc4" },
    { "cowbell2", "perc5" },
};

// Entry n - 1 answers old number n. The order differs from the table's: number 2 is caixa at row
// 1, but number 4 is tom1 at row 7.
constexpr const char* legacyPadIds[numLegacyPadNumbers] {
    "bumbo",
    "caixa",
    "chimbal",
    "tom1",
    "tom2",
    "surdo",
    "prato_ataque",
    "prato_conducao"
};

int exactIndex (const juce::String& id)
{
    for (size_t i = 0; i < pieceTable.size(); ++i)
        if (id == juce::String::fromUTF8 (pieceTable[i].id))
            return (int) i;

    return -1;
}
} // namespace

int pieceIndexForId (const juce::String& id)
{
    if (id.isEmpty())
        return -1;

    // Current ids are tried first, so a retired spelling can never hide a live row.
    if (auto index = exactIndex (id); index >= 0)
        return index;

    for (auto& r : retiredIds)
        if (id == r.legacy)
            return exactIndex (r.current);

    return -1;
}

int pieceIndexForLegacyNumber (int n)
{
    if (n < 1 || n > numLegacyPadNumbers)
        return -1;

    return pieceIndexForId (legacyPadIds[n - 1]);
}

juce::String partLabel (int part)
{
    // Part 5 gives 'A' + 5, which is "F".
    if (part >= 0 && part <= 7)
        return juce::String::charToString ((juce::juce_wchar) ('A' + part));

    // Part 10 gives 10 - 7 = 3, so "V3".
    if (part >= 8 && part <= 11)
        return "V" + juce::String (part - 7);

    return "Final";
}

std::vector<int> piecesInGroup (int group)
{
    std::vector<int> result;

    // Scanning in table order keeps the result ascending, which the kit loader relies on to pair
    // the n-th file with the n-th pad.
    for (size_t i = 0; i < pieceTable.size(); ++i)
        if (pieceTable[i].group == group)
            result.push_back ((int) i);

    return result;
}

juce::String makeString (const char* utf8)
{
    return utf8 == nullptr ? juce::String() : juce::String::fromUTF8 (utf8);
}

juce::String pieceDisplayName (int pad)
{
    return isValidPad (pad) ? makeString (pieceTable[(size_t) pad].displayName) : juce::String();
}

juce::String pieceId (int pad)
{
    return isValidPad (pad) ? makeString (pieceTable[(size_t) pad].id) : juce::String();
}

} // namespace groovana
