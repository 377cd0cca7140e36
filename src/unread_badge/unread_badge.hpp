#pragma once
// Unread badges for chat apps: watching a chat app's window for the signs of unread messages on
// a worker of its own and handing the badge state to the dock, which draws it on the app's item.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::unread_badge {}  // namespace vellora::unread_badge
