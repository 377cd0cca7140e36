/*
 * Creates real drag ghost windows and reads their rectangle, styles and visibility back from
 * Windows. The first test takes one ghost through creation, cursor moves, re-raising and
 * destruction, and shows that the ghost remembers the last cursor point it was given. The second
 * creates ghosts from awkward content or sizes and checks that a window of the expected size still
 * results. Messages are pumped after creation in the first test, before the window is inspected.
 */
#include "windowing/drag_ghost_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "graphics/solid_icon_win.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::windowing {
namespace {

using testing::dock_class_instance;
using testing::ex_style;
using testing::pump_messages;
using testing::window_title;

using testing::expect_click_through_popup;
using testing::window_rect;

TEST(DragGhostWindow, HangsOverTheCursorAndFollowsIt) {
    HICON icon = graphics::testing::argb_icon(32, [](int, int) { return 0xFF3070C0u; });
    ASSERT_NE(icon, nullptr);
    auto made = create_drag_icon(dock_class_instance(), PixelPoint{500, 400}, 72,
                                 DragGhostContent{true, icon, "记事本", true});
    DestroyIcon(icon);  // the ghost keeps its picture, not the icon
    ASSERT_TRUE(made.ok()) << made.error().text();
    DragGhost ghost = std::move(made.value());
    // A plain copy of the handle, taken while the ghost still owns the window, so the test can ask
    // about it after the ghost has been destroyed.
    const HWND w = ghost.window.get();
    pump_messages();

    EXPECT_EQ(window_title(w), L"Vellora Drag Icon");
    expect_click_through_popup(w);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_NE(GetForegroundWindow(), w) << "the ghost never takes activation";
    RECT r = window_rect(w);
    // The ghost is centred across the cursor and hangs three quarters of its height above it: 500
    // - 72/2 = 464 and 400 - 72*3/4 = 346.
    EXPECT_EQ(r.left, 464);
    EXPECT_EQ(r.top, 346);
    EXPECT_EQ(r.right - r.left, 72);
    EXPECT_EQ(r.bottom - r.top, 72);

    move_drag_icon(ghost, PixelPoint{600, 300});
    r = window_rect(w);
    EXPECT_EQ(r.left, 564);
    EXPECT_EQ(r.top, 246);
    EXPECT_EQ(r.right - r.left, 72);

    // Moved away behind the ghost's back: the same cursor point does not move it again.
    SetWindowPos(w, nullptr, 10, 20, 72, 72, SWP_NOACTIVATE | SWP_NOZORDER);
    move_drag_icon(ghost, PixelPoint{600, 300});
    r = window_rect(w);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    // Raising it again puts it back where the cursor last left it.
    place_drag_icon(ghost);
    r = window_rect(w);
    EXPECT_EQ(r.left, 564);
    EXPECT_EQ(r.top, 246);
    EXPECT_NE(ex_style(w) & WS_EX_TOPMOST, 0);

    destroy_drag_ghost(ghost);
    // Destroying the ghost ends the window at once, without waiting for messages to be pumped.
    EXPECT_FALSE(IsWindow(w));
    move_drag_icon(ghost, PixelPoint{1, 1});  // a dropped ghost ignores the cursor
    place_drag_icon(ghost);
}

TEST(DragGhostWindow, LetterGhostsAndAnIconThatWillNotConvertAreMade) {
    struct Case {
        const char* name;
        DragGhostContent content;
        std::int32_t size;
    };
    // A handle that is no icon: conversion fails and the GDI fallback draws nothing.
    const HICON bogus = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x1234));
    const Case cases[] = {
        {"letter", DragGhostContent{false, nullptr, "Notepad", false}, 36},
        {"empty_label", DragGhostContent{false, nullptr, "", true}, 36},
        {"unconvertible_icon", DragGhostContent{true, bogus, "x", false}, 72},
        {"no_size", DragGhostContent{false, nullptr, "a", false}, 0},
    };
    for (const Case& c : cases) {
        auto made =
            create_drag_icon(dock_class_instance(), PixelPoint{200, 200}, c.size, c.content);
        ASSERT_TRUE(made.ok()) << c.name << ": " << made.error().text();
        const RECT r = window_rect(made.value().window.get());
        // A size of 0 still gives a 1 x 1 window, while 36 and 72 are used as they are.
        const LONG want = std::max(c.size, 1);
        EXPECT_EQ(r.right - r.left, want) << c.name;
        EXPECT_EQ(r.bottom - r.top, want) << c.name;
    }
}

}  // namespace
}  // namespace vellora::windowing
