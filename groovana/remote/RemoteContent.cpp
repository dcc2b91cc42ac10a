/*
 * Copies the page and icon bytes, declared here as external arrays with their sizes, into memory
 * blocks that the caller owns.
 */
#include "groovana/remote/RemoteContent.h"

namespace groovana
{

namespace embedded
{
extern const unsigned char phonePage[];
extern const std::size_t phonePageSize;
extern const unsigned char phoneIcon[];
extern const std::size_t phoneIconSize;
} // namespace embedded

juce::MemoryBlock phonePage()
{
    return { embedded::phonePage, embedded::phonePageSize };
}

juce::MemoryBlock phoneIcon()
{
    return { embedded::phoneIcon, embedded::phoneIconSize };
}

} // namespace groovana
