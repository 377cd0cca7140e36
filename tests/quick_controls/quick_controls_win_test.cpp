/*
 * Opens real quick-controls windows, as popups and as a hosted child, and checks their size,
 * place, input and closing. The workers behind them are scripted and answer on the calling thread,
 * so no device or network takes part. A reply waits in its channel until a tick reads it, which is
 * why tests tick before they look at its effect. Time is passed in as instants counted from one
 * start value, so slides and fades are stepped without sleeping. Input goes straight to the
 * panel's message handler, and the results are read back from the panel state and from the window
 * itself.
 */
#include "quick_controls/quick_controls_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/com_win.hpp"
#include "quick_controls/panel_layout.hpp"
#include "quick_controls/panel_window.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::quick_controls {
namespace {

using namespace std::chrono_literals;
using windowing::testing::dock_class_instance;
using windowing::testing::pump_messages;
using windowing::testing::window_rect;
using windowing::testing::window_title;

// Answers from a script: list rows at once, device refreshes when the test says so, and a
// connect that keeps what it was handed.
class ScriptedWorkers final : public PanelWorkers {
  public:
    std::vector<PanelRow> rows;
    // A stored sender keeps its channel open, so the panel goes on waiting until the test sends
    // something.
    std::vector<Sender<DeviceStatus>> refreshes;
    std::vector<std::string> passwords;
    std::vector<QuickPage> lists;

    void run_device_refresh(Sender<DeviceStatus> reply) override {
        refreshes.push_back(std::move(reply));
    }
    void run_list_job(QuickPage page, Sender<ActionResult> reply) override {
        lists.push_back(page);
        action_result::List list;
        list.page = page;
        // The rows are copied when the job runs, so a test must set them before it opens the
        // window.
        list.rows = rows;
        reply.send(std::move(list));
    }
    // The empty jobs take the sender by value and drop it on return, so the panel gets a closed
    // channel and no reply.
    void run_radio_toggle(std::uint32_t, std::uint8_t, QuickPage, Sender<ActionResult>) override {}
    void run_mute_toggle(Sender<ActionResult>) override {}
    void run_night_light_toggle(std::uint8_t, Sender<ActionResult>) override {}
    void run_device_action(QuickPage page, PanelRow, SecretBuffer password,
                           Sender<ActionResult> reply) override {
        // Copied into a string, because the buffer parameter ends with this call.
        passwords.emplace_back(password.view());
        reply.send(action_result::Outcome{page, true, "已连接。"});
    }
    void run_lamp_read(LampJobArgument, Sender<lighting::LampResult>) override {}
    void run_lamp_refresh(LampJobArgument, Sender<ActionResult>) override {}
    void run_lamp_power(LampJobArgument, std::uint8_t, Sender<ActionResult>) override {}
    void run_lamp_list(std::shared_ptr<lighting::SharedLightingClient>,
                       std::optional<lighting::LampState>, Sender<ActionResult>) override {}
    void run_seat_sensing(LampJobArgument, bool, Sender<ActionResult>) override {}
    void run_set_property(LampJobArgument, std::string, json::Value,
                          Sender<ActionResult>) override {}
    void run_apply_recipe(LampJobArgument, lighting::Recipe, Sender<ActionResult>) override {}
    std::optional<lighting::QrLoginHandle> start_qr_login() override { return std::nullopt; }
    bool lighting_account_saved() override { return false; }
    std::uint64_t refresh_controller(lighting::LampController&, bool) override { return 0; }
    ControllerSource controller_source() override {
        return
            [](const lighting::Device&, const lighting::LampState*) { return LampControllerRef{}; };
    }
    std::optional<std::filesystem::path> lighting_folder() override { return std::nullopt; }
    void cancel_recipe_run(std::string_view) override {}
};

constexpr PixelRect kWork{0, 0, 1600, 900};
// Leaves room for the largest panel tried: 336 × 280 at scale 1.5 is 504 × 420 and covers x 996 to
// 1500 and y 460 to 880, so the work area does not push it aside.
constexpr PixelPoint kAnchor{1500, 880};

class QuickControlsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(dock_class_instance(), nullptr); }

    QuickControlsOptions options(QuickPage page, double scale = 1) const {
        QuickControlsOptions o;
        o.instance = dock_class_instance();
        o.page = page;
        o.scale = scale;
        o.work_area = kWork;
        o.anchor = kAnchor;
        o.background = "#202428";
        o.workers = workers;
        return o;
    }

    std::unique_ptr<QuickControlsWindow> open(const QuickControlsOptions& o) {
        auto made = create_quick_controls(o, start);
        // An ASSERT needs a function returning void, so the failure is recorded here and null is
        // returned; callers must check the pointer before use.
        EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().text());
        return made.ok() ? std::move(*made) : nullptr;
    }

    void tick(QuickControlsWindow& w, Instant at) {
        // Queued window messages are handled first, then the panel moves on to the given time.
        pump_messages();
        auto ticked = tick_quick_controls(w, at);
        ASSERT_TRUE(ticked.ok()) << ticked.error().text();
    }

    // The opening slide is over and the window sits where the panel places it.
    void settle(QuickControlsWindow& w) { tick(w, start + 1s); }

    // The screen point of a panel DIP point of an open popup.
    static PixelPoint screen_of(const QuickControlsWindow& w, float x, float y) {
        const QuickControlsPanel& p = quick_controls_state(w);
        // The position comes from the panel's layout and not from the window, so it is right once
        // the opening slide has ended. At scale 1.5 a point 10 DIP in lies 15 pixels from the
        // origin.
        const PixelPoint origin = quick_popup_position(p.frame, p.anchor, p.work_area);
        return {origin.x + static_cast<std::int32_t>(std::lround(x * p.frame.scale)),
                origin.y + static_cast<std::int32_t>(std::lround(y * p.frame.scale))};
    }

    static Result<PanelResult> send_mouse(QuickControlsWindow& w, UINT message, PixelPoint screen) {
        HWND hwnd = quick_controls_hwnd(w);
        POINT client{screen.x, screen.y};
        // Mouse messages carry client coordinates. The message is handed to the panel directly and
        // does not pass through the queue.
        ScreenToClient(hwnd, &client);
        const MSG msg{hwnd, message, 0, MAKELPARAM(client.x, client.y), 0, {}};
        return on_quick_controls_message(w, msg);
    }

    static std::optional<PanelHitRegion> region_of(const QuickControlsWindow& w, PanelKind kind) {
        for (const PanelHitRegion& r : quick_controls_state(w).regions) {
            // The first region of the kind wins; nullopt means the panel offers no such target at
            // present.
            if (r.kind == static_cast<std::uint32_t>(kind)) {
                return r;
            }
        }
        return std::nullopt;
    }

    CoInitScope com_{COINIT_APARTMENTTHREADED};
    std::shared_ptr<ScriptedWorkers> workers = std::make_shared<ScriptedWorkers>();
    Instant start = system_clock().now();
};

