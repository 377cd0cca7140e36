#include "main/run_main.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "testing/temp_dir.hpp"

namespace vellora::main {
namespace {

std::vector<std::u16string> argv(std::initializer_list<const char16_t*> a) {
    std::vector<std::u16string> out;
    for (const char16_t* s : a) {
        out.emplace_back(s);
    }
    return out;
}

TEST(CommandLine, ParseFailures) {
    struct Case {
        std::vector<std::u16string> args;
        const char* error;
    };
    const Case cases[] = {
        {argv({u"--report"}), kMissingOptionValue},
        {argv({u"--bogus"}), kMissingOptionValue},
        {argv({u"--bogus", u"x"}), kUnknownOption},
        {argv({u"--window", u"Dock"}), kUnknownSettingsPage},
        {argv({u"--Quit", u"--quit"}), kUnknownOption},
        {{std::u16string(1, static_cast<char16_t>(0xD800)), u"x"}, kUnknownOption},
    };
    for (const auto& c : cases) {
        auto r = parse_command_line(c.args);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message(), c.error);
    }
}

TEST(CommandLine, FlagsAndValues) {
    auto none = parse_command_line({});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->app);

    auto window = parse_command_line(argv({u"--window", u"dock"}));
    ASSERT_TRUE(window.ok());
    EXPECT_FALSE(window->app);
    EXPECT_EQ(window->settings_page, SettingsFeature::Dock);

    auto bg = parse_command_line(
        argv({u"--background", u"--lighting", u"--popup", u"panel", u"--data-dir", u"--quit"}));
    ASSERT_TRUE(bg.ok());
    EXPECT_TRUE(bg->app && bg->background && !bg->quit);
    EXPECT_EQ(bg->settings_page, SettingsFeature::Lighting);
    EXPECT_EQ(bg->popup, "panel");
    EXPECT_EQ(bg->data_dir,
              std::filesystem::path("--quit"));  // a value is taken whatever it looks like

    auto guard = parse_command_line(argv({u"--taskbar-guard", u"+42", u"--background"}));
    ASSERT_TRUE(guard.ok());
    EXPECT_EQ(guard->guard_pid, 42u);
    EXPECT_EQ(guard->guard_ready_event, "--background");
    EXPECT_FALSE(guard->app);

    auto bad_pid = parse_command_line(argv({u"--taskbar-guard", u"abc"}));
    ASSERT_TRUE(bad_pid.ok());
    EXPECT_FALSE(bad_pid->guard_pid.has_value());
}

TEST(CommandLine, NumbersAndLaterValuesReplaceEarlier) {
    struct Case {
        const char16_t* text;
        std::optional<std::uint64_t> seconds;
        std::optional<std::int64_t> window;
    };
    const Case cases[] = {
        {u"10", 10, 10},
        {u"+7", 7, 7},
        {u"-3", std::nullopt, -3},
        {u"abc", std::nullopt, std::nullopt},
        {u"", std::nullopt, std::nullopt},
        {u"18446744073709551615", 18446744073709551615ull, std::nullopt},
        {u"18446744073709551616", std::nullopt, std::nullopt},
        {u"-9223372036854775808", std::nullopt, INT64_MIN},
        {u"1 ", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_decimal_u64(c.text), c.seconds);
        EXPECT_EQ(parse_decimal_i64(c.text), c.window);
    }
    // A later invalid value clears an earlier valid one.
    auto r = parse_command_line(argv({u"--seconds", u"5", u"--seconds", u"x"}));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->seconds.has_value());
}

struct Calls {
    std::vector<std::string> log;
};

ModeRunners recording_modes(Calls& calls) {
    ModeRunners m;
    m.lighting_self_test = [&](int mode) -> Result<json::Value> {
        calls.log.push_back("lighting " + std::to_string(mode));
        return json::Value::object(
            {{"passed", json::Value::boolean(true)}, {"b", json::Value::null()}});
    };
    m.request_taskbar_restore = [&] {
        calls.log.push_back("restore");
        return true;
    };
    m.verify_saved_wifi = [&]() -> Result<json::Value> {
        calls.log.push_back("wifi");
        return json::Value::object({{"passed", json::Value::string("true")}});
    };
    m.run_taskbar_guard = [&](std::uint32_t pid, const std::string& ev) -> std::uint8_t {
        calls.log.push_back("guard " + std::to_string(pid) + " " + ev);
        return 17;
    };
    m.run_app = [&](const RunOptions& o) -> Result<std::string> {
        calls.log.push_back(o.app ? "app" : "harness");
        return std::string("{\"frames\":1}");
    };
    m.show_error_box = [&](const std::string& text) { calls.log.push_back("box " + text); };
    return m;
}

