#pragma once
// Reading an app's jump list from the shell: its destination list (named categories and
// tasks) and the application document lists (recent and frequent documents). Synchronous COM
// work on the calling thread; where an interface is missing the list is simply shorter.

#include <windows.h>
#include <shobjidl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dock_item.hpp"
#include "shell/jump_list.hpp"

namespace vellora::shell {

std::vector<JumpListGroup> app_jump_list(const DockItem& item);

// A shell item or a shell link of a list; none when it has no title or target.
std::optional<JumpListEntry> read_jump_item(IUnknown* object, bool task);

// A text beginning with "@" loaded through SHLoadIndirectString (none when that fails or gives
// nothing); any other text unchanged.
std::optional<std::string> resolve_indirect_string(std::string_view text);

std::optional<std::string> item_display_name(IShellLinkW* link, SIGDN form);

}  // namespace vellora::shell
