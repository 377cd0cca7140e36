/*
 * Implements MediaService by joining a MediaTracker, which decides what is followed, to the system
 * and the state of the dock run. track hands this object to the tracker as its port, so the
 * private overrides run inside that call: they find windows, move the audio capture, read titles,
 * decode covers and lay the dock out again. The getters afterwards read what the tracker, the
 * capture, the title and the cover hold. The cover picture is kept here and its accent colour in
 * the tracker, so code that drops one has to drop the other.
 */
#include <windows.h>

#include "dock/media_service_win.hpp"

#include <utility>

#include "base/utf.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/hover_win.hpp"
#include "dock/media_capture.hpp"
#include "graphics/wic_image_win.hpp"
#include "shell/window_enum_win.hpp"

namespace vellora::dock {
namespace {

// Gives the owning process, or 0 for a null or destroyed window. Windows can reuse a handle, so
// callers compare the result with the process recorded earlier instead of only asking whether the
// window exists.
std::uint32_t window_process(HWND window) {
    DWORD pid = 0;
    if (window == nullptr || !IsWindow(window)) {
        return 0;
    }
    GetWindowThreadProcessId(window, &pid);
    return static_cast<std::uint32_t>(pid);
}

// The port is a private base, so outside code cannot call the tracker's hooks; only members can
// pass *this as a MediaTrackingPort.
class WorkerMedia final : public MediaService, private MediaTrackingPort {
  public:
    WorkerMedia(DockRun& run, MediaWorkerStarter start_workers, audio::CaptureStarter capture)
        : run_(run), start_workers_(std::move(start_workers)), capture_(std::move(capture)) {}

    // --- MediaService --------------------------------------------------------------------------
    bool has_session() const override { return tracker_.has_session(); }
    // Copies the text out of the tracker's shared pointer. None means either no session or a
    // session without an app id; has_session tells the two apart.
    std::optional<std::string> source_key() const override {
        if (const auto& key = tracker_.source_key()) {
            return *key;
        }
        return std::nullopt;
    }
    // Unknown counts as not playing here; callers that must tell unknown from paused use
    // reported_playing.
    bool playing() const override { return reported_playing().value_or(false); }
    std::optional<bool> reported_playing() const override {
        const auto& info = tracker_.info();
        if (!info || info->playing == PlaybackState::unknown) {
            return std::nullopt;
        }
        return info->playing == PlaybackState::playing;
    }
    std::optional<std::string> title() const override {
        if (const auto& info = tracker_.info()) {
            return info->title;
        }
        return std::nullopt;
    }
    std::optional<std::string> artist() const override {
        if (const auto& info = tracker_.info()) {
            return info->artist;
        }
        return std::nullopt;
    }
    // The dock turned off: what was followed goes, and the next tick asks afresh.
    void forget_session() override {
        // The tracker's forget takes no port and cannot reach the picture, so the cover is reset
        // separately.
        tracker_.forget();
        cover_.reset();
    }
    bool post_command(std::uint8_t button, bool playing) override {
        // The range is checked before the cast, which would accept any number: 2 is passed on, 3
        // is refused.
        if (button > 2) {
            return false;
        }
        return tracker_.post_command(static_cast<media_control::MediaCommand>(button), playing);
    }
    std::optional<CaptureStats> capture_stats() const override { return capture_.stats(); }
    std::uint32_t source_process_id() const override { return tracker_.capture_process(); }
    // Moves the capture without telling the tracker, so source_process_id goes on reporting the
    // process the tracker chose.
    bool set_capture_process(std::uint32_t process_id) override {
        return capture_.follow(process_id);
    }
    SpectrumBands spectrum_bands() const override { return capture_.bands(); }
    std::optional<graphics::Rgb8> cover_colour() const override { return tracker_.cover_accent(); }
    Result<bool> track(Instant now, bool force, MediaCommandRecord& record) override {
        return tracker_.track(now, force, *this, record);
    }
    bool check_title() override {
        // Without a source window this is false and the tracked title is left as it was.
        const auto& window = tracker_.source_window();
        return window && source_title_changed(window->window);
    }
    std::string source_window_title() const override { return title_text(); }
    MediaCounters counters() const override { return tracker_.counters(); }
    std::uint64_t title_changes() const override { return title_.changes; }
    graphics::ImageRef cover_image() const override { return cover_; }

