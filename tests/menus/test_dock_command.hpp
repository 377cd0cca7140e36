#pragma once
// The menus carry the dock's commands without knowing them; tests give them a small stand-in.

#include <memory>

namespace vellora::dock {
struct DockCommand {
    int code = 0;
};
}  // namespace vellora::dock

namespace vellora::menus::testing {
inline std::shared_ptr<const dock::DockCommand> command(int code) {
    return std::make_shared<const dock::DockCommand>(dock::DockCommand{code});
}
}  // namespace vellora::menus::testing
