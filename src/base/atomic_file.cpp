#include "base/atomic_file.hpp"

#include <system_error>

#include "base/guid.hpp"

namespace vellora {

Result<void> write_file_atomically(const std::filesystem::path& folder,
                                   const std::filesystem::path& file_name, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return Error(hresult_from_win32(ec.value()), "cannot create the folder: " + ec.message());
    }
    auto guid = new_guid();
    if (!guid) {
        return std::move(guid).error();
    }
    const std::filesystem::path temp = folder / ("vellora-" + guid_to_hex32(*guid) + ".tmp");
    auto written = detail::write_and_flush(temp, bytes);
    if (written) {
        // The target sits beside the temporary file's resolved path, so a linked folder is
        // written through to where it really is.
        std::error_code resolve_error;
        const auto resolved = std::filesystem::canonical(temp, resolve_error);
        const std::filesystem::path target =
            (resolve_error ? folder : resolved.parent_path()) / file_name;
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