  private:
    // --- MediaTrackingPort ---------------------------------------------------------------------
    std::optional<MediaWorkerPool> start_workers() override {
        // Calling an empty std::function throws, so a run without a starter is answered with none.
        if (!start_workers_) {
            return std::nullopt;
        }
        return start_workers_();
    }
    std::optional<MediaWindow> window_for_app(std::string_view app_id,
                                              std::uint32_t process_id) override {
        return source_window_for_app(
            run_.state.items.items.all, app_id, process_id, [](const shell::WindowEntry& w) {
                const HWND h = reinterpret_cast<HWND>(w.window);
                // window_process gives 0 for a dead window, so an entry with process 0 would match
                // it (0 == 0); the second test rules that out. window_alive guards against the
                // same case.
                return window_process(h) == w.process_id && w.process_id != 0;
            });
    }
    bool window_alive(const MediaWindow& w) override {
        return w.process_id != 0 &&
               window_process(reinterpret_cast<HWND>(w.window)) == w.process_id;
    }
    std::optional<MediaWindow> find_music_client() override {
        const auto found = shell::find_music_client_windows();
        if (!found) {
            return std::nullopt;
        }
        return MediaWindow{reinterpret_cast<std::uintptr_t>(found->first), found->second};
    }
    void follow_capture(std::uint32_t process_id) override { (void)capture_.follow(process_id); }
    bool source_title_changed(std::uintptr_t window) override {
        // The tracked title is pointed at the given window before the comparison; 0 becomes a null
        // handle.
        title_.window = reinterpret_cast<HWND>(window);
        return shell::window_title_changed(title_);
    }
    std::string source_title() override { return title_text(); }
    std::string title_text() const {
        const std::wstring& t = title_.last_title;
        // wchar_t is 16 bits wide on Windows, so the text can be viewed as UTF-16 unit by unit
        // without a copy.
        return utf16_to_utf8_lossy(
            std::u16string_view(reinterpret_cast<const char16_t*>(t.data()), t.size()));
    }
    void source_changed() override {
        run_.state.wave.wave_levels.fill(0);
        run_.state.wave.wave_peaks.fill(0);
        // Popups are closed here only when a media card is open, so a change of source leaves
        // other previews alone.
        if (run_.media_card) {
            close_previews(run_);
        }
    }
    bool media_shown() override { return run_.state.items.media_shown; }
    Result<void> set_media_shown(bool shown) override {
        // The flag is set before the relayout, so the layout code runs with the new value in
        // place.
        run_.state.items.media_shown = shown;
        close_previews(run_);
        return relayout_on_cursor_monitor(run_);
    }
    std::optional<std::optional<graphics::Rgb8>> decode_cover(
        const std::vector<std::uint8_t>& bytes) override {
        auto decoded = graphics::decode_image_bitmap(bytes);
        // The outer none means no picture was kept. A picture without an accent colour returns an
        // engaged outer optional holding none, and the cover stays.
        if (!decoded.ok() || !decoded->image) {
            cover_.reset();
            return std::nullopt;
        }
        cover_ = decoded->image;
        return decoded->accent;
    }
    void drop_cover() override { cover_.reset(); }

    // Held by reference, so the run must outlive this service.
    DockRun& run_;
    MediaWorkerStarter start_workers_;
    MediaCapture capture_;
    MediaTracker tracker_;
    shell::TrackedTitle title_;
    graphics::ImageRef cover_;
};

}  // namespace

std::unique_ptr<MediaService> make_media_service(DockRun& run, MediaWorkerStarter start_workers,
                                                 audio::CaptureStarter start_capture) {
    return std::make_unique<WorkerMedia>(run, std::move(start_workers), std::move(start_capture));
}

}  // namespace vellora::dock