TEST_F(QuickControlsWindowTest, PopupOpensOnEveryPageAtItsSize) {
    struct Case {
        QuickPage page;
        double height;  // default tiles: Wi-Fi, Bluetooth, night light and the volume row
    };
    // The scripted workers have no rows here, so the list pages are measured at their empty
    // heights.
    const std::vector<Case> cases = {
        {QuickPage::Overview, 280},  {QuickPage::Editor, 232}, {QuickPage::Wifi, 120},
        {QuickPage::Bluetooth, 120}, {QuickPage::Audio, 110},  {QuickPage::Background, 110},
        {QuickPage::Lighting, 114},  {QuickPage::Dock, 260},
    };
    for (const double scale : {1.0, 1.5}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "page " << static_cast<int>(c.page) << " scale " << scale);
            auto w = open(options(c.page, scale));
            ASSERT_TRUE(w);
            settle(*w);
            const QuickControlsPanel& p = quick_controls_state(*w);
            EXPECT_EQ(p.page, c.page);
            EXPECT_DOUBLE_EQ(p.frame.height, c.height);
            // The frame must agree with what the size function gives for the same state, so the
            // two cannot drift apart unnoticed.
            EXPECT_DOUBLE_EQ(quick_panel_size(p, lighting_layout_facts(p.lighting)).height,
                             p.frame.height);
            HWND hwnd = quick_controls_hwnd(*w);
            ASSERT_TRUE(IsWindow(hwnd));
            EXPECT_EQ(window_title(hwnd), kQuickControlsTitle);
            EXPECT_TRUE(IsWindowVisible(hwnd));
            const RECT r = window_rect(hwnd);
            // The window is measured in pixels and the frame in DIPs: the Editor page, 336 × 232,
            // becomes 504 × 348 at scale 1.5.
            EXPECT_EQ(r.right - r.left, std::lround(336 * scale));
            EXPECT_EQ(r.bottom - r.top, std::lround(c.height * scale));
            // Up and to the left of the anchor, inside the work area.
            EXPECT_EQ(r.right, kAnchor.x);
            EXPECT_EQ(r.bottom, kAnchor.y);
        }
    }
}

