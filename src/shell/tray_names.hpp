#pragma once
// How notification-area icon names are matched: element names are trimmed of Unicode white
// space and compared with ASCII letters folded; the prefix rule also accepts a name followed
// by a separator and more text (a tooltip such as "QQ: 3 new messages").

#include <string>
#include <string_view>

namespace vellora::shell {

bool tray_name_matches_exact(std::string_view element_name, std::string_view wanted);
bool tray_name_matches_prefix(std::string_view element_name, std::string_view wanted);

// The key of a notification-area icon shown on the dock: "vellora:tray:" + lower-cased name.
std::string tray_key_for_name(std::string_view name);

}  // namespace vellora::shell
