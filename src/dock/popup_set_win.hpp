#pragma once
// The dock's own popups that hold Windows resources: the context menu and its submenu, the
// menu's anchor and the popups still playing their close animation.

namespace vellora::dock {

struct PopupSet {};

}  // namespace vellora::dock
