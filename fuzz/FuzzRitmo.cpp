// ".ritmo" loop files, read from disk as the loop panel reads them.
#include "FuzzSupport.h"
#include "groovana/rhythm/RhythmFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    groovana::Rhythm rhythm;
    groovana::loadRhythmFile (fuzz::writeScratch ("loop.ritmo", data, size), rhythm);
    return 0;
}
