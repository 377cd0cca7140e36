#include "lighting/storage.hpp"

#include <cstdint>
#include <system_error>

#include "base/atomic_file.hpp"
#include "lighting/records_json.hpp"

namespace vellora::lighting {
namespace {

// Files at or above 4 GiB are refused (the data-protection API takes 32-bit sizes).
constexpr std::uintmax_t kLargestProtectedSize = 0xFFFFFFFFu;

Error filesystem_error(std::string_view step, const std::error_code& ec) {
    std::string text(step);
    text += ": ";
    text += ec.message();
    return Error(kEFail, std::move(text));
}

}  // namespace

std::optional<std::filesystem::path> lighting_dir() {
    auto base = local_app_data_folder();
    if (!base || base->empty()) {
        return std::nullopt;
    }
    // One further component that holds a forward slash; Windows reads it as a separator.
    return *base / std::filesystem::path("Vellora/Lighting");
}

std::string temp_file_name(const Guid& guid) {
    return guid_to_hex32(guid) + ".tmp";
}

Result<void> write_atomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path folder = target.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return filesystem_error("create folder", ec);
    }
    auto guid = new_guid();
    if (!guid) {
        return std::move(guid).error();
    }
    const std::filesystem::path temp = folder / temp_file_name(*guid);
    Result<void> outcome = detail::write_and_flush(temp, bytes);
    if (outcome) {
        // The rename happens in the folder the temporary file really lies in.
        const std::filesystem::path real_temp = std::filesystem::canonical(temp, ec);
        if (ec) {
            outcome = filesystem_error("resolve path", ec);
        } else {
            outcome = detail::move_replace(real_temp, real_temp.parent_path() / target.filename());
        }
    }
    if (!outcome) {
        std::filesystem::remove(temp, ec);
    }
    return outcome;
}

Result<void> protect_and_write(DataProtector& protector, const std::filesystem::path& target,
                               std::string_view plaintext) {
    const Error failed = text_error(kSaveLoginFailedText);
    if (plaintext.size() >= kLargestProtectedSize) {
        return failed;
    }
    auto blob = protector.protect(as_bytes(plaintext));
    if (!blob) {
        return failed;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(blob->data()), blob->size());
    if (!write_atomically(target, bytes)) {
        return failed;
    }
    return {};
}

std::optional<SecretBuffer> read_unprotected(DataProtector& protector,
                                             const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size >= kLargestProtectedSize) {
        return std::nullopt;
    }
    auto blob = read_whole_file(path);
    if (!blob || blob->size() >= kLargestProtectedSize) {
        return std::nullopt;
    }
    return protector.unprotect(as_bytes(*blob));
}

Result<void> save_lighting_state(const std::filesystem::path& folder,
                                 const std::vector<Device>& devices, const LampState& state) {
    return write_atomically(folder / std::filesystem::path(kStateFileName),
                            saved_to_text(devices, state));
}

std::optional<Saved> load_saved_lighting(const std::filesystem::path& folder) {
    auto text = read_whole_file(folder / std::filesystem::path(kStateFileName));
    if (!text) {
        return std::nullopt;
    }
    auto saved = saved_from_text(*text);
    if (!saved) {
        return std::nullopt;
    }
    return std::move(*saved);
}

std::string value_comment(const json::Value& v) {
    if (!v.is_object()) {
        return {};
    }
    const json::Value* comment = v.find("comment");
    if (comment == nullptr || !comment->is_string()) {
        return {};
    }
    return *comment->as_string();
}

void wipe_buffer(SecretBuffer& buffer) noexcept {
    buffer.clear();
}

void wipe_account(Account& account) noexcept {
    account.ssecurity.clear();
    account.c_user_id.clear();
    account.device_id.clear();
    account.service_token.clear();
    account.ua.clear();
}

}  // namespace vellora::lighting
