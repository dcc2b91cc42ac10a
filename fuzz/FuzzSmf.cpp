// Standard MIDI Files: the drum machine's MIDI loops and the studio's MIDI parts.
#include "FuzzSupport.h"
#include "groovana/rhythm/MidiLoopFolder.h"
#include "trilhora/audio/MidiPartFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = fuzz::writeScratch ("part.mid", data, size);
    groovana::MidiLoopInfo info;
    groovana::readMidiLoopFile (file, info);
    std::vector<tra::drums::Event> events;
    juce::ignoreUnused (tra::readMidiPart (file, events));
    return 0;
}
