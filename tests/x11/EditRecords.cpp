/*
 * Walks the recorded requests in order with one open/closed flag for the index; the first request
 * that breaks the begin, automate, end order ends the walk with a failure that names it.
 */
#include "x11/EditRecords.h"

namespace x11test {

::testing::AssertionResult automatedInsideEditBracket(const std::vector<EditRequest>& sequence,
                                                      VstInt32 index, float& last) {
  bool open = false;
  int automations = 0;
  int brackets = 0;
  for (const EditRequest& request : sequence) {
    // Requests for other parameters may come in between without disturbing this bracket.
    if (request.index != index) continue;
    if (request.opcode == audioMasterBeginEdit) {
      if (open) return ::testing::AssertionFailure() << "beginEdit " << index << " inside one";
      open = true;
    } else if (request.opcode == audioMasterAutomate) {
      if (!open)
        return ::testing::AssertionFailure() << "automation of " << index << " outside a bracket";
      // Written as the walk goes, so a later failure leaves the value seen so far.
      last = request.value;
      ++automations;
    } else if (request.opcode == audioMasterEndEdit) {
      if (!open) return ::testing::AssertionFailure() << "endEdit " << index << " without begin";
      open = false;
      ++brackets;
    }
  }
  if (open) return ::testing::AssertionFailure() << "the bracket of " << index << " stays open";
  if (automations == 0 || brackets == 0)
    return ::testing::AssertionFailure() << "no automation of " << index << " in a bracket";
  return ::testing::AssertionSuccess();
}

}  // namespace x11test
