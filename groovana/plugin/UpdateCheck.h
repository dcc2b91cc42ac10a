#pragma once

// The update check of the drum machine, started once by the first processor of the process.
// Includes: nothing. Threads: message thread.

namespace groovana
{

/** Starts the check for a newer version; nobody waits for it or reads its result. */
void checkForUpdate();

/** How many update checks this process started (for diagnostics and tests). */
int updateChecksStarted();

} // namespace groovana
