#include "JackClientName.h" // built inside the framework library, which has no include path of ours

#include <atomic>

namespace common
{
namespace
{
std::atomic<const char*> clientName { "JUCEJack" };
}

const char* jackClientName() noexcept
{
    return clientName.load();
}

void setJackClientName (const char* staticName) noexcept
{
    if (staticName != nullptr && *staticName != 0)
        clientName = staticName;
}

} // namespace common
