// vellora.exe opening its quick-controls panel from the start option of a timed preview run, on
// each page the option names: the panel's window shows, the run ends normally and its report
// names the page and carries the panel's own state. LOCALAPPDATA points at a prepared lighting
// folder with one saved lamp and no login, so nothing leaves the machine.
// Winsock's header goes before the system header, which would otherwise pull in the old one.
#include <winsock2.h>
#include <windows.h>
// After the system headers: both build on their types.
#include <dpapi.h>
#include <gtest/gtest.h>
#include <iphlpapi.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "dock_process_win.hpp"
#include "lighting/loopback_lamp_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kPanelTitle[] = L"Vellora Vesk Quick Controls";

class LocalAppData {
  public:
    explicit LocalAppData(const std::filesystem::path& folder) {
        wchar_t buffer[32768];
        const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, 32768);
        if (n > 0 && n < 32768) {
            previous_ = std::wstring(buffer, n);
        }
        SetEnvironmentVariableW(L"LOCALAPPDATA", folder.wstring().c_str());
    }
    ~LocalAppData() {
        SetEnvironmentVariableW(L"LOCALAPPDATA", previous_ ? previous_->c_str() : nullptr);
    }
    LocalAppData(const LocalAppData&) = delete;
    LocalAppData& operator=(const LocalAppData&) = delete;

  private:
    std::optional<std::wstring> previous_;
};

struct WindowSearch {
    DWORD pid = 0;
    HWND found = nullptr;
};

BOOL CALLBACK find_panel(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    if (pid == search->pid && std::wstring(title) == kPanelTitle) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND wait_for_panel(DWORD pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    WindowSearch search{pid};
    while (std::chrono::steady_clock::now() < end) {
        EnumWindows(find_panel, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            return search.found;
        }
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

// A lamp saved with its last values: the Lighting page shows it before any read comes back.
void prepare_lighting(const TempDir& local) {
    const std::string device =
        R"({"Id":"1001","Name":"床头灯","Model":"yeelink.light.color","SpecType":"urn:miot-spec-v2:device:light:0000A001:yeelink-color:1","Online":true})";
    local.write(
        "Vellora/Lighting/state.json",
        "{\"Devices\":[" + device + "],\"Snapshot\":{\"Device\":" + device +
            R"(,"Properties":{"on":{"Name":"on","Service":2,"Id":1,"Readable":true,"Writable":true,"Minimum":0,"Maximum":1,"Step":1,"Choices":[]}},"Values":{"on":true}}})");
}

struct Opened {
    bool window_shown = false;
    std::optional<json::Value> report;
};

// `act` runs once the panel shows, with its window.
Opened open_from_start_option(const wchar_t* popup, const wchar_t* seconds = L"1",
                              const std::function<void(HWND)>& act = {},
                              const char* dock_settings = nullptr) {
    TempDir dir;
    dir.write("data/preferences.json", R"({"LightingEnabled":true})");
    if (dock_settings != nullptr) {
        dir.write("data/dock-settings.json", dock_settings);
    }
    Opened opened;
    DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring(),
                      L"--seconds", seconds, L"--popup", popup, L"--report",
                      (dir / "report.json").wstring()});
    EXPECT_TRUE(dock.started());
    if (!dock.started()) {
        return opened;
    }
    const HWND panel = wait_for_panel(dock.pid(), 2000ms);
    if (panel != nullptr) {
        RECT r{};
        GetWindowRect(panel, &r);
        opened.window_shown = r.right > r.left && r.bottom > r.top;
        if (act) {
            act(panel);
        }
    }
    const auto status = dock.wait();
    EXPECT_TRUE(status.has_value());
    EXPECT_EQ(status.value_or(1), 0u);
    if (dir.exists("report.json")) {
        auto parsed = json::parse(dir.read("report.json"));
        if (parsed.ok()) {
            opened.report = std::move(parsed).value();
        }
    }
    return opened;
}

TEST(DockQuickControls, EachPageOpensFromTheStartOption) {
    TempDir local;
    prepare_lighting(local);
    LocalAppData scope(local.path());
    const std::vector<std::pair<const wchar_t*, std::string>> pages{
        {L"quick", "Overview"}, {L"wifi", "Wifi"},         {L"bluetooth", "Bluetooth"},
        {L"audio", "Audio"},    {L"lighting", "Lighting"},
    };
    for (const auto& [popup, page] : pages) {
        SCOPED_TRACE(page);
        const Opened opened = open_from_start_option(popup);
        EXPECT_TRUE(opened.window_shown);
        ASSERT_TRUE(opened.report.has_value());
        const json::Value* quick = opened.report->find("quick");
        ASSERT_NE(quick, nullptr);
        ASSERT_TRUE(quick->is_array());
        ASSERT_EQ(quick->items().size(), 2u);
        ASSERT_NE(quick->items()[0].as_string(), nullptr);
        EXPECT_EQ(*quick->items()[0].as_string(), page);
        const json::Value* state = opened.report->find("quick_state");
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(state->is_object());
        for (const char* key : {"devices", "connected", "pending", "message", "light"}) {
            EXPECT_NE(state->find(key), nullptr) << key;
        }
        if (page == "Lighting") {
            // The saved lamp is the current one, with the values it was saved with.
            const json::Value* light = state->find("light");
            ASSERT_NE(light, nullptr);
            ASSERT_TRUE(light->is_object());
            const json::Value* on = light->find("on");
            ASSERT_NE(on, nullptr);
            EXPECT_EQ(on->as_bool(), std::optional<bool>(true));
        }
    }
}

// The lamp's private address on this machine: the program talks over the local network only to
// lamps at private addresses, so the fake lamp needs one of the machine's own.
std::optional<in_addr> own_private_address() {
    ULONG size = 16 * 1024;
    std::vector<std::uint8_t> buffer(size);
    auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                             first, &size) == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size);
        first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    }
    if (GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                             first, &size) != NO_ERROR) {
        return std::nullopt;
    }
    for (auto* adapter = first; adapter != nullptr; adapter = adapter->Next) {
        for (auto* u = adapter->FirstUnicastAddress; u != nullptr; u = u->Next) {
            if (u->Address.lpSockaddr == nullptr || u->Address.lpSockaddr->sa_family != AF_INET) {
                continue;
            }
            const in_addr a = reinterpret_cast<sockaddr_in*>(u->Address.lpSockaddr)->sin_addr;
            const auto* o = reinterpret_cast<const std::uint8_t*>(&a.s_addr);
            if (o[0] == 10 || (o[0] == 172 && (o[1] & 0xF0) == 16) ||
                (o[0] == 192 && o[1] == 168)) {
                return a;
            }
        }
    }
    return std::nullopt;
}

