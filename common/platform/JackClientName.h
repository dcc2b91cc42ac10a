/*
    The name the audio-device layer gives its JACK client, which patchbays and jack_lsp show
    ("TRILHORA", "Groovana" rather than the framework's default). Each program sets it at start-up,
    before it opens a device.

    Compiled into the framework's library itself and forced into its audio-device module, so it
    includes nothing. Threads: any.
*/
#pragma once

namespace common
{

/** The JACK client name; "JUCEJack" until a program sets one. */
const char* jackClientName() noexcept;

/** Sets the JACK client name; the text must outlive every device (a literal). */
void setJackClientName (const char* staticName) noexcept;

} // namespace common
