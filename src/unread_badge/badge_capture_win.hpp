#pragma once
// The unread-badge tracker's Windows side: reading the chat app's windows, photographing the
// corner of one, and the "wechat-badge" worker that does the photographing off the UI thread.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "graphics/dib_surface_win.hpp"
#include "unread_badge/unread_badge.hpp"

namespace vellora::unread_badge {

// The taskbar button's attention for an app id: 0 none, 1 requested, 2 unknown. Runs on the
// worker thread.
using AttentionQuery = std::function<std::uint8_t(const std::string& app_id)>;

// The window as a watch candidate when its program is the chat app and it is big enough; a
// minimised window counts with its normal size.
std::optional<ChatWindowCandidate> chat_window_geometry(const shell::DockItem& item,
                                                        const shell::WindowEntry& window);

// Photographs the top-left corner of the window's client area into `cached` (made or remade
// to the size the window's scale needs) and looks for the badge: 0 none, 1 badge, 2 when the
// window is not the process's, hidden, minimised or cannot be printed.
std::uint8_t capture_badge_area(HWND window, std::uint32_t process_id,
                                std::optional<graphics::DibSurface>& cached);

// The worker's body: answers requests until either channel closes, then releases its surface.
void badge_capture_worker(Receiver<BadgeRequest> requests, Sender<BadgeReply> replies,
                          const AttentionQuery& attention);

// The system as the tracker sees it, with workers on detached threads named "wechat-badge".
class WindowsBadgeSystem final : public BadgeSystem {
  public:
    explicit WindowsBadgeSystem(AttentionQuery attention) : attention_(std::move(attention)) {}
    std::uint32_t window_process_id(shell::WindowHandle window) override;
    bool window_visible(shell::WindowHandle window) override;
    std::optional<ChatWindowCandidate> chat_window_geometry(
        const shell::DockItem& item, const shell::WindowEntry& window) override;
    std::optional<std::string> process_image_path(std::uint32_t process_id) override;
    bool start_worker(Receiver<BadgeRequest> requests, Sender<BadgeReply> replies) override;

  private:
    AttentionQuery attention_;
};

}  // namespace vellora::unread_badge
