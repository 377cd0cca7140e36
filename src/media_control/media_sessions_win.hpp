#pragma once
// The system's media sessions through the global media transport controls. Each worker thread
// makes its own backend (in the multithreaded apartment) and keeps the session manager once it
// has it. Every wait on the Windows Runtime is bounded: a call still running at its limit is
// cancelled and counts as failed.

#include <windows.h>

#include <chrono>

#include "base/com_win.hpp"
#include "media_control/media_worker.hpp"
#include "platform/win/media_control_abi_win.hpp"

namespace vellora::media_control {

struct MediaSession {
    ComPtr<platform::media_control_abi::ISession> session;
};

struct SessionWaitLimits {
    std::chrono::milliseconds manager{5000};
    std::chrono::milliseconds call{3000};  // properties, thumbnail reads, transport calls
};

class WinSessionBackend final : public SessionBackend {
  public:
    explicit WinSessionBackend(SessionWaitLimits limits = {}) : limits_(limits) {}

    bool ensure_manager() override;
    SessionRef current_session() override;
    std::optional<std::vector<SessionRef>> sessions() override;
    std::optional<std::string> source_app_id(const SessionRef& session) override;
    PlaybackState playback_state(const SessionRef& session) override;
    std::optional<SessionProperties> media_properties(const SessionRef& session) override;
    std::unique_ptr<ThumbnailStream> open_thumbnail(const SessionProperties& props) override;
    std::optional<SessionControls> controls(const SessionRef& session) override;
    bool try_call(const SessionRef& session, SessionCall call) override;

  private:
    SessionWaitLimits limits_;
    ComPtr<platform::media_control_abi::ISessionManager> manager_;
};

}  // namespace vellora::media_control
