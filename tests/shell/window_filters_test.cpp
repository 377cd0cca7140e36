/*
 * Checks the window filtering rules on facts built by hand, so no real window or process has to
 * exist. Small builders make a window that passes, the cases change a few of its facts, and a loop
 * at the end of a table compares the verdicts. Blocks often change one window step by step, so a
 * row inherits what earlier rows set and their order matters. Classification yields a main window,
 * a candidate or a skip; the last test settles candidates against main windows already accepted.
 */
#include "shell/window_filters.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vellora::shell {
namespace {

// Must differ from the process id 100 in app_window(), or the ordinary cases would be skipped as
// the program's own windows.
constexpr std::uint32_t kOwnPid = 7;

// The baseline that classifies as a main window: visible, unowned, 800 x 600 and from a foreign
// process. Tests change single facts of it, so a default that fails a filter would hide what a
// case is meant to show.
WindowBasics app_window() {
    WindowBasics w;
    w.visible = true;
    w.class_name = "AppClass";
    w.style = kWsOverlappedWindow;
    w.rect = PixelRect{0, 0, 800, 600};
    w.process_id = 100;
    return w;
}

// Size is given as width and height and turned into edges offset by 10, so 160 x 72 becomes {10,
// 10, 170, 82}. The owner flag together with caption and system menu makes it a dialog candidate.
WindowBasics dialog(std::int32_t width, std::int32_t height) {
    WindowBasics w = app_window();
    w.class_name = "#32770";
    w.style = kWsCaption | kWsSysMenu;
    w.has_owner = true;
    w.rect = PixelRect{10, 10, 10 + width, 10 + height};
    return w;
}

TEST(WindowFilters, Classification) {
    const EnumerationOptions listing{.include_hidden = false, .accept_dialogs = true};
    struct Case {
        const char* what;
        WindowBasics w;
        EnumerationOptions options;
        WindowRole role;
    };
    std::vector<Case> cases;
    cases.push_back({"plain app window", app_window(), listing, WindowRole::Main});
    {
        WindowBasics w = app_window();
        w.visible = false;
        cases.push_back({"hidden", w, listing, WindowRole::Skip});
        cases.push_back({"hidden, include hidden", w, {true, false}, WindowRole::Main});
    }
    for (const char* cls : {"Progman", "WorkerW", "Shell_TrayWnd", "Windows.UI.Core.CoreWindow"}) {
        WindowBasics w = app_window();
        w.class_name = cls;
        cases.push_back({cls, w, listing, WindowRole::Skip});
    }
    {
        WindowBasics w = app_window();
        w.class_name = "WeChatWxTrayIconMessageWindowClass";
        cases.push_back({"chat tray window", w, listing, WindowRole::Skip});
    }
    {
        WindowBasics w = app_window();
        w.ex_style = kWsExNoActivate;
        cases.push_back({"no-activate", w, listing, WindowRole::Skip});
        // The no-activate bit stays set, so this row proves that the app-window bit outweighs it.
        w.ex_style |= kWsExAppWindow;
        cases.push_back({"no-activate app window", w, listing, WindowRole::Main});
    }
    {
        WindowBasics w = app_window();
        w.ex_style = kWsExToolWindow;
        w.has_owner = false;
        w.style = 0;
        cases.push_back({"tool window, not a dialog", w, listing, WindowRole::Skip});
        // Caption plus system menu is enough to make a tool window a candidate even though it has
        // no owner.
        w.style = kWsCaption | kWsSysMenu;
        cases.push_back({"tool window styled as dialog", w, listing, WindowRole::Candidate});
    }
    {
        WindowBasics w = app_window();
        w.has_owner = true;
        // Ownership alone does not demote a window that carries the app-window style.
        w.ex_style = kWsExAppWindow;
        cases.push_back({"owned app window", w, listing, WindowRole::Main});
    }
    // The minimum of 160 x 72 is inclusive and holds for both sides: 159 x 300 fails on width and
    // 300 x 71 on height, however large the other side is.
    cases.push_back({"dialog 160x72", dialog(160, 72), listing, WindowRole::Candidate});
    cases.push_back({"dialog 159x300", dialog(159, 300), listing, WindowRole::Skip});
    cases.push_back({"dialog 300x71", dialog(300, 71), listing, WindowRole::Skip});
    cases.push_back({"dialog, dialogs off", dialog(400, 300), {false, false}, WindowRole::Skip});
    {
        // A minimised dialog is exempt from the size limit, so 10 x 10 still passes. One that is
        // not minimised needs a rectangle to be measured by.
        WindowBasics w = dialog(10, 10);
        w.minimized = true;
        cases.push_back({"minimised small dialog", w, listing, WindowRole::Candidate});
        w = dialog(400, 300);
        w.rect.reset();
        cases.push_back({"dialog without rectangle", w, listing, WindowRole::Skip});
        w = dialog(400, 300);
        w.class_name = "Other";
        // Caption without system menu does not make a dialog. The modal frame added next does,
        // with the same caption, and the transparent bit on top of both rules the window out
        // again.
        w.style = kWsCaption;
        cases.push_back({"owned caption without sysmenu", w, listing, WindowRole::Skip});
        w.ex_style = kWsExDlgModalFrame;
        cases.push_back({"owned modal frame", w, listing, WindowRole::Candidate});
        w.ex_style |= kWsExTransparent;
        cases.push_back({"owned transparent", w, listing, WindowRole::Skip});
    }
    {
        WindowBasics w = app_window();
        w.ex_style = kWsExLayered;
        // A layered window one pixel wide is skipped although it is 100 high, while 2 x 2 passes.
        // Unlike a dialog, a layered window with no rectangle is kept.
        w.rect = PixelRect{0, 0, 1, 100};
        cases.push_back({"layered 1x100", w, listing, WindowRole::Skip});
        w.rect = PixelRect{0, 0, 2, 2};
        cases.push_back({"layered 2x2", w, listing, WindowRole::Main});
        w.rect.reset();
        cases.push_back({"layered, no rectangle", w, listing, WindowRole::Main});
    }
    {
        WindowBasics w = app_window();
        w.process_id = kOwnPid;
        cases.push_back({"own process", w, listing, WindowRole::Skip});
        w.process_id = 0;
        cases.push_back({"process 0", w, listing, WindowRole::Skip});
    }
    {
        WindowBasics w = app_window();
        // Being minimised excuses cloak value 1 but not 2; the last row still has the minimised
        // flag set from the row before.
        w.cloaked = 1;
        cases.push_back({"cloaked by app", w, listing, WindowRole::Skip});
        w.minimized = true;
        cases.push_back({"cloaked by app, minimised", w, listing, WindowRole::Main});
        w.cloaked = 2;
        cases.push_back({"cloaked by shell", w, listing, WindowRole::Skip});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(classify_window(c.w, c.options, kOwnPid), c.role) << c.what;
    }
}

// Only windows the user can see keep an app from being closed: a tray app's helper windows
// (hidden in one way or another) must not count, its save prompt must.
TEST(WindowFilters, SeenByUser) {
    // Edges are left, top, right, bottom. The second monitor is 120 pixels taller than the first,
    // which leaves a strip below the first that lies inside the bounding box of both but on
    // neither.
    const std::vector<PixelRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}};
    // Supplies a title and both monitors, so a case fails only through the window facts or the
    // field it changes afterwards.
    auto seen = [&](WindowBasics w) {
        SightFacts f;
        f.basics = std::move(w);
        f.title = "Editor";
        f.monitors = monitors;
        return f;
    };
    auto placed = [](WindowBasics w, PixelRect r) {
        w.rect = r;
        return w;
    };
    struct Case {
        const char* what;
        SightFacts facts;
        bool seen;
    };
    std::vector<Case> cases;
    cases.push_back({"app window", seen(app_window()), true});
    cases.push_back({"save prompt", seen(dialog(400, 150)), true});
    {
        // The parked rectangle is 160 x 28 and far from both monitors. Minimised, it still counts
        // as seen; the same place without that flag does not, unless the monitor list is empty,
        // which is taken as unknown and not as nowhere.
        WindowBasics w = placed(app_window(), {-32000, -32000, -31840, -31972});
        w.minimized = true;
        cases.push_back({"minimised, parked off-screen", seen(w), true});
        w.minimized = false;
        cases.push_back({"off-screen", seen(w), false});
        SightFacts unknown = seen(w);
        unknown.monitors.clear();
        cases.push_back({"off-screen, monitors unknown", unknown, true});
    }
    // Only the corner from 0 to 100 on both axes overlaps the first monitor, and that is enough.
    cases.push_back(
        {"partly on the first monitor", seen(placed(app_window(), {-700, -500, 100, 100})), true});
    cases.push_back(
        {"on the second monitor", seen(placed(app_window(), {2000, 100, 2800, 700})), true});
    // At x 100 to 900 and y 1100 to 1150 the window is under the first monitor, so the monitors
    // have to be tested one by one and not as a joint area.
    cases.push_back({"below the shorter monitor only",
                     seen(placed(app_window(), {100, 1100, 900, 1150})), false});
    // The right edge equals the monitor's left edge, 0, so the overlap has no width.
    cases.push_back(
        {"touching a monitor's edge", seen(placed(app_window(), {-800, 0, 0, 600})), false});
    cases.push_back({"zero size", seen(placed(app_window(), {50, 50, 50, 50})), false});
    cases.push_back({"one pixel wide", seen(placed(app_window(), {50, 50, 51, 400})), false});
    {
        WindowBasics w = app_window();
        w.rect.reset();
        cases.push_back({"no rectangle", seen(w), false});
        w = app_window();
        w.visible = false;
        cases.push_back({"hidden", seen(w), false});
        w = app_window();
        w.cloaked = 2;
        cases.push_back({"cloaked", seen(w), false});
        w = app_window();
        w.process_id = kOwnPid;
        cases.push_back({"own process", seen(w), false});
    }
    {
        WindowBasics w = app_window();
        w.ex_style = kWsExLayered;
        SightFacts f = seen(w);
        // Only a constant alpha of 0 hides a layered window: 1 counts as seen, and so does a
        // window with no constant alpha.
        f.layered_alpha = 0;
        cases.push_back({"layered at alpha 0", f, false});
        f.layered_alpha = 1;
        cases.push_back({"layered at alpha 1", f, true});
        f.layered_alpha.reset();
        cases.push_back({"layered, no constant alpha", f, true});
    }
    {
        WindowBasics w = app_window();
        w.ex_style = kWsExToolWindow;
        w.style = 0;
        cases.push_back({"tool window", seen(w), false});
    }
    {
        SightFacts f = seen(app_window());
        f.title.clear();
        cases.push_back({"untitled", f, false});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(window_seen_by_user(c.facts, kOwnPid), c.seen) << c.what;
    }
}

