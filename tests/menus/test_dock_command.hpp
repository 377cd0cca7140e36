#pragma once
// The menus carry the dock's commands without knowing them; tests give them a small stand-in.

#include <memory>

namespace vellora {
struct DockCommand {
    int code = 0;
};
}  // namespace vellora

namespace vellora::menus::testing {
inline std::shared_ptr<const DockCommand> command(int code) {
    return std::make_shared<const DockCommand>(DockCommand{code});
}
}  // namespace vellora::menus::testing
