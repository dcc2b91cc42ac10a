/*
 * Copies each array compiled in from the generated header into a new MemoryBlock; sizeof gives the
 * byte count, so these must stay true arrays.
 */
#include "trilhora/remote/RemotePages.h"

#include "RemotePagesData.h" // generated from pages/ when configuring

namespace tra::remotePages
{

juce::MemoryBlock controllerPage()
{
    return { remotePagesData::controller, sizeof (remotePagesData::controller) };
}
juce::MemoryBlock bandPage()
{
    return { remotePagesData::band, sizeof (remotePagesData::band) };
}
juce::MemoryBlock icon()
{
    return { remotePagesData::icon, sizeof (remotePagesData::icon) };
}

} // namespace tra::remotePages
