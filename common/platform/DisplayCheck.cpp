#include "common/platform/DisplayCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace common
{

bool hasDisplay()
{
#if JUCE_LINUX || JUCE_BSD
    // The framework falls back to ":0" without DISPLAY; a terminal without a graphical session
    // has no display of its own, whatever else runs on the machine.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).trim().isEmpty())
        return false;
#endif

    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::String noDisplayText (const juce::String& programName)
{
    return programName + juce::String::fromUTF8 (u8": nenhuma tela foi encontrada (a variável DISPLAY não está definida "
                                                 u8"ou o servidor gráfico não responde). Abra o programa dentro da "
                                                 u8"sessão gráfica do computador.");
}

bool checkDisplay (const juce::String& programName)
{
    if (hasDisplay())
        return true;

    std::cerr << noDisplayText (programName).toStdString() << std::endl;
    return false;
}

} // namespace common
