// Trilhora's program entry.
#include "trilhora/app/TrilhoraApplication.h"

START_JUCE_APPLICATION (tra::TrilhoraApplication)
