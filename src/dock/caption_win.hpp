#pragma once
// The hover caption: a small layered bubble above the hovered slot with the item's name.

namespace vellora::dock {

struct HoverCaption {};

}  // namespace vellora::dock
