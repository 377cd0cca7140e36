#pragma once
// The dock's application desktop toolbar registration, kept up to date without asking the shell
// again for a request it has already answered. The shell is behind AppBarShell so the rules can
// be driven by a recording fake; appbar_win adapts it to SHAppBarMessage.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/geometry.hpp"

namespace vellora::app_runtime {

inline constexpr std::u16string_view kAppBarMessageName = u"Vellora.Vesk.AppBar";

struct AppBarRequest {
    PixelRect monitor;
    std::int32_t height = 0;

    friend bool operator==(const AppBarRequest&, const AppBarRequest&) = default;
};

// The messages of the registration, as the shell answers them.
class AppBarShell {
  public:
    virtual ~AppBarShell() = default;
    virtual bool register_bar() = 0;                       // ABM_NEW
    virtual PixelRect query_position(PixelRect want) = 0;  // ABM_QUERYPOS, bottom edge
    virtual PixelRect set_position(PixelRect want) = 0;    // ABM_SETPOS, bottom edge
    virtual void remove_bar() = 0;                         // ABM_REMOVE
};

struct AppBarRecord {
    std::optional<AppBarRequest> last_request;
    std::optional<PixelRect> last_set;
    std::uint32_t callback_message = 0;  // 0: the message could not be registered
    bool registered = false;
};

// The strip asked for: the monitor rectangle with its top moved up to bottom - height.
PixelRect appbar_wanted_rect(const PixelRect& monitor, std::int32_t height) noexcept;
// What is set after the shell's query answer: its left, right and bottom, and a top no lower
// than the wanted one and never below the answered bottom.
PixelRect appbar_rect_after_query(const PixelRect& answered, const PixelRect& monitor,
                                  std::int32_t height) noexcept;

// Registers on first use, skips a request equal to the last one, and sets the position only
// when it changed. Returns the last rectangle the shell accepted, or nothing while the bar is
// not registered.
std::optional<PixelRect> update_appbar_record(AppBarRecord& record, AppBarShell& shell,
                                              const PixelRect& monitor, std::int32_t height);

// Ends the registration. The record then starts over: the next update registers again.
void remove_appbar_record(AppBarRecord& record, AppBarShell& shell);

// Forgets the registration without telling the shell (it has forgotten it already, e.g. after
// Explorer restarted).
void forget_appbar_registration(AppBarRecord& record) noexcept;

}  // namespace vellora::app_runtime
