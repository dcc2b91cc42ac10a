/*
 * Assembles a kit in stages, each filling what the one before left open. The layers listed in
 * kit.json come first; a kit piece that got none from there takes the first audio file of its own
 * folder. Percussion and effect pads are then filled from their folders by position. Problems with
 * kit.json or its files end up in the error text, while failures in the folder stages are silent,
 * and a kit is returned in either case.
 */
#include "groovana/engine/KitLoader.h"
#include "common/input/Json.h"

#include "groovana/engine/PresetState.h"

namespace groovana
{

namespace
{
/** The piece an entry of kit.json names, or -1. */
int pieceOfEntry (const juce::var& entry, int position)
{
    // An entry without "pad" is placed by its position in the array: the first, position 0,
    // becomes old number 1, bumbo.
    if (auto* object = entry.getDynamicObject(); object == nullptr || ! object->hasProperty ("pad"))
        return pieceIndexForLegacyNumber (position + 1);

    const auto pad = entry.getProperty ("pad", {});

    if (pad.isString())
        return pieceIndexForId (pad.toString().trim().toLowerCase());

    // A number out of int range (1e30) must not be cast as it stands: anything outside the
    // pad numbers reads as 0, which names no pad.
    if (pad.isInt() || pad.isInt64() || pad.isDouble())
        return pieceIndexForLegacyNumber (clampedInt (pad, 0, numLegacyPadNumbers + 1, 0));

    return -1;
}

juce::String invalidKitDescription (const juce::String& kitName)
{
    return juce::String::fromUTF8 (u8"O kit.json do kit \"") + kitName + juce::String::fromUTF8 (u8"\" está inválido: usando o primeiro som de cada pasta.");
}

/** Reads kit.json's layers into the kit; returns which pieces it described. */
std::array<bool, numPieces> readKitDescription (Kit& kit, const KitSelection& selection, juce::String& error)
{
    // True only for pieces that received at least one layer; the caller uses the folder fallback
    // for the others.
    std::array<bool, numPieces> described {};

    if (selection.kitFolder.isEmpty())
        return described;

    const auto kitFolder = childFileOf (selection.kitFolder, {});
    const auto description = kitFolder.getChildFile (AudioFolderNames::kitDescription);

    if (! description.exists() || description.isDirectory())
        return described;

    const auto document = common::parseJson (description.loadFileAsString());
    const auto pads = document.getProperty ("pads", {});

    if (! pads.isArray())
    {
        // Nothing is marked as described here, so every kit piece falls back to its folder, as the
        // message says.
        error = invalidKitDescription (selection.kitName);
        return described;
    }

    const auto& entries = *pads.getArray();

    for (int j = 0; j < entries.size(); ++j)
    {
        const auto& entry = entries.getReference (j);
        const auto piece = pieceOfEntry (entry, j);

        // An unknown pad is -1 and has group -1, so this skips it along with percussion and effect
        // ids.
        if (groupOfPad (piece) != PieceGroup::kit)
            continue;

        // Entries naming the same piece add to the same list, so its layers may be spread over
        // several entries.
        auto& layers = kit.piece (piece).layers;

        if (const auto* samples = entry.getProperty ("samples", {}).getArray())
        {
            for (const auto& element : *samples)
            {
                const bool plain = element.isString();
                // A sample is either a plain file name or an object with "file"; anything else
                // becomes empty text and is skipped.
                const auto fileName = plain                                   ? element.toString()
                                      : element.getDynamicObject() != nullptr ? element.getProperty ("file", {}).toString()
                                                                              : juce::String();

                if (fileName.isEmpty())
                    continue;

                juce::String loadError;
                auto layer = loadSampleLayer (childFileOf (kitFolder, fileName).getFullPathName(), loadError);

                if (layer == nullptr)
                {
                    // A later failure replaces this text, and the remaining samples are still
                    // tried.
                    error = loadError;
                    continue;
                }

                const auto velMin = plain ? 1 : clampedInt (element.getProperty ("velMin", 1), 1, 127, 1);
                // The lower bound is the velMin just read, so the range cannot be reversed: with
                // velMin 64, a velMax of 20 does not end up below 64. A plain file name covers 1
                // to 127.
                const auto velMax = plain ? 127 : clampedInt (element.getProperty ("velMax", 127), velMin, 127, 127);
                layer->velMin = velMin;
                layer->velMax = velMax;
                layers.push_back (std::move (layer));
            }
        }

        if (! layers.empty())
            described[(size_t) piece] = true;
    }

    return described;
}
} // namespace

juce::String emptyPadLabel()
{
    return "Vazio";
}

void loadFolderIntoPieces (Kit& kit, int group, const juce::File& folder)
{
    const auto files = listAudioFiles (folder, loadFileLimit);
    const auto pads = piecesInGroup (group);

    // With three files, the first three pads are filled and the other nine are labelled empty.
    // Each pad is cleared first, so calling this on a filled kit leaves no old sounds behind.
    for (size_t n = 0; n < pads.size(); ++n)
    {
        auto& piece = kit.piece (pads[n]);
        piece.label = emptyPadLabel();
        piece.layers.clear();

        if ((int) n >= files.size())
            continue;

        const auto& file = files.getReference ((int) n);
        // The label is set before loading, so a file that fails to load still shows its name, and
        // the next file does not move up into its pad.
        piece.label = sampleDisplayName (file.getFullPathName());

        juce::String ignored;

        if (auto layer = loadSampleLayer (file.getFullPathName(), ignored))
            piece.layers.push_back (std::move (layer));
    }
}

Kit::Ptr loadKitForSelection (const KitSelection& selection, juce::String& error)
{
    Kit::Ptr kit (new Kit());
    kit->name = selection.kitName;

    // These labels last only on the kit pads; loadFolderIntoPieces replaces those of the other two
    // groups below.
    for (int pad = 0; pad < numPieces; ++pad)
        kit->piece (pad).label = pieceDisplayName (pad);

    const auto described = readKitDescription (*kit, selection, error);

    for (auto pad : piecesInGroup (PieceGroup::kit))
    {
        if (described[(size_t) pad])
            continue;

        const auto files = listAudioFiles (pieceFolder (selection, pad), loadFileLimit);

        if (files.isEmpty())
            continue;

        juce::String ignored;

        // Only the first file is tried: if it does not load, the pad stays without layers and
        // error is not touched.
        if (auto layer = loadSampleLayer (files.getFirst().getFullPathName(), ignored))
            kit->piece (pad).layers.push_back (std::move (layer));
    }

    loadFolderIntoPieces (*kit, PieceGroup::percussion, childFileOf (selection.categoryFolder, {}));
    loadFolderIntoPieces (*kit, PieceGroup::effects, effectsFolder());
    return kit;
}

} // namespace groovana
