/*
 * Counts requested update checks in one process-wide atomic that both functions share.
 */
#include "groovana/plugin/UpdateCheck.h"

#include <atomic>

namespace groovana
{

namespace
{
std::atomic<int> updateChecks { 0 };
}

void checkForUpdate()
{
    ++updateChecks;
}

int updateChecksStarted()
{
    return updateChecks.load();
}

} // namespace groovana