TEST(RunMain, DispatchOrderAndReports) {
    testing::TempDir dir;
    const std::u16string report = (dir / "r.json").u16string();
    struct Case {
        std::vector<std::u16string> args;
        std::uint8_t status;
        std::vector<std::string> log;
        std::optional<std::string> report;
    };
    const Case cases[] = {
        {{u"--lighting-check", u"--restore-taskbar", u"--report", report},
         0,
         {"lighting 0"},
         R"({"b":null,"passed":true})"},
        {{u"--lighting-verify"}, 1, {}, std::nullopt},
        {{u"--restore-taskbar", u"--verify-saved-wifi"}, 0, {"restore"}, std::nullopt},
        {{u"--verify-saved-wifi", u"--report", report}, 1, {"wifi"}, R"({"passed":"true"})"},
        {{u"--taskbar-guard", u"9", u"Local\\ev"}, 17, {"guard 9 Local\\ev"}, std::nullopt},
        {{u"--taskbar-guard", u"x", u"--background"},
         0,
         {"harness"},
         std::nullopt},  // "--background" is the event name
        {{u"--native-app", u"--taskbar-guard", u"x"}, 0, {"app"}, std::nullopt},
        {{u"--window", u"dock", u"--report", report}, 0, {"harness"}, "{\"frames\":1}"},
        {{u"--report"}, 1, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "r.json");
        Calls calls;
        EXPECT_EQ(run_main_with(c.args, recording_modes(calls)), c.status);
        EXPECT_EQ(calls.log, c.log);
        if (c.report) {
            EXPECT_EQ(dir.read("r.json"), *c.report);
        } else {
            EXPECT_FALSE(dir.exists("r.json"));
        }
    }
}

TEST(RunMain, FailedRunReportsOrShowsBoxUnlessSuppressed) {
    testing::TempDir dir;
    const std::u16string report = (dir / "err.txt").u16string();
    struct Case {
        std::vector<std::u16string> args;
        bool box;
    };
    const Case cases[] = {
        {{}, true},
        {{u"--native-app"}, true},
        {{u"--background"}, false},
        {{u"--quit"}, false},
        {{u"--window", u"home"}, false},  // the harness never shows the box
        {{u"--native-app", u"--report", report}, false},
    };
    for (const auto& c : cases) {
        Calls calls;
        ModeRunners m = recording_modes(calls);
        m.run_app = [](const RunOptions&) -> Result<std::string> {
            return Error(static_cast<HResult>(0x80070005u), "拒绝访问。");
        };
        EXPECT_EQ(run_main_with(c.args, m), 1);
        EXPECT_EQ(calls.log.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(calls.log[0], "box 拒绝访问。");
        }
    }
    EXPECT_EQ(dir.read("err.txt"), "拒绝访问。 (0x80070005)");
}

TEST(RunMain, UnwritableReportFailsTheRun) {
    testing::TempDir dir;
    Calls calls;
    const std::u16string report = (dir / "missing" / "r.json").u16string();
    EXPECT_EQ(run_main_with({u"--lighting-check", u"--report", report}, recording_modes(calls)), 1);
    EXPECT_EQ(run_main_with({u"--native-app", u"--report", report}, recording_modes(calls)), 1);
}

TEST(LoginCheck, FirstEventDecidesTheReport) {
    struct Case {
        std::optional<LoginCheckEvent> event;
        std::string report;
    };
    const Case cases[] = {
        {LoginCheckEvent{true, {'G', 'I', 'F', '8', '9'}, std::nullopt},
         R"({"passed":true,"qr_image_received":true})"},
        {LoginCheckEvent{true, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, std::nullopt},
         R"({"passed":true,"qr_image_received":true})"},
        {LoginCheckEvent{true, {0x89, 'P', 'N', 'G'}, std::nullopt},
         R"({"passed":false,"qr_image_received":false})"},
        {LoginCheckEvent{true, {0xFF, 0xD8, 0xFF}, std::nullopt},
         R"({"passed":true,"qr_image_received":true})"},
        {LoginCheckEvent{false, {}, std::string("网络错误")},
         R"({"error":"网络错误","passed":false})"},
        {LoginCheckEvent{false, {}, std::nullopt},
         R"({"error":"未收到登录二维码。","passed":false})"},
        {std::nullopt, R"({"error":"未收到登录二维码。","passed":false})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::to_compact(login_check_report(c.event), json::KeyOrder::Sorted), c.report);
    }
}

TEST(LoginCheck, CancelsTheWorkerAndWritesReportBesideTheReportFile) {
    testing::TempDir dir;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::filesystem::path seen_folder;
    std::thread worker;
    ModeRunners m;
    m.start_login_job = [&](const std::filesystem::path& folder) -> Result<LoginCheckJob> {
        seen_folder = folder;
        auto [tx, rx] = make_channel<LoginCheckEvent>(4);
        worker = std::thread([tx = std::move(tx)]() mutable {
            tx.send(LoginCheckEvent{true, {'G', 'I', 'F'}, std::nullopt});
        });
        return LoginCheckJob{std::move(rx), cancel};
    };
    const std::u16string report = (dir / "login.json").u16string();
    EXPECT_EQ(run_main_with({u"--lighting-login-check", u"--report", report}, m), 0);
    worker.join();
    EXPECT_TRUE(cancel->load());
    EXPECT_EQ(seen_folder, dir.path());
    EXPECT_EQ(dir.read("login.json"), R"({"passed":true,"qr_image_received":true})");

    // A worker that ends without a word fails the check at once.
    m.start_login_job = [&](const std::filesystem::path&) -> Result<LoginCheckJob> {
        auto [tx, rx] = make_channel<LoginCheckEvent>(1);
        return LoginCheckJob{std::move(rx), cancel};
    };
    EXPECT_EQ(run_main_with({u"--lighting-login-check", u"--report", report}, m), 1);
}

}  // namespace
}  // namespace vellora::main
