// Helpers of the chart screens' suites: texts, a library in a temporary folder, and closing
// whatever windows and alerts a case left open.
#pragma once

#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace tra::test
{

} // namespace tra::test
