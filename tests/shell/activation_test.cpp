/*
 * Drives the decision between bringing an app's window forward and starting the app, against a
 * fake shell environment. Each test arranges windows, processes, tray outcomes and launch results,
 * calls run_app_launch, activate_or_launch or one of their helpers, and then reads the result
 * together with the log of actions the fake recorded. Waiting is measured on the fake's own clock,
 * so timeouts can be compared exactly. One test also sends replies through ShellJobTable, whose
 * jobs run on another thread. Log entries accumulate for the life of an environment, so a fresh
 * one is used wherever earlier actions would blur a check.
 */
#include "shell/activation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "shell/fake_shell_env.hpp"
#include "testing/eventually.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

using namespace std::chrono_literals;
using testing::fake_window;
using testing::FakeShellEnv;
using testing::FakeWindow;

// Every item gets the same Name, so the tests tell items apart by Id, LaunchItem and ImagePath
// alone. Without an image, ImagePath stays empty and the launch item has to identify the program.
App item(std::string id, std::string launch, std::optional<std::string> image = std::nullopt) {
    App a;
    a.Id = std::move(id);
    a.Name = "App";
    a.LaunchItem = std::move(launch);
    a.ImagePath = std::move(image);
    return a;
}

const App kEditor = item("C:\\Ed\\ed.exe", "C:\\Ed\\ed.exe", "C:\\Ed\\ed.exe");

// Compares whole entries, so "activate:1" does not match "activate:10".
bool logged(const FakeShellEnv& env, std::string_view entry) {
    return std::find(env.log.begin(), env.log.end(), entry) != env.log.end();
}

// Looks only for the "launch:" prefix. A start of the Steam client is logged under "steam:" and
// does not count here.
bool launched(const FakeShellEnv& env) {
    return std::any_of(env.log.begin(), env.log.end(),
                       [](const std::string& s) { return s.starts_with("launch:"); });
}

// Success gives an empty string, so comparing with an expected message also fails when the call
// unexpectedly succeeded.
std::string error_text(const Result<LaunchOutcome>& r) {
    return r ? "" : r.error().message();
}

TEST(Activation, NotRunningLaunchesAndStampsTheStart) {
    FakeShellEnv env;
    auto cell = std::make_shared<LaunchStartCell>();
    const ShellJobReply reply = run_app_launch(env, {kEditor, cell, false, false});
    // The path in the reply differs from the one launched, which shows that path and process id
    // come from the launch result and not from the request.
    EXPECT_EQ(reply, ShellJobReply::success(std::string("C:\\started.exe"), 4242u));
    EXPECT_EQ(env.log, (std::vector<std::string>{"launch:C:\\Ed\\ed.exe"}));
    // The start time is read from the environment's clock, so the caller can compare it with other
    // times taken from that clock.
    EXPECT_EQ(cell->get(), env.clock_.now());
    // A failed launch is a failed job.
    env.launch_result = Error(kEFail, "x");
    // The cell is optional: a null one means that nobody wants the start time.
    EXPECT_FALSE(run_app_launch(env, {kEditor, nullptr, false, false}).done());
}

