#include <cstdlib>

#include "lighting/storage.hpp"

namespace vellora::lighting {

std::optional<std::filesystem::path> local_app_data_folder() {
    const char* value = std::getenv("LOCALAPPDATA");
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

}  // namespace vellora::lighting
