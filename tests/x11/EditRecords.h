#pragma once
// Checks on what a plug-in told the host during one gesture.

#include <gtest/gtest.h>

#include <vector>

#include "host/lib/VstHost.h"

namespace x11test {

// Every automation of `index` lies inside a beginEdit / endEdit pair of that index, there is at
// least one, and every bracket is closed; `last` receives the last automated value.
::testing::AssertionResult automatedInsideEditBracket(const std::vector<EditRequest>& sequence,
                                                      VstInt32 index, float& last);

}  // namespace x11test
