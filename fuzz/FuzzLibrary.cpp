// The library file: the depth-checked parse and every record's reader, as the load does them.
#include "FuzzSupport.h"
#include "common/input/Json.h"
#include "trilhora/model/Show.h"
#include "trilhora/model/Song.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::var root;

    if (common::parseJson (fuzz::text (data, size), root).wasOk() && root.isObject())
    {
        for (const auto* key : { "songs", "shows", "cifras" })
        {
            if (const auto* list = root[key].getArray())
            {
                for (const auto& item : *list)
                {
                    juce::ignoreUnused (tra::Song::fromVar (item));
                    juce::ignoreUnused (tra::Show::fromVar (item));
                    juce::ignoreUnused (tra::Cifra::fromVar (item));
                }
            }
        }
    }

    return 0;
}
