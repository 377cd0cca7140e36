#include "base/atomic_file.hpp"

#include <system_error>

#include "base/guid.hpp"

namespace vellora {

Result<void> write_file_atomically(const std::filesystem::path& folder, const std::filesystem::path& file_name,
                                   std::string_view bytes) {
    auto guid = new_guid();
    if (!guid) {
        return std::move(guid).error();
    }
    const std::filesystem::path temp = folder / ("vellora-" + guid_to_hex32(*guid) + ".tmp");
    const std::filesystem::path target = folder / file_name;
    auto written = detail::write_and_flush(temp, bytes);
    if (written) {
        written = detail::move_replace(temp, target);
    }
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
    }
    return written;
}

Result<void> replace_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    return write_file_atomically(target.parent_path(), target.filename(), bytes);
}

}  // namespace vellora
