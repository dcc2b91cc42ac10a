#pragma once

// A drum kit as the audio thread plays it: per pad, the tile label and its sample layers.
// A Kit is built completely (kit loader or Session) and never changed after it is handed to the
// drum engine; copies share the layers. Reference counted; the last reference is always dropped
// on the message thread (the engine retires kits, it never frees one on the audio thread).
// Includes: juce_core, our SampleLayer/DrumPieces. Threads: built on the kit thread or the message
// thread, read on the audio thread.

#include "groovana/engine/DrumPieces.h"
#include "groovana/engine/SampleLayer.h"

#include <array>
#include <vector>

namespace groovana
{

struct PieceLayers
{
    juce::String label;                 // text shown on the pad tile
    std::vector<SampleLayerPtr> layers; // in load order
};

class Kit : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Kit>;

    Kit() = default;
    Kit (const Kit& other) :
        juce::ReferenceCountedObject(), name (other.name), pieces (other.pieces) {}

    juce::String name;
    std::array<PieceLayers, numPieces> pieces; // indexed like the piece table

    const PieceLayers& piece (int pad) const noexcept { return pieces[(size_t) pad]; }
    PieceLayers& piece (int pad) noexcept { return pieces[(size_t) pad]; }

    bool hasLayers (int pad) const noexcept { return isValidPad (pad) && ! pieces[(size_t) pad].layers.empty(); }

    /** An empty kit whose labels are the display names (kit pads) and "Vazio" (the others). */
    static Ptr makeEmpty();

    Kit& operator= (const Kit&) = delete;

private:
    JUCE_LEAK_DETECTOR (Kit)
};

} // namespace groovana