std::string dotted(in_addr a) {
    const auto* o = reinterpret_cast<const std::uint8_t*>(&a.s_addr);
    return std::to_string(o[0]) + "." + std::to_string(o[1]) + "." + std::to_string(o[2]) + "." +
           std::to_string(o[3]);
}

// The data-protection call the program reads "lan.dat" back with: current user, no entropy.
std::string protect_for_user(const std::string& plain) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
        return {};
    }
    std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return blob;
}

// The Lighting page with a saved lamp the machine can reach over the local network and no
// login: the page's first read goes to the lamp itself (hello, then a property call), and the
// run report carries what the lamp answered, not what was saved.
TEST(DockQuickControls, LightingPageReadsALocalLamp) {
    const auto address = own_private_address();
    if (!address) {
        GTEST_SKIP() << "this machine has no private IPv4 address to put the fake lamp on";
    }
    constexpr char kToken[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    lighting::testing::FakeLampBrain brain(1001, kToken);
    brain.answer = [](const std::string& method, const json::Value& params) {
        json::Value out = json::Value::array();
        if (method != "get_properties") {
            return out;
        }
        for (const auto& item : params.items()) {
            const json::Value* piid = item.find("piid");
            json::Value reply = item;
            reply.set("code", json::Value::number_u64(0));
            if (piid != nullptr && piid->as_u64() == std::optional<std::uint64_t>(1)) {
                reply.set("value", json::Value::boolean(false));
            } else {
                reply.set("value", json::Value::number_u64(73));
            }
            out.push_back(std::move(reply));
        }
        return out;
    };
    lighting::LoopbackLamp lamp(brain, address->s_addr, 54321);
    if (!lamp.bound()) {
        GTEST_SKIP() << "UDP port 54321 on " << dotted(*address) << " is taken";
    }

    TempDir local;
    const std::string device =
        R"({"Id":"1001","Name":"床头灯","Model":"yeelink.light.color","SpecType":"urn:miot-spec-v2:device:light:0000A001:yeelink-color:1","Online":true})";
    local.write(
        "Vellora/Lighting/state.json",
        "{\"Devices\":[" + device + "],\"Snapshot\":{\"Device\":" + device +
            R"(,"Properties":{"on":{"Name":"on","Service":2,"Id":1,"Readable":true,"Writable":true,"Minimum":0,"Maximum":1,"Step":1,"Choices":[]},"brightness":{"Name":"brightness","Service":2,"Id":2,"Readable":true,"Writable":true,"Minimum":1,"Maximum":100,"Step":1,"Choices":[]}},"Values":{"on":true,"brightness":10}}})");
    const std::string blob =
        protect_for_user(R"([{"DeviceId":"1001","Address":")" + dotted(*address) +
                         R"(","Token":")" + kToken + "\"}]");
    ASSERT_FALSE(blob.empty());
    local.write("Vellora/Lighting/lan.dat", blob);
    LocalAppData scope(local.path());

    const Opened opened = open_from_start_option(L"lighting", L"2");
    EXPECT_TRUE(opened.window_shown);
    const auto seen = lamp.counts();
    EXPECT_GE(seen.hellos, 1);
    EXPECT_GE(seen.calls, 1);
    EXPECT_EQ(seen.undecodable, 0);
    ASSERT_TRUE(opened.report.has_value());
    const json::Value* state = opened.report->find("quick_state");
    ASSERT_NE(state, nullptr);
    const json::Value* light = state->find("light");
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(light->is_object());
    const json::Value* on = light->find("on");
    const json::Value* brightness = light->find("brightness");
    ASSERT_NE(on, nullptr);
    ASSERT_NE(brightness, nullptr);
    EXPECT_EQ(on->as_bool(), std::optional<bool>(false));
    EXPECT_EQ(brightness->as_u64(), std::optional<std::uint64_t>(73));
}

