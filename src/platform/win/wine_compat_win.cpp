/*
 * Turns the result of wine_get_version into a yes or no: null means no Wine.
 */
#include "platform/win/wine_compat_win.hpp"

#include "platform/win/optional_api_win.hpp"

namespace vellora::platform {

bool running_under_wine() noexcept {
    return platform::wine_get_version() != nullptr;
}

}  // namespace vellora::platform
