#include "unread_badge/badge_capture_win.hpp"

#include <cmath>
#include <cstring>
#include <utility>

#include "base/detached_thread.hpp"
#include "platform/win/optional_api_win.hpp"
#include "shell/process_info_win.hpp"
#include "unread_badge/badge_scan.hpp"

namespace vellora::unread_badge {

namespace {

HWND hwnd_of(shell::WindowHandle w) {
    return reinterpret_cast<HWND>(w);
}

std::uint32_t process_of(HWND window) {
    DWORD process_id = 0;
    return GetWindowThreadProcessId(window, &process_id) != 0 ? process_id : 0;
}

// The value PrintWindow takes for "client area only, content composed by the app too".
constexpr UINT kPrintClientFullContent = 0x1 | 0x2;

}  // namespace

std::optional<ChatWindowCandidate> chat_window_geometry(const shell::DockItem& item,
                                                        const shell::WindowEntry& window) {
    if (!window.process_image_path || !is_chat_app_path(*window.process_image_path)) {
        return std::nullopt;
    }
    const HWND hwnd = hwnd_of(window.window);
    RECT rect{};
    if (IsIconic(hwnd)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (!GetWindowPlacement(hwnd, &placement)) {
            return std::nullopt;
        }
        rect = placement.rcNormalPosition;
    } else if (!GetWindowRect(hwnd, &rect)) {
        return std::nullopt;
    }
    const std::int64_t width = std::int64_t{rect.right} - rect.left;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    const UINT dpi = GetDpiForWindow(hwnd);
    if (width <= 0 || height <= 0 || !chat_window_qualifies(width, height, dpi == 0 ? 96 : dpi)) {
        return std::nullopt;
    }
    return ChatWindowCandidate{
        window.window, window.process_id,
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height),
        window.app_id.value_or(item.Id)};
}

std::uint8_t capture_badge_area(HWND window, std::uint32_t process_id,
                                std::optional<graphics::DibSurface>& cached) {
    if (process_id == 0 || process_of(window) != process_id || !IsWindow(window) ||
        !IsWindowVisible(window) || IsIconic(window)) {
        return kUndecided;
    }
    const UINT dpi = GetDpiForWindow(window);
    if (dpi == 0) {
        return kUndecided;
    }
    const double scale = dpi / 96.0;
    const BadgeCaptureSize size = badge_capture_size(scale);
    if (!cached || cached->width() != size.width || cached->height() != size.height) {
        cached.reset();
        auto surface = graphics::create_dib_surface(size.width, size.height);
        if (!surface.ok()) {
            return kUndecided;
        }
        cached = std::move(*surface);
    }
    const std::size_t count =
        static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    std::uint32_t* pixels = cached->pixels();
    std::memset(pixels, 0, count * sizeof(std::uint32_t));
    const BOOL printed = PrintWindow(window, cached->dc(), kPrintClientFullContent);
    GdiFlush();
    const std::uint8_t verdict =
        printed ? scan_badge_pixels(pixels, count, static_cast<std::size_t>(size.width), scale)
                : std::uint8_t{kUndecided};
    // Nothing of the chat window's content stays in memory between pictures.
    std::memset(pixels, 0, count * sizeof(std::uint32_t));
    return verdict;
}

void badge_capture_worker(Receiver<BadgeRequest> requests, Sender<BadgeReply> replies,
                          const AttentionQuery& attention) {
    // The places in the picture are measured at the window's own scale.
    if (auto* set_awareness = platform::set_thread_dpi_awareness_context()) {
        set_awareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
    std::optional<graphics::DibSurface> surface;
    serve_badge_requests(
        requests, replies,
        [&](shell::WindowHandle window, std::uint32_t process_id) {
            return capture_badge_area(hwnd_of(window), process_id, surface);
        },
        attention);
}

std::uint32_t WindowsBadgeSystem::window_process_id(shell::WindowHandle window) {
    return process_of(hwnd_of(window));
}

bool WindowsBadgeSystem::window_visible(shell::WindowHandle window) {
    return IsWindowVisible(hwnd_of(window)) != FALSE;
}

std::optional<ChatWindowCandidate> WindowsBadgeSystem::chat_window_geometry(
    const shell::DockItem& item, const shell::WindowEntry& window) {
    return unread_badge::chat_window_geometry(item, window);
}

std::optional<std::string> WindowsBadgeSystem::process_image_path(std::uint32_t process_id) {
    return shell::process_image_and_app_id(process_id).image_path;
}

bool WindowsBadgeSystem::start_worker(Receiver<BadgeRequest> requests, Sender<BadgeReply> replies) {
    return start_detached_thread(
        [rx = std::move(requests), tx = std::move(replies), attention = attention_]() mutable {
            badge_capture_worker(std::move(rx), std::move(tx), attention);
        },
        "wechat-badge");
}

}  // namespace vellora::unread_badge