TEST(WindowFilters, TitlesAndAuxiliaryWindows) {
    EXPECT_FALSE(window_title_accepted(""));
    EXPECT_FALSE(window_title_accepted("DWM Notification Window"));
    EXPECT_TRUE(window_title_accepted("x"));

    // Class and host program stay the same in both checks, so the title alone decides here.
    AuxiliaryFacts steam;
    steam.class_name = "vguiPopupWindow";
    steam.title = "Untitled";
    steam.host_image_path = "C:\\Steam\\Steam.exe";
    EXPECT_TRUE(is_auxiliary_window(steam));
    steam.title = "Friends";
    EXPECT_FALSE(is_auxiliary_window(steam));

    AuxiliaryFacts qq;
    qq.class_name = "Chrome_WidgetWin_1";
    qq.title = "x";
    qq.host_image_path = "C:\\QQ\\QQ.exe";
    qq.rect = PixelRect{0, 0, 96, 64};
    EXPECT_TRUE(is_auxiliary_window(qq));
    // The limit of 96 x 64 is inclusive, so one more pixel of width makes it an ordinary window.
    qq.rect = PixelRect{0, 0, 97, 64};
    EXPECT_FALSE(is_auxiliary_window(qq));
    qq.dpi = 144;  // 1.5x: 144 x 96 pixels still count as 96 x 64 DIPs
    qq.rect = PixelRect{0, 0, 144, 96};
    EXPECT_TRUE(is_auxiliary_window(qq));
    // At the size just accepted, a caption is enough to make it a real window. Without a rectangle
    // the size can't be judged, and the window is not treated as auxiliary.
    qq.style = kWsCaption;
    EXPECT_FALSE(is_auxiliary_window(qq));
    qq.style = 0;
    qq.rect.reset();
    EXPECT_FALSE(is_auxiliary_window(qq));
}

