#pragma once
// The player draws its transport buttons inside a browser view, so no window handle names them;
// they are found in the accessibility tree as three neighbours named previous, play or pause,
// and next. The walk is bounded, since a page's tree can be very large.

#include <cstddef>
#include <memory>
#include <string>

#include "media_control/media_messages.hpp"

namespace vellora::media_control {

inline constexpr int kAccessibleDepthLimit = 24;
inline constexpr std::size_t kAccessibleChildLimit = 256;
inline constexpr int kAccessibleNodeBudget = 1200;

// One object of an accessibility tree.
class AccessibleNode {
  public:
    virtual ~AccessibleNode() = default;
    // How many children the object says it has; 0 when it cannot say.
    virtual std::size_t child_count() = 0;
    // The child at a 1-based index when it is an object of its own; null otherwise.
    virtual std::unique_ptr<AccessibleNode> child(std::size_t index) = 0;
    // The object's own name in UTF-8; empty when it has none.
    virtual std::string name() = 0;
};

// Whether three neighbours, by name, are the player's previous, play/pause and next buttons.
// The names only have to begin with the button texts.
bool is_transport_run(const std::string& first, const std::string& second,
                      const std::string& third);

// Depth-first search below `node` for the run of transport buttons; returns the button for the
// command. `budget` counts the nodes still allowed and is shared by the whole walk.
std::unique_ptr<AccessibleNode> find_transport_buttons(AccessibleNode& node, MediaCommand command,
                                                       int depth, int& budget);

}  // namespace vellora::media_control
