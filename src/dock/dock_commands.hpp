#pragma once
// The dock's commands and preference saves: the state they keep between calls.

namespace vellora::dock {

// The settings notice, the pending size controls and their pre-drag snapshot.
struct CommandState {};

}  // namespace vellora::dock