TEST(WindowFilters, HelperProcessIdentities) {
    std::set<std::string> files{"D:\\WeGame\\wegame.exe", "C:\\Steam\\steam.exe"};
    // Both predicates hold the set by reference, so erasing a file later changes their answers.
    // The lookup is case-sensitive, so a path must be probed in the spelling stored here.
    PathProbe probe{[&](const std::string& p) { return files.contains(p); },
                    [&](const std::string& p) { return files.contains(p); }};
    // The program is looked for in the folder above QBBlinkTrial. The next two checks fail for
    // different reasons: the wrong folder name, then the right folder with no wegame.exe above it.
    EXPECT_EQ(wegame_browser_identity("D:\\WeGame\\QBBlinkTrial\\Browser.exe", probe),
              "D:\\WeGame\\wegame.exe");
    EXPECT_EQ(wegame_browser_identity("D:\\WeGame\\other\\browser.exe", probe), std::nullopt);
    EXPECT_EQ(wegame_browser_identity("E:\\QBBlinkTrial\\browser.exe", probe), std::nullopt);

    const std::string helper = "C:\\Steam\\bin\\cef\\cef.win7x64\\steamwebhelper.exe";
    EXPECT_EQ(steam_helper_identity(std::nullopt, helper, probe), "C:\\Steam\\steam.exe");
    // An id the window already has wins over the path found from the helper.
    EXPECT_EQ(steam_helper_identity(std::string("W"), helper, probe), "W");
    EXPECT_EQ(steam_helper_identity(std::nullopt, "C:\\Steam\\bin\\x\\cef.win7\\steamwebhelper.exe",
                                    probe),
              std::nullopt);
    // With the file gone the same helper path gives nothing, so the folder layout alone is not
    // enough.
    files.erase("C:\\Steam\\steam.exe");
    EXPECT_EQ(steam_helper_identity(std::nullopt, helper, probe), std::nullopt);

    // The window's own id comes first and the host's is only the fallback.
    EXPECT_EQ(choose_window_app_id(std::string("own"), std::string("host")), "own");
    EXPECT_EQ(choose_window_app_id(std::nullopt, std::string("host")), "host");
}

