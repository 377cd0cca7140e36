// The seasonal particles of a running vellora.exe: a chosen season puts a click-through window
// just above the dock's bar, as wide as its content; with the season off there is none.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "dock_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

// Two end-to-end tests start the dock with a prepared preferences file and look for the particle
// window from outside, by title and owning process. The winter test measures that window and
// compares screen captures while the dock is alive, then waits for it to exit, since only the
// report gives the DPI scale that the height check needs. The off test polls for the same window
// and passes if it never turns up.
constexpr wchar_t kOverlayTitle[] = L"Vellora Dock Seasonal Effects";

std::vector<std::wstring> timed_preview(const TempDir& dir, int seconds) {
    return {L"--appearance-preview",  L"--data-dir", (dir / "data").wstring(),       L"--seconds",
            std::to_wstring(seconds), L"--report",   (dir / "report.json").wstring()};
}

// The process's visible particles' window, or none.
HWND overlay_of(DWORD pid) {
    HWND w = nullptr;
    // Passing the last match back in resumes the search after it, so a window with the same title
    // from another process, or a hidden one, is skipped rather than ending the search.
    while ((w = FindWindowExW(nullptr, w, nullptr, kOverlayTitle)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) {
            return w;
        }
    }
    return nullptr;
}

// The screen's pixels in `r` as this moment shows them, layered windows included.
std::vector<std::uint32_t> screen_pixels(const RECT& r) {
    const LONG width = r.right - r.left;
    const LONG height = r.bottom - r.top;
    std::vector<std::uint32_t> pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so the first pixel in memory is the top-left
    // one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory != nullptr && bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT)) {
            // GDI may batch drawing calls; the flush completes the copy before the bitmap's memory
            // is read directly.
            GdiFlush();
            const auto* first = static_cast<const std::uint32_t*>(bits);
            // Rows of 32-bit pixels need no padding, so width times height values lie in one run.
            // The cast comes first so that the product is not computed in LONG.
            pixels.assign(first, first + static_cast<std::size_t>(width) * height);
        }
        // The bitmap has to leave the device context before it can be deleted.
        SelectObject(memory, old);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    return pixels;
}

// An unparsable report or a missing or non-numeric scale gives 0, which the caller rejects before
// using it.
double dpi_scale(const TempDir& dir) {
    auto report = json::parse(dir.read("report.json"));
    if (!report.ok()) {
        return 0;
    }
    const json::Value* scale = report->find("dpi_scale");
    return scale != nullptr ? scale->as_f64().value_or(0) : 0;
}

TEST(DockSeasonal, AChosenSeasonShowsItsWindowAboveTheBar) {
    TempDir dir;
    dir.write("data/preferences.json", R"({"DockSeason":"winter"})");
    DockProcess dock(timed_preview(dir, 3));
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    HWND overlay = nullptr;
    ASSERT_TRUE(
        eventually([&] { return (overlay = overlay_of(dock.pid())) != nullptr; }, 20ms, 20s));
    const LONG_PTR style = GetWindowLongPtrW(overlay, GWL_EXSTYLE);
    EXPECT_EQ(style & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST),
              WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST);
    RECT strip{};
    RECT dock_rect{};
    ASSERT_TRUE(GetWindowRect(overlay, &strip));
    ASSERT_TRUE(GetWindowRect(window, &dock_rect));
    // Over the dock window's transparent top, not beyond its sides or below it.
    EXPECT_GE(strip.left, dock_rect.left);
    EXPECT_LE(strip.right, dock_rect.right);
    EXPECT_GE(strip.top, dock_rect.top);
    EXPECT_LT(strip.bottom, dock_rect.bottom);
    EXPECT_GT(strip.right - strip.left, 200);
    // The flakes fall: the strip does not look the same a moment later.
    const std::vector<std::uint32_t> before = screen_pixels(strip);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(eventually([&] { return screen_pixels(strip) != before; }, 50ms, 2s));

    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value()) << "a timed run ends by itself";
    EXPECT_EQ(*status, 0u);
    const double scale = dpi_scale(dir);
    ASSERT_GT(scale, 0);
    // Adding 0.5 before the cast rounds to the nearest pixel: at scale 1.25, 38 DIP is 47.5 and
    // becomes 48; at 1.5 it is exactly 57.
    EXPECT_EQ(strip.bottom - strip.top, static_cast<LONG>(38 * scale + 0.5));
}

TEST(DockSeasonal, SeasonOffShowsNoWindow) {
    TempDir dir;
    dir.write("data/preferences.json", R"({"DockSeason":"off"})");
    DockProcess dock(timed_preview(dir, 2));
    ASSERT_TRUE(dock.started());
    // The dock's own window must be up first, otherwise finding no overlay would prove nothing.
    ASSERT_NE(dock.wait_for_window(), nullptr);
    bool shown = false;
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    // Absence cannot be waited for, so the loop samples about every 30 ms and stops early only
    // when an overlay appears.
    while (!shown && std::chrono::steady_clock::now() < until) {
        shown = overlay_of(dock.pid()) != nullptr;
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_FALSE(shown);
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
}

}  // namespace
}  // namespace vellora::testing
