/*
 * Holds one plain process-wide pointer that the setter replaces and the getter hands back.
 */
#include "groovana/editor/StandaloneHost.h"

namespace groovana
{

namespace
{
StandaloneHost* currentHost = nullptr;
}

StandaloneHost* getStandaloneHost() noexcept
{
    return currentHost;
}
void setStandaloneHost (StandaloneHost* host) noexcept
{
    currentHost = host;
}

} // namespace groovana