// Host and owning process are the same here, so process matching in the candidate test does not
// depend on which of the two is used.
WindowEntry entry(WindowHandle h, std::uint32_t pid) {
    WindowEntry e;
    e.title = "w" + std::to_string(h);
    e.window = h;
    e.process_id = pid;
    e.host_process_id = pid;
    return e;
}

std::vector<WindowHandle> handles(const std::vector<WindowEntry>& list) {
    std::vector<WindowHandle> out;
    for (const auto& e : list) {
        out.push_back(e.window);
    }
    return out;
}

// A disabled owner marks its dialog as modal. Window 21 shares process 20 with its disabled owner
// 2 and takes its place, while 31 belongs to process 99 and so leaves owner 3 listed.
TEST(WindowFilters, CandidatesAgainstMainWindows) {
    const std::vector<WindowEntry> accepted{entry(1, 10), entry(2, 20), entry(3, 30)};
    const std::set<WindowHandle> disabled{2, 3};
    auto enabled = [&](WindowHandle h) { return !disabled.contains(h); };
    std::vector<WindowCandidate> candidates{
        {entry(11, 10), true, 1},   // non-modal owned window of an enabled owner: dropped
        {entry(21, 20), true, 2},   // modal dialog of the same process: replaces its owner
        {entry(31, 99), true, 3},   // modal of another process: kept, owner stays
        {entry(41, 40), true, 77},  // owner is no app window: kept
        {entry(51, 10), false, 0},  // tool window of a process with a window: dropped
        {entry(61, 60), false, 0},  // tool window of a process without one: kept
    };
    // Order is checked too: the remaining main windows 1 and 3 come first, then the kept
    // candidates in their given order, so 21 does not move into the slot of window 2.
    EXPECT_EQ(handles(resolve_window_candidates(accepted, candidates, enabled)),
              (std::vector<WindowHandle>{1, 3, 21, 31, 41, 61}));
}

}  // namespace
}  // namespace vellora::shell
