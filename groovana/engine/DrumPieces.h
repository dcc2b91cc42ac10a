#pragma once

// The drum machine's 36 pads: the fixed piece table every per-pad array, record and file is
// indexed by, its lookups, the loop-part labels and the default per-pad settings.
// Includes: juce_core only. Threads: any (the table is constant data).

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace groovana
{

/** One row of the piece table. All members are constant data. */
struct DrumPiece
{
    const char* id;          // stable key (lower case, UTF-8): presets, loop files, phone remote
    int group;               // 0 drum kit, 1 percussion, 2 effects
    const char* displayName; // pad tile text (UTF-8)
    int defaultNote;         // default MIDI note
    juce::uint32 colour;     // ARGB tile colour
    int hiHatGroup;          // 1 for the three hi-hat pieces, else 0
    const char* folder;      // sample folder inside a kit ("" for percussion and effects)
    const char* aliases;     // space-separated lower-case file-name words ("" for percussion and effects)
};

/** Pad groups (the same numbers as the preset's section). */
struct PieceGroup
{
    static constexpr int kit = 0;
    static constexpr int percussion = 1;
    static constexpr int effects = 2;
};

static constexpr int numPieces = 36;
static constexpr int numKitPieces = 12;
static constexpr int numLegacyPadNumbers = 8;

/** The piece table, in pad order (index = pad number everywhere). */
extern const std::array<DrumPiece, numPieces> pieceTable;

/** Index of the row whose id equals the text exactly (case-sensitive); retired ids map to their
    current piece ("zabumba" .. "cowbell2" → perc1 .. perc5); otherwise -1. */
int pieceIndexForId (const juce::String& id);

/** Index of the n-th piece (1..8) of the oldest files' numbering (bumbo, caixa, chimbal, tom1, tom2,
    surdo, prato_ataque, prato_conducao); -1 for any other n. */
int pieceIndexForLegacyNumber (int n);

/** Short label of a loop part: 0..7 "A".."H", 8..11 "V1".."V4", anything else "Final". */
juce::String partLabel (int part);

/** Indices of the rows of a group, ascending; empty for an unknown group. */
std::vector<int> piecesInGroup (int group);

/** A UTF-8 C string as a String; nullptr gives the empty String. */
juce::String makeString (const char* utf8);

/** True when 0 <= pad < numPieces. */
inline bool isValidPad (int pad) noexcept
{
    return pad >= 0 && pad < numPieces;
}

/** Group of a pad, or -1 for an invalid index. */
inline int groupOfPad (int pad) noexcept
{
    return isValidPad (pad) ? pieceTable[(size_t) pad].group : -1;
}

/** Display name of a pad as a String (empty for an invalid index). */
juce::String pieceDisplayName (int pad);

/** Text id of a pad as a String (empty for an invalid index). */
juce::String pieceId (int pad);

/** Per-pad settings: one member of the preset state per pad. Plain value. */
struct PadSettings
{
    static constexpr float silentDb = -60.0f; // at or below: silence

    int note = 36;
    int chokeNote = -1; // -1 none
    float volumeDb = 0.0f;
    float pan = 0.0f;      // -1 left .. +1 right
    float pitch = 0.0f;    // semitones
    float decay = 1.0f;    // 0..1
    float dynamics = 1.0f; // velocity curve exponent
    bool mute = false;
    bool solo = false;
    juce::String customSample;
    juce::String sampleFolder;
};

} // namespace groovana
