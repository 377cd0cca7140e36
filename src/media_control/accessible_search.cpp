/*
 * Searches an accessibility tree, depth first, for three neighbouring children named like the
 * transport buttons, and hands back the one the command asks for. Each node checks its own
 * children as a group before descending into them, and the depth, child and node limits end the
 * walk early in large trees.
 */
#include "media_control/accessible_search.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vellora::media_control {
namespace {

bool begins_with(const std::string& name, std::string_view prefix) {
    return name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool is_transport_run(const std::string& first, const std::string& second,
                      const std::string& third) {
    return begins_with(first, "上一首") &&
           (begins_with(second, "播放") || begins_with(second, "暂停")) &&
           begins_with(third, "下一首");
}

std::unique_ptr<AccessibleNode> find_transport_buttons(AccessibleNode& node, MediaCommand command,
                                                       int depth, int& budget) {
    if (depth >= kAccessibleDepthLimit || budget <= 0) {
        return nullptr;
    }
    --budget;
    const std::size_t count = std::min(node.child_count(), kAccessibleChildLimit);
    std::vector<std::unique_ptr<AccessibleNode>> kept;
    for (std::size_t i = 1; i <= count; ++i) {
        // Children that are not objects are left out, so neighbours in `kept` may have had such an
        // element between them.
        if (auto child = node.child(i)) {
            kept.push_back(std::move(child));
        }
    }
    if (kept.size() >= 3) {
        // Names are read once each, and only when a run is looked at.
        std::vector<std::string> names;
        names.reserve(kept.size());
        for (auto& child : kept) {
            names.push_back(child->name());
        }
        for (std::size_t i = 0; i + 2 < kept.size(); ++i) {
            if (is_transport_run(names[i], names[i + 1], names[i + 2])) {
                // The command's value is its offset in the run: for a run starting at 4, `next`
                // (2) takes kept[6]. Ownership moves to the caller, and the other children are
                // released.
                return std::move(kept[i + static_cast<std::size_t>(command)]);
            }
        }
    }
    for (auto& child : kept) {
        if (auto found = find_transport_buttons(*child, command, depth + 1, budget)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace vellora::media_control
