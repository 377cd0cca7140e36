/*
 * Runs the preview popup over real windows started by AppWindowFixture, from opening through
 * animation steps, hit tests and paging to hiding. The tests pass points in time to the step
 * function instead of sleeping, so the animation is followed without waiting for it. Points are
 * given in screen coordinates and worked out from the popup's current position, which changes
 * while it slides. Every test gets a new popup from the fixture class.
 */
#include "shell/window_preview_win.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "shell/app_window_fixture_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::shell {
namespace {

using std::chrono::milliseconds;
using testing::AppWindowFixture;

// The first call registers the window class and later calls return the stored handle, so the tests
// in this program share one registration attempt.
HINSTANCE dock_class_instance() {
    static const HINSTANCE instance = [] {
        // Another test of this program may have registered the class already.
        (void)windowing::register_dock_window_class();
        return GetModuleHandleW(nullptr);
    }();
    return instance;
}

// Covers the primary monitor only, with its origin at 0, 0.
RECT screen_bounds() {
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

class WindowPreviewOnWine : public ::testing::Test {
  protected:
    void SetUp() override {
        auto made = create_window_preview(dock_class_instance(), 0);
        // A fatal failure here keeps the test body from running, so the tests can dereference
        // preview without checking it.
        ASSERT_TRUE(made.ok()) << made.error().text();
        preview.emplace(std::move(made.value()));
    }
    std::optional<WindowPreview> preview;
};

TEST_F(WindowPreviewOnWine, OpensOverAFixtureWindowWithPlaceholderAndCloses) {
    AppWindowFixture app(L"Preview main");
    ASSERT_TRUE(app.started());
    const std::vector<HWND> windows = {app.window()};
    const RECT bounds = screen_bounds();
    const std::int32_t ax = bounds.right / 2;
    const std::int32_t ay = bounds.bottom - 60;

    // The result is the number of cells shown. It is asserted because the code below reads
    // cells[0].
    ASSERT_EQ(open_window_preview(*preview, windows, ax, ay, bounds, 1.0, nullptr, "  Preview  "),
              1u);
    WindowPreview& p = *preview;
    EXPECT_TRUE(window_preview_shown(p));
    // The spaces around the given name are trimmed, while the cell below takes its title from the
    // window itself.
    EXPECT_EQ(p.app_name, L"Preview");
    ASSERT_EQ(p.cells.size(), 1u);
    EXPECT_EQ(p.cells[0].title, L"Preview main");
    if (!p.cells[0].thumbnail) {
        // No DWM thumbnails under Wine: the placeholder line and the window's icon stand in.
        EXPECT_EQ(p.cells[0].placeholder, "暂时无法显示窗口预览");
    }
    EXPECT_TRUE(p.cells[0].icon);  // no app icon was given
    // One cell: 176 + 2.
    EXPECT_EQ(p.width, 178);
    EXPECT_EQ(p.y, ay - 8 - 135 + 10);  // the opening animation starts 10 DIP low

    // The opening animation settles at the resting place.
    const Instant start = p.animation.start;
    // The opening takes 185 ms, so a step at 90 ms still asks for more and one at 200 ms is past
    // the end.
    EXPECT_TRUE(step_window_preview(p, start + milliseconds(90)));
    EXPECT_FALSE(step_window_preview(p, start + milliseconds(200)));
    EXPECT_EQ(p.y, ay - 8 - 135);
    RECT r{};
    // Asks the system for the real position, to make sure that the step moved the window and not
    // just the stored y.
    GetWindowRect(window_preview_handle(p), &r);
    EXPECT_EQ(r.top, p.y);

    // Hit testing and the actions of a cell.
    const POINT in_cell{p.x + 20, p.y + 60};
    EXPECT_TRUE(preview_contains(p, in_cell));
    EXPECT_EQ(hit_test_window_preview(p, in_cell), PreviewHit::cell(0));
    auto action = preview_hit_action(p, in_cell);
    ASSERT_TRUE(action.ok());
    EXPECT_EQ(action->kind, PreviewAction::Kind::Activate);
    EXPECT_EQ(action->window, windows[0]);
    // 20 pixels left of the cell's right edge and near its top, which is inside the close mark.
    const POINT on_mark{p.x + 4 + 170 - 20, p.y + 15};
    action = preview_hit_action(p, on_mark);
    EXPECT_EQ(action->kind, PreviewAction::Kind::Close);
    EXPECT_TRUE(update_preview_hover(p, on_mark, false).ok());
    EXPECT_EQ(p.hover, PreviewHit::close_mark(0));

    // Closing slides out and hides; the surface is kept for the next open.
    const Instant close_start = start + milliseconds(300);
    begin_preview_close(p, close_start);
    // Closing takes 130 ms: still running after 60, finished and hidden after 140.
    EXPECT_TRUE(step_window_preview(p, close_start + milliseconds(60)));
    EXPECT_FALSE(step_window_preview(p, close_start + milliseconds(140)));
    EXPECT_FALSE(window_preview_shown(p));
    EXPECT_FALSE(IsWindowVisible(window_preview_handle(p)));
    EXPECT_TRUE(p.spare.has_value());
    // The same point hits nothing once the popup is hidden, although its coordinates have not
    // changed.
    EXPECT_FALSE(preview_contains(p, in_cell));
}

TEST_F(WindowPreviewOnWine, WindowsThatCloseWhileShown) {
    AppWindowFixture app(L"Gone main");
    ASSERT_TRUE(app.started());
    const std::vector<HWND> windows = {app.window()};
    const RECT bounds = screen_bounds();
    ASSERT_EQ(open_window_preview(*preview, windows, 300, bounds.bottom - 60, bounds, 1.0, nullptr,
                                  "Gone"),
              1u);
    // From here on the handle in windows is dead while the popup still holds a cell for it.
    // Hovering and paging must cope with that without reporting an error.
    app.end();  // the process and its window go while the popup shows them
    WindowPreview& p = *preview;
    const POINT in_cell{p.x + 20, p.y + 60};
    EXPECT_TRUE(update_preview_hover(p, in_cell, true).ok());
    EXPECT_TRUE(page_window_preview(p, 1).ok());  // one page: nothing to do
    // Index 20 lies far past the single cell and is refused.
    EXPECT_FALSE(activate_preview_cell(p, 20));
    hide_window_preview(p);
    // Opening again for the dead window shows nothing.
    EXPECT_EQ(open_window_preview(p, windows, 300, bounds.bottom - 60, bounds, 1.0, nullptr, ""),
              0u);
    EXPECT_FALSE(window_preview_shown(p));
}

TEST_F(WindowPreviewOnWine, NoRoomShowsNothing) {
    AppWindowFixture app(L"Room main");
    ASSERT_TRUE(app.started());
    const std::vector<HWND> windows = {app.window()};
    const RECT bounds = screen_bounds();
    // An anchor at 12 leaves 12 - 8 - 8 = -4 pixels above it, so the layout is refused and 0 cells
    // are reported.
    EXPECT_EQ(open_window_preview(*preview, windows, 300, 12, bounds, 1.0, nullptr, ""), 0u);
    EXPECT_FALSE(window_preview_shown(*preview));
    // The refusal comes before any surface is kept for reuse.
    EXPECT_FALSE(preview->spare.has_value());
}

TEST_F(WindowPreviewOnWine, PagesThroughManyWindows) {
    // Seven windows of seven processes: two pages of five.
    std::vector<std::unique_ptr<AppWindowFixture>> apps;
    std::vector<HWND> windows;
    for (int i = 0; i < 7; ++i) {
        apps.push_back(std::make_unique<AppWindowFixture>(L"P" + std::to_wstring(i) + L" main"));
        ASSERT_TRUE(apps.back()->started());
        windows.push_back(apps.back()->window());
    }
    // 1000 pixels at scale 1 hold floor((1000 - 26) / 176) = 5 cells, so the page size does not
    // depend on the width of the test machine's screen.
    const RECT bounds{0, 0, 1000, GetSystemMetrics(SM_CYSCREEN)};
    // Reports the five cells of the first page, not all seven windows.
    ASSERT_EQ(open_window_preview(*preview, windows, 500, bounds.bottom - 40, bounds, 1.0, nullptr,
                                  "Many"),
              5u);
    WindowPreview& p = *preview;
    EXPECT_EQ(preview_page_count(p), 2u);
    const POINT previous{p.x + 10, p.y + 140};
    EXPECT_EQ(hit_test_window_preview(p, previous), PreviewHit::none());
    // Paging past either end is not an error and leaves the page as it is.
    EXPECT_TRUE(page_window_preview(p, -1).ok());  // already on the first page
    EXPECT_EQ(p.page, 0u);
    EXPECT_TRUE(page_window_preview(p, 1).ok());
    EXPECT_EQ(p.page, 1u);
    ASSERT_EQ(p.cells.size(), 2u);
    // The second page starts at window index 5.
    EXPECT_EQ(p.cells[0].title, L"P5 main");
    EXPECT_EQ(hit_test_window_preview(p, POINT{p.x + 10, p.y + 140}), PreviewHit::arrow(-1));
    // Asking for the action at an arrow turns the page by itself, so the checks below find the
    // first page and its five cells again.
    auto action = preview_hit_action(p, POINT{p.x + 10, p.y + 140});
    ASSERT_TRUE(action.ok());
    EXPECT_EQ(p.page, 0u);
    EXPECT_EQ(p.cells.size(), 5u);
}

}  // namespace
}  // namespace vellora::shell
