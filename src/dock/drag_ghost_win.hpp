#pragma once
// The floating icon that follows a dragged dock item.

namespace vellora::dock {

struct DragGhost {};

}  // namespace vellora::dock
