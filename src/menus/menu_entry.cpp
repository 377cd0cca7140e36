#include "menus/menu_entry.hpp"

namespace vellora::menus {

double MenuEntry::height() const noexcept {
    switch (kind) {
        case Kind::Separator:
            return kMenuSeparatorHeight;
        case Kind::Header:
            return kMenuHeaderHeight;
        case Kind::Item:
            return kMenuItemHeight;
    }
    return kMenuItemHeight;
}

}  // namespace vellora::menus