// The Dock page's icon-size slider dragged past the panel's left edge: the dock takes the
// clamped size at once (a timed run keeps it off the disk) and lays itself out with it.
TEST(DockQuickControls, DockPageSliderResizesTheDock) {
    // Icon size 32 puts the thumb in the middle of the icon-size track, which runs 24..312 DIP
    // across and 68..97 DIP down (scale 1). The press lands on the thumb, so the value (and the
    // dock) stay as they are until the pointer leaves the panel: the drag carried outside the
    // window is what the case is about.
    const Opened opened = open_from_start_option(
        L"appearance", L"3",
        [](HWND panel) {
            std::this_thread::sleep_for(400ms);  // the opening slide has settled
            RECT r{};
            GetWindowRect(panel, &r);
            move_to(POINT{r.left + 168, r.top + 83});
            send_mouse(MOUSEEVENTF_LEFTDOWN);
            std::this_thread::sleep_for(80ms);
            move_to(POINT{r.left - 200, r.top + 83});
            std::this_thread::sleep_for(150ms);
            send_mouse(MOUSEEVENTF_LEFTUP);
            std::this_thread::sleep_for(300ms);
        },
        R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");
    EXPECT_TRUE(opened.window_shown);
    ASSERT_TRUE(opened.report.has_value());
    const json::Value* quick = opened.report->find("quick");
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(quick->is_array());
    ASSERT_NE(quick->items()[0].as_string(), nullptr);
    EXPECT_EQ(*quick->items()[0].as_string(), "Dock");
    const json::Value* appearance = opened.report->find("appearance");
    ASSERT_NE(appearance, nullptr);
    const json::Value* icon_size = appearance->find("icon_size");
    ASSERT_NE(icon_size, nullptr);
    EXPECT_EQ(icon_size->as_f64(), std::optional<double>(16.0));
}

}  // namespace
}  // namespace vellora::testing