TEST_F(QuickControlsWindowTest, HostedPanelIsAChildAtItsPlaceWithTheStripHidden) {
    HWND parent =
        CreateWindowExW(0, L"VelloraHarborlinePrototype", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        50, 50, 900, 700, nullptr, nullptr, dock_class_instance(), nullptr);
    ASSERT_NE(parent, nullptr);
    HostedPanelOptions o;
    o.instance = dock_class_instance();
    o.parent = parent;
    o.area = HostedArea{20, 40, 700, 500};
    o.host_scale = 1;
    o.workers = workers;
    auto made = create_hosted_quick_controls(o, start);
    ASSERT_TRUE(made.ok()) << made.error().text();
    QuickControlsWindow& w = **made;

    HWND child = quick_controls_hwnd(w);
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_NE(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(window_title(child), kHostedLightingTitle);
    EXPECT_EQ(quick_controls_state(w).page, QuickPage::Lighting);
    // The window made at the first size was replaced, not left behind.
    int children = 0;
    // A lambda used as a Windows callback cannot capture, so the counter travels as the LPARAM.
    // Returning TRUE goes on with the enumeration.
    EnumChildWindows(
        parent,
        [](HWND, LPARAM count) -> BOOL {
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    EXPECT_EQ(children, 1);

    // No lamps: 336 × 114 at the host area's upper left, moved 12 right and 24 down; the
    // 38 DIP title strip is not part of the window.
    RECT r = window_rect(child);
    // A null source window means screen coordinates. The RECT is passed as two points and comes
    // back relative to the parent's client area, where 20 + 12 gives 32 and 40 + 24 gives 64.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 32);
    EXPECT_EQ(r.top, 64);
    EXPECT_EQ(r.right - r.left, 336);
    EXPECT_EQ(r.bottom - r.top, 114 - 38);

    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    struct Probe {
        std::int32_t x;
        std::int32_t y;
        bool inside;
    };
    // The window is 336 × 76, so 335,75 is the last pixel inside, while x = 336 or y = 76 already
    // lies outside.
    const std::vector<Probe> probes = {
        {0, 0, true},     {335, 75, true}, {10, -1, false},  // the hidden strip
        {336, 10, false}, {10, 76, false}, {-1, 10, false},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(quick_controls_hit(w, PixelPoint{origin.x + p.x, origin.y + p.y}), p.inside)
            << p.x << "," << p.y;
    }

    // Closing a hosted panel is immediate.
    begin_quick_controls_close(w, start);
    EXPECT_TRUE(quick_controls_closed(w));
    // The panel goes before its parent: destroying the parent also destroys its child windows and
    // would leave the panel with a dead handle. The reference w must not be used after this.
    made->reset();
    DestroyWindow(parent);
}

// A click on this network's row opens password entry and does not connect yet, which the password
// tests rely on.
quick_devices::WifiNetwork secured_network() {
    quick_devices::WifiNetwork n;
    n.name = "Home";
    n.connectable = true;
    n.security_enabled = true;
    n.auth_algorithm = quick_devices::kAuthRsnaPsk;
    n.cipher_algorithm = quick_devices::kCipherCcmp;
    return n;
}

// Posts the characters and routes them the way the dock's loop does.
void type_into(QuickControlsWindow& w, std::u16string_view text) {
    HWND hwnd = quick_controls_hwnd(w);
    for (const char16_t unit : text) {
        PostMessageW(hwnd, WM_CHAR, unit, 0);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The panel's characters go to its handler. The loop takes other messages off the queue as
        // well, so it has to dispatch them or they would be lost.
        if (msg.hwnd == hwnd && msg.message == WM_CHAR) {
            auto routed = on_quick_controls_message(w, msg);
            ASSERT_TRUE(routed.ok());
        } else {
            DispatchMessageW(&msg);
        }
    }
}

class WifiPasswordTest : public QuickControlsWindowTest {
  protected:
    // The Wi-Fi page with one secured network listed and its row clicked.
    std::unique_ptr<QuickControlsWindow> open_password_row() {
        workers->rows = {secured_network()};
        auto w = open(options(QuickPage::Wifi));
        if (!w) {
            return nullptr;
        }
        settle(*w);
        EXPECT_EQ(quick_controls_state(*w).rows.size(), 1U);
        // 168 in all, 48 more than the empty page.
        EXPECT_DOUBLE_EQ(quick_controls_state(*w).frame.height, 48 + 120);
        const auto row = region_of(*w, PanelKind::SelectRow);
        EXPECT_TRUE(row);
        if (!row) {
            return nullptr;
        }
        const PixelPoint at = screen_of(*w, (row->x0 + row->x1) / 2, (row->y0 + row->y1) / 2);
        EXPECT_TRUE(send_mouse(*w, WM_LBUTTONDOWN, at).ok());
        EXPECT_TRUE(send_mouse(*w, WM_LBUTTONUP, at).ok());
        return w;
    }
};

TEST_F(WifiPasswordTest, TypedCharactersReachTheFieldAndConnectHandsThemOver) {
    auto w = open_password_row();
    ASSERT_TRUE(w);
    EXPECT_EQ(quick_controls_state(*w).selected, std::optional<std::size_t>(0));
    ASSERT_TRUE(quick_controls_text_entry(*w));

    // The backspace takes the X away before the 9 is added: hunter2X, hunter2, hunter29.
    type_into(*w, u"hunter2X\b9");
    EXPECT_EQ(quick_controls_state(*w).text.view(), "hunter29");

    // Enter connects. The scripted worker runs inside this call, so the password it was handed can
    // be checked at once; the field is emptied and entry ends without waiting for a tick.
    type_into(*w, u"\r");
    EXPECT_EQ(workers->passwords, (std::vector<std::string>{"hunter29"}));
    EXPECT_TRUE(quick_controls_state(*w).text.empty());
    EXPECT_FALSE(quick_controls_text_entry(*w));

    // The reply has been waiting in its channel; this tick turns it into the status text.
    tick(*w, start + 2s);
    EXPECT_EQ(quick_controls_state(*w).status, std::optional<std::string>("已连接。"));
}

TEST_F(WifiPasswordTest, ClosingWipesTheTypedPasswordAndEndsEntry) {
    auto w = open_password_row();
    ASSERT_TRUE(w);
    type_into(*w, u"s3cret");
    ASSERT_EQ(quick_controls_state(*w).text.view(), "s3cret");

    // The wipe belongs to the start of closing, not to the end of the fade: no tick runs before
    // the checks below.
    begin_quick_controls_close(*w, start + 1s);
    EXPECT_TRUE(quick_controls_state(*w).text.empty());
    EXPECT_FALSE(quick_controls_state(*w).show_password);
    EXPECT_FALSE(quick_controls_text_entry(*w));
    // Characters arriving during the fade are not taken.
    type_into(*w, u"x");
    EXPECT_TRUE(quick_controls_state(*w).text.empty());
    EXPECT_TRUE(workers->passwords.empty());
}

TEST_F(QuickControlsWindowTest, DeviceReplyAppliedByTheTickRepaintsTheTiles) {
    auto w = open(options(QuickPage::Overview));
    ASSERT_TRUE(w);
    // Opening the overview asks for one refresh. The workers keep its sender unanswered, so the
    // page still shows unknown states.
    ASSERT_EQ(workers->refreshes.size(), 1U);
    // Unknown radios draw unavailable switches that take no click.
    EXPECT_FALSE(region_of(*w, PanelKind::TileSwitch));
    EXPECT_FALSE(region_of(*w, PanelKind::VolumeSlider));

    DeviceStatus fresh;
    fresh.wifi_name = "HomeNet";
    fresh.volume = 0.5F;
    fresh.muted = kStateOff;
    fresh.wifi_radio = kStateOn;
    fresh.bluetooth_radio = kStateOff;
    fresh.night_light = kStateOff;
    fresh.refreshed = 1;
    ASSERT_TRUE(workers->refreshes.front().send(fresh));
    tick(*w, start + 100ms);

    // The record must arrive whole, and the targets that were missing before show that the tiles
    // were laid out again from it.
    EXPECT_EQ(quick_controls_devices(*w), fresh);
    EXPECT_TRUE(region_of(*w, PanelKind::TileSwitch));
    EXPECT_TRUE(region_of(*w, PanelKind::NightLightSwitch));
    EXPECT_TRUE(region_of(*w, PanelKind::VolumeSlider));
}

TEST_F(QuickControlsWindowTest, CloseAnimationEndsClosed) {
    auto w = open(options(QuickPage::Dock, 1.5));
    ASSERT_TRUE(w);
    settle(*w);
    ASSERT_FALSE(quick_controls_closed(*w));
    HWND hwnd = quick_controls_hwnd(*w);
    const Instant closing = start + 2s;
    begin_quick_controls_close(*w, closing);
    // The style is set as soon as closing begins, before a tick, so that clicks can pass through
    // the fading window.
    EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    // At 50 ms the fade still runs; at 1 s it is over and the window no longer shows.
    tick(*w, closing + 50ms);
    EXPECT_FALSE(quick_controls_closed(*w));
    tick(*w, closing + 1s);
    EXPECT_TRUE(quick_controls_closed(*w));
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(QuickControlsWindowTest, ReportCarriesTheListAndPendingState) {
    workers->rows = {secured_network()};
    auto w = open(options(QuickPage::Wifi));
    ASSERT_TRUE(w);
    settle(*w);
    const json::Value report = quick_controls_report(*w);
    // find gives null for a missing name, so this is checked before the pointer is used. devices
    // is the number of listed rows, here 1, while light is present but holds a null value.
    ASSERT_NE(report.find("devices"), nullptr);
    EXPECT_EQ(report.find("devices")->as_int<int>(), 1);
    EXPECT_EQ(report.find("pending")->as_bool(), std::optional<bool>(false));
    EXPECT_TRUE(report.find("light")->is_null());
}

}  // namespace
}  // namespace vellora::quick_controls
