// The self-test's run: a private temporary folder, the tone fixtures and the test song, the
// check groups in their order, the report text, and the folder removed at the end. The
// engine is driven through its callback only; no audio device is opened.
#pragma once

#include "trilhora/audio/AudioEngine.h"

namespace tra
{

/** Runs every check group with the engine and returns the whole report, final line included
    (LF line ends); passed tells whether every check passed. */
juce::String runSelfTestChecks (AudioEngine& engine, bool& passed);

} // namespace tra