// The dock learns of a job's end only through the table's drain, on another thread than the
// job's; the words activation chose for the user have to survive that trip, and a failure the
// system reported without words leaves the dock's own notice in place.
TEST(Activation, FailureTextsReachTheDrainedReply) {
    const App steam = item("steam", "C:\\Steam\\steam.exe", "C:\\Steam\\steam.exe");
    const App wechat = item("wx", "C:\\WX\\WeChat.exe", "C:\\WX\\WeChat.exe");
    // Lives outside the table because one arrange lambda captures it by reference and runs later,
    // inside the loop.
    FakeWindow refusing = fake_window(10, 5, "C:\\Ed\\ed.exe");
    refusing.accepts_foreground = false;

    struct Case {
        const char* name;
        std::function<void(FakeShellEnv&)> arrange;
        LaunchRequest request;
        HResult hresult;
        std::string notice;
    };
    const std::string fallback = "无法打开应用";
    // Four cases end with wording chosen by the activation code and the generic kEFail. The last
    // keeps the system's own code: Win32 error 2 becomes 0x80070000 | 2 = 0x80070002, and having
    // no text it yields the fallback.
    const Case cases[] = {
        {"tray app unavailable",
         [](FakeShellEnv& env) { env.add_process(9, "C:\\T\\tool.exe"); },
         {item("vellora:tray:tool", "C:\\T\\tool.exe"), nullptr, true, false},
         kEFail,
         kTrayAppUnavailable},
        {"chat app without tray entry",
         [](FakeShellEnv& env) { env.add_process(9, "C:\\WX\\WeChat.exe"); },
         {wechat, nullptr, false, false},
         kEFail,
         kTrayEntryMissing},
        {"foreground refused",
         [&](FakeShellEnv& env) { env.windows = {refusing}; },
         {kEditor, nullptr, true, false},
         kEFail,
         kForegroundFailed},
        {"window never shown",
         [](FakeShellEnv&) {},
         {steam, nullptr, true, false},
         kEFail,
         kNoWindowYet},
        {"system error without text",
         [](FakeShellEnv& env) { env.launch_result = Error::from_win32(2); },
         {kEditor, nullptr, false, false},
         static_cast<HResult>(0x80070002u),
         fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the table because the job uses it by reference on another thread. Locals
        // are destroyed in reverse order, so the table goes first.
        FakeShellEnv env;
        c.arrange(env);
        ShellJobTable table;
        // The request is copied into the job, while env stays shared: the test does not touch env
        // again once the job has started.
        ASSERT_TRUE(table.start(app_job_key(c.request.app.Id),
                                [&env, request = c.request](Sender<ShellJobReply> reply) {
                                    reply.send(run_app_launch(env, request));
                                }));
        std::vector<ShellJobTable::Finished> finished;
        // The job ends at an unknown moment, so the table is drained repeatedly. Polling stops at
        // the first non-empty drain; another one would overwrite the reply just received.
        ASSERT_TRUE(vellora::testing::eventually([&] {
            finished = table.drain();
            return !finished.empty();
        }));
        // Has to be an ASSERT, since the next line indexes the vector. The same goes for done()
        // below, because the error is dereferenced after it.
        ASSERT_EQ(finished.size(), 1u);
        const ShellJobReply& reply = finished[0].reply;
        ASSERT_FALSE(reply.done());
        EXPECT_EQ(reply.error->hresult(), c.hresult);
        EXPECT_EQ(reply.notice_text(fallback), c.notice);
    }
}

TEST(Activation, RunningAppWithVisibleWindowIsActivated) {
    FakeShellEnv env;
    env.windows.push_back(fake_window(10, 5, "C:\\Ed\\ed.exe"));
    env.add_process(5, "C:\\Ed\\ed.exe");
    auto cell = std::make_shared<LaunchStartCell>();
    // The reply carries no path or process id, unlike the reply to a launch, because an existing
    // window was used.
    EXPECT_EQ(run_app_launch(env, {kEditor, cell, false, false}), ShellJobReply::success());
    EXPECT_EQ(env.log, (std::vector<std::string>{"activate:10"}));
    EXPECT_FALSE(cell->get());  // nothing was started
}

TEST(Activation, RefusedForegroundIsReportedNotRelaunched) {
    FakeShellEnv env;
    FakeWindow w = fake_window(10, 5, "C:\\Ed\\ed.exe");
    w.accepts_foreground = false;
    FakeWindow second = fake_window(11, 5, "C:\\Ed\\ed.exe");
    env.windows = {w, second};
    // The refusing window is listed first and a willing one second, so trying the next window
    // would succeed and hide the refusal.
    const auto r = activate_or_launch(env, kEditor, true);
    EXPECT_EQ(error_text(r), "窗口未能切换到前台");
    EXPECT_EQ(r.error().hresult(), kEFail);
    EXPECT_FALSE(logged(env, "activate:11"));  // no second window is tried
    EXPECT_FALSE(launched(env));
}

TEST(Activation, HiddenWindows) {
    FakeShellEnv env;
    FakeWindow hidden = fake_window(10, 5, "C:\\Ed\\ed.exe");
    hidden.visible = false;
    env.windows = {hidden};
    // A single hidden window is unambiguous: it is shown, then activated, and no second instance
    // is started.
    EXPECT_TRUE(activate_or_launch(env, kEditor, true));
    EXPECT_TRUE(logged(env, "show5:10"));
    EXPECT_TRUE(logged(env, "activate:10"));
    EXPECT_FALSE(launched(env));

    // Two hidden candidates: no guessing, the app is started again.
    FakeShellEnv two;
    FakeWindow other = hidden;
    other.entry.window = 11;
    two.windows = {hidden, other};
    EXPECT_TRUE(activate_or_launch(two, kEditor, true));
    EXPECT_TRUE(launched(two));

    // Owned or tool-styled hidden windows are no candidates.
    FakeShellEnv styled;
    FakeWindow tool = hidden;
    // The tool style wins even though the app-window style is set as well.
    tool.style = {false, kWsCaption | kWsSysMenu, kWsExAppWindow | kWsExToolWindow};
    FakeWindow owned = hidden;
    owned.entry.window = 12;
    owned.style.has_owner = true;
    FakeWindow app_styled = hidden;
    app_styled.entry.window = 13;
    app_styled.style = {false, kWsCaption | kWsSysMenu, kWsExAppWindow};
    // Of three hidden windows only 13 qualifies. Counting the other two would make the choice
    // ambiguous and end in a launch, as in the case above.
    styled.windows = {tool, owned, app_styled};
    EXPECT_TRUE(activate_or_launch(styled, kEditor, true));
    EXPECT_TRUE(logged(styled, "show5:13"));
    EXPECT_FALSE(launched(styled));
}

TEST(Activation, NewWindowRequests) {
    FakeShellEnv env;
    env.windows.push_back(fake_window(10, 5, "C:\\Ed\\ed.exe"));
    // The last flag asks for a new window, so the app is started although window 10 is visible;
    // the exact log shows that window 10 is not activated.
    EXPECT_TRUE(run_app_launch(env, {kEditor, nullptr, true, true}).done());
    EXPECT_EQ(env.log, (std::vector<std::string>{"launch:C:\\Ed\\ed.exe"}));

    FakeShellEnv chat;
    const App qq = item("C:\\QQ\\QQ.exe", "C:\\QQ\\QQ.exe", "C:\\QQ\\QQ.exe");
    chat.tray_names_succeed = true;
    chat.windows.push_back(fake_window(20, 6, "C:\\QQ\\QQ.exe"));
    // Chat apps are an exception to the new-window flag: their existing window is activated and no
    // second copy is started.
    EXPECT_TRUE(run_app_launch(chat, {qq, nullptr, true, true}).done());
    EXPECT_TRUE(logged(chat, "activate:20"));  // the visible window comes first
    EXPECT_FALSE(launched(chat));
}

TEST(Activation, TrayItems) {
    const App tray = item("vellora:tray:tool", "C:\\T\\tool.exe");
    FakeShellEnv clicked;
    clicked.tray_item = TrayItemOutcome::Clicked;
    EXPECT_TRUE(activate_or_launch(clicked, tray, true));

    FakeShellEnv gone;  // entry disappeared, program not running: start it
    EXPECT_TRUE(activate_or_launch(gone, tray, true));
    EXPECT_TRUE(launched(gone));

    // With the program running but its tray entry gone, the item reports an error and does not
    // start a second copy.
    FakeShellEnv running;
    running.add_process(9, "C:\\T\\tool.exe");
    EXPECT_EQ(error_text(activate_or_launch(running, tray, true)), "托盘应用当前不可用");
    EXPECT_FALSE(launched(running));

    // NotClicked is an error even though no process runs, unlike the vanished entry above, which
    // leads to a launch.
    FakeShellEnv not_clicked;
    not_clicked.tray_item = TrayItemOutcome::NotClicked;
    EXPECT_EQ(error_text(activate_or_launch(not_clicked, tray, true)), "托盘应用当前不可用");

    // The launch item is the tray id itself, so there is no executable to fall back on.
    FakeShellEnv no_exe;
    EXPECT_EQ(
        error_text(activate_or_launch(no_exe, item("vellora:tray:x", "vellora:tray:x"), true)),
        "托盘应用当前不可用");
}

TEST(Activation, Steam) {
    const App steam = item("steam", "C:\\Steam\\steam.exe", "C:\\Steam\\steam.exe");
    // The window belongs to the helper process, and only program_path points to steam.exe. Its
    // folder is spelled in capitals, so the match has to ignore case.
    FakeWindow main =
        fake_window(30, 8, "C:\\Steam\\bin\\cef\\cef.win7x64\\steamwebhelper.exe", "Steam");
    main.entry.program_path = "C:\\STEAM\\steam.exe";
    main.class_name = "SDL_app";
    main.visible = false;

    FakeShellEnv hidden;
    hidden.windows = {main};
    EXPECT_TRUE(activate_or_launch(hidden, steam, true));
    EXPECT_TRUE(logged(hidden, "show5:30"));
    EXPECT_FALSE(logged(hidden, "steam:C:\\Steam\\steam.exe"));

    // No window and no tray icon: start the client and wait for its window.
    FakeShellEnv cold;
    // windows_after_start holds what the fake lists once the client was started, so the first
    // passes find nothing and a waiting round finds the window.
    FakeWindow appears = main;
    appears.visible = true;
    cold.windows_after_start = {appears};
    EXPECT_TRUE(activate_or_launch(cold, steam, true));
    EXPECT_TRUE(logged(cold, "steam:C:\\Steam\\steam.exe"));

    FakeShellEnv never;
    EXPECT_EQ(error_text(activate_or_launch(never, steam, true)), "应用尚未显示窗口");
    EXPECT_EQ(never.listings, 1 + 1 + 6);  // visible pass, hidden pass, six waiting rounds
    // A fresh ManualClock gives the starting instant, so the difference is the total time waited.
    // It passes on the fake clock only.
    EXPECT_EQ(never.clock_.now() - ManualClock().now(), 2000ms);

    FakeShellEnv fails;
    // A failed client start ends the call with the system's code instead of going on to wait for a
    // window.
    fails.steam_result = Error::from_win32(2);
    EXPECT_EQ(activate_or_launch(fails, steam, true).error().hresult(),
              static_cast<HResult>(0x80070002u));
}

TEST(Activation, WallpaperEngineAndChatApps) {
    FakeShellEnv wallpaper;
    // The image's file name identifies the app. The launch item "x" plays no part: the logged
    // command uses the image path.
    EXPECT_TRUE(activate_or_launch(wallpaper, item("we", "x", "C:\\WE\\Wallpaper64.exe"), true));
    EXPECT_TRUE(logged(wallpaper, "wallpaper:C:\\WE\\Wallpaper64.exe:open"));

    const App wechat = item("wx", "C:\\WX\\WeChat.exe", "C:\\WX\\WeChat.exe");
    FakeShellEnv shown;
    shown.tray_names_succeed = true;
    shown.windows.push_back(fake_window(40, 9, "C:\\WX\\WeChat.exe"));
    shown.windows.back().visible = false;
    // The tray click works, but the only window stays hidden. For a chat app that does not count
    // as shown, so the wait runs out.
    EXPECT_EQ(error_text(activate_or_launch(shown, wechat, true)), "应用尚未显示窗口");
    // The fake writes a comma after each name, hence the trailing one. The order matches the list
    // from tray_chat_icon_names.
    EXPECT_TRUE(logged(shown, "tray_names:微信,WeChat,Weixin,"));
    // The tray click brings the window up: the job waits for it and succeeds.
    shown.windows_after_start = {fake_window(41, 9, "C:\\WX\\WeChat.exe")};
    EXPECT_TRUE(activate_or_launch(shown, wechat, true));
    // The environment served both calls and its log was never cleared, so this rules out a launch
    // in either of them.
    EXPECT_FALSE(launched(shown));

    // Without a usable tray entry the process list decides: a running chat app yields the error, a
    // stopped one is launched.
    FakeShellEnv running;
    running.add_process(9, "C:\\WX\\WeChat.exe");
    EXPECT_EQ(error_text(activate_or_launch(running, wechat, true)), "未找到应用的托盘入口");

    FakeShellEnv stopped;
    EXPECT_TRUE(activate_or_launch(stopped, wechat, true));
    EXPECT_TRUE(launched(stopped));
}

TEST(Activation, WaitIgnoresMinimisedWindows) {
    FakeShellEnv env;
    FakeWindow w = fake_window(10, 5, "C:\\Ed\\ed.exe");
    w.minimized = true;
    env.windows = {w};
    EXPECT_FALSE(wait_for_item_window(env, kEditor));
    // env.windows holds a copy of w, so the change has to be made there; altering w would have no
    // effect.
    env.windows[0].minimized = false;
    EXPECT_TRUE(wait_for_item_window(env, kEditor));
}

TEST(Activation, ShowAndActivateRetries) {
    FakeShellEnv env;
    FakeWindow w = fake_window(10, 5, "C:\\Ed\\ed.exe");
    w.accepts_foreground = false;
    env.windows = {w};
    EXPECT_FALSE(show_and_activate(env, 10, 5));
    // Four attempts and 170 ms in total on the fake clock: the retries are bounded, so a window
    // that keeps refusing cannot hold up the job for long.
    EXPECT_EQ(std::count(env.log.begin(), env.log.end(), "activate:10"), 4);
    EXPECT_EQ(env.clock_.now() - ManualClock().now(), 170ms);
    EXPECT_FALSE(show_and_activate(env, 10, 6));  // the handle belongs to another process now
}

TEST(Activation, ProcessRunningTest) {
    FakeShellEnv env;
    env.add_process(5, "C:\\Ed\\ed.exe");
    EXPECT_TRUE(app_process_running(env, kEditor));
    // The process entry stays the same and only its session changes, so the session alone flips
    // the answer.
    env.sessions[5] = 2;  // another user's session does not count
    EXPECT_FALSE(app_process_running(env, kEditor));

    // A shortcut's executable is a candidate.
    FakeShellEnv lnk;
    // The link's own name, Ed.lnk, matches no process; only its resolved target does.
    lnk.add_process(5, "C:\\Ed\\ed.exe");
    lnk.shortcuts["C:\\Links\\Ed.lnk"] = "C:\\Ed\\ed.exe";
    EXPECT_TRUE(app_process_running(lnk, item("ed", "C:\\Links\\Ed.lnk")));

    // A pin written as an 8.3 short path, or through a link to a file of another name, is found
    // by the process's real file name and path.
    struct Written {
        const char* pin;
        const char* canonical;
    };
    for (const Written& w :
         {Written{"C:\\PROGRA~1\\EDITOR~1\\EDITOR~1.EXE",
                  "C:\\Program Files\\Editor Suite\\Editor.exe"},
          Written{"C:\\Links\\ed.exe", "C:\\Program Files\\Editor Suite\\Editor.exe"}}) {
        SCOPED_TRACE(w.pin);
        FakeShellEnv pinned;
        pinned.add_process(6, "C:\\Program Files\\Editor Suite\\Editor.exe");
        // Supplies the resolved path for the pin. Comparing the pin's own file name would miss the
        // process: ed.exe is not Editor.exe.
        pinned.canonical[w.pin] = w.canonical;
        EXPECT_TRUE(app_process_running(pinned, item("ed", w.pin)));
        // The session rule also holds for matches found through the resolved path.
        pinned.sessions[6] = 2;
        EXPECT_FALSE(app_process_running(pinned, item("ed", w.pin)));
    }

    // A packaged app is found by its app user model id, whatever its file name.
    FakeShellEnv packaged;
    // Host.exe says nothing about the pin, so only the model id can match. It is stored in lower
    // case while the pin uses capitals, so case must not matter.
    packaged.processes->push_back({7, "Host.exe"});
    packaged.identities[7] = ProcessIdentity{"C:\\Apps\\Host.exe", "vendor.app_h!app"};
    EXPECT_TRUE(app_process_running(packaged, item("x", "shell:AppsFolder\\Vendor.App_h!App")));

    // Explorer always runs; only its windows count.
    FakeShellEnv explorer;
    explorer.add_process(3, "C:\\Windows\\explorer.exe");
    const App files = item("Microsoft.Windows.Explorer", "explorer.exe");
    EXPECT_FALSE(app_process_running(explorer, files));
    // The path ends in Explorer.EXE, another spelling than the item's, and is still matched.
    explorer.windows.push_back(fake_window(50, 3, "C:\\Windows\\Explorer.EXE"));
    EXPECT_TRUE(app_process_running(explorer, files));
}

TEST(Activation, ToggleRunningItem) {
    FakeShellEnv env;
    env.windows = {fake_window(10, 5, "C:\\Ed\\ed.exe"), fake_window(11, 5, "C:\\Ed\\ed.exe")};
    env.foreground = 11;
    DockItem d = dock_item_from_app(kEditor);
    d.windows = {env.windows[0].entry, env.windows[1].entry};
    // With the last argument false the call succeeds without acting on any window.
    EXPECT_TRUE(toggle_running_item(env, d, false));
    EXPECT_TRUE(env.log.empty());
    EXPECT_TRUE(toggle_running_item(env, d, true));
    // The item owns the foreground window 11, so that one is acted on, not the first in the list.
    EXPECT_EQ(env.log, (std::vector<std::string>{"show6:11"}));
    env.log.clear();
    // Window 99 does not belong to the item, so the item counts as inactive and its first window
    // is activated.
    env.foreground = 99;
    EXPECT_TRUE(toggle_running_item(env, d, true));
    EXPECT_EQ(env.log, (std::vector<std::string>{"activate:10"}));
    // Only the environment's windows change; the item still lists both entries. A false result
    // shows that visibility is looked up at call time.
    env.windows[0].visible = env.windows[1].visible = false;
    EXPECT_FALSE(toggle_running_item(env, d, true));
}

TEST(Activation, TrayChatIconNames) {
    EXPECT_EQ(tray_chat_icon_names(item("a", "C:\\x\\QQ.exe")), std::vector<std::string>{"QQ"});
    EXPECT_EQ(tray_chat_icon_names(item("a", "C:\\x\\other.exe", "C:\\x\\Weixin.exe")),
              (std::vector<std::string>{"微信", "WeChat", "Weixin"}));
    // An image path takes precedence over the launch item: tim.exe is not a known chat program,
    // and qq.exe is not consulted. The first case has no image, so there the launch item decides.
    EXPECT_EQ(tray_chat_icon_names(item("a", "C:\\x\\qq.exe", "C:\\x\\tim.exe")), std::nullopt);
}

}  // namespace
}  // namespace vellora::shell
