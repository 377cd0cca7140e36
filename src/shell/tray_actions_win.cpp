#include <windows.h>

#include "shell/tray_actions_win.hpp"
// These need the types above.
#include <knownfolders.h>
#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "base/com_win.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"
#include "platform/win/uia_client_win.hpp"
#include "shell/executable_identity.hpp"
#include "shell/tray_decisions.hpp"
#include "shell/tray_names.hpp"
#include "windowing/window_cloak_win.hpp"

namespace vellora::shell {
namespace {

using namespace std::chrono_literals;

std::string narrow(std::wstring_view w) {
    return utf16_to_utf8_lossy(from_wide(w));
}

// The primary taskbar shown invisibly (layered, transparent, alpha 0) for one action.
struct TaskbarReveal {
    HWND taskbar = nullptr;
    windowing::WindowCloak cloak;
};

constexpr UINT kRevealFlags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;

std::optional<TaskbarReveal> reveal_taskbar(bool no_activate) {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar || IsWindowVisible(taskbar)) {
        return std::nullopt;
    }
    auto cloak = windowing::cloak_window(taskbar, no_activate);
    if (!cloak) {
        return std::nullopt;
    }
    if (!SetWindowPos(taskbar, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | kRevealFlags)) {
        windowing::uncloak_window(*cloak);
        return std::nullopt;
    }
    return TaskbarReveal{taskbar, *cloak};
}

void end_taskbar_reveal(const std::optional<TaskbarReveal>& reveal) {
    if (!reveal) {
        return;
    }
    SetWindowPos(reveal->taskbar, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | kRevealFlags);
    windowing::uncloak_window(reveal->cloak);
}

// COM for the calling thread (kept when the thread already has an apartment) and the
// automation object with short time-outs.
class AutomationContext {
  public:
    AutomationContext() : com_(COINIT_MULTITHREADED) {
        if (FAILED(CoCreateInstance(platform::uia::kClsidCUIAutomation8, nullptr,
                                    CLSCTX_INPROC_SERVER, platform::uia::kIidIUIAutomation,
                                    automation_.put_void()))) {
            automation_.reset();
            return;
        }
        if (auto a2 = automation_.query<platform::uia::IUIAutomation2>(
                platform::uia::kIidIUIAutomation2)) {
            (*a2)->put_ConnectionTimeout(200);
            (*a2)->put_TransactionTimeout(200);
        }
    }
    platform::uia::IUIAutomation* get() const { return automation_.get(); }

    ComPtr<platform::uia::IUIAutomationCondition> automation_id_condition(const wchar_t* id) const {
        ComPtr<platform::uia::IUIAutomationCondition> condition;
        UniqueVariant value;
        if (!automation_ || !value.set_bstr(id)) {
            return condition;
        }
        if (FAILED(automation_->CreatePropertyCondition(platform::uia::kAutomationIdPropertyId,
                                                        value.value(), condition.put()))) {
            condition.reset();
        }
        return condition;
    }

    ComPtr<platform::uia::IUIAutomationElement> element_of(HWND window) const {
        ComPtr<platform::uia::IUIAutomationElement> element;
        if (automation_ && window &&
            FAILED(automation_->ElementFromHandle(window, element.put()))) {
            element.reset();
        }
        return element;
    }

  private:
    CoInitScope com_;
    ComPtr<platform::uia::IUIAutomation> automation_;
};

std::optional<std::string> element_name(platform::uia::IUIAutomationElement* element) {
    UniqueBstr name;
    if (FAILED(element->get_CurrentName(name.put()))) {
        return std::nullopt;
    }
    const BSTR b = name.get();
    return narrow(b ? std::wstring_view(b, SysStringLen(b)) : std::wstring_view());
}

std::vector<HWND> tray_search_roots() {
    std::vector<HWND> roots;
    for (const wchar_t* cls :
         {L"Shell_TrayWnd", L"TopLevelWindowForOverflowXamlIsland", L"NotifyIconOverflowWindow"}) {
        if (HWND w = FindWindowW(cls, nullptr)) {
            roots.push_back(w);
        }
    }
    return roots;
}

using NamePredicate = std::function<bool(const std::string&)>;

// The first "NotifyItemIcon" element (roots in order, elements in FindAll order) whose name
// the predicate accepts; 1 attempt, or 4 attempts 35 ms apart while the taskbar is revealed.
ComPtr<platform::uia::IUIAutomationElement> find_icon(const AutomationContext& ctx, bool revealed,
                                                      const NamePredicate& accepts) {
    const int attempts = revealed ? 4 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(35ms);
        }
        const auto condition = ctx.automation_id_condition(L"NotifyItemIcon");
        if (!condition) {
            continue;
        }
        for (HWND root : tray_search_roots()) {
            const auto element = ctx.element_of(root);
            ComPtr<platform::uia::IUIAutomationElementArray> found;
            if (!element ||
                FAILED(element->FindAll(platform::uia::TreeScope_Descendants, condition.get(),
                                        found.put())) ||
                !found) {
                continue;
            }
            int length = 0;
            found->get_Length(&length);
            for (int i = 0; i < length; ++i) {
                ComPtr<platform::uia::IUIAutomationElement> icon;
                if (FAILED(found->GetElement(i, icon.put())) || !icon) {
                    continue;
                }
                const auto name = element_name(icon.get());
                if (name && accepts(*name)) {
                    return icon;
                }
            }
        }
    }
    return {};
}

bool invoke(platform::uia::IUIAutomationElement* element) {
    ComPtr<platform::uia::IUIAutomationInvokePattern> pattern;
    if (FAILED(element->GetCurrentPatternAs(platform::uia::kInvokePatternId,
                                            platform::uia::kIidIUIAutomationInvokePattern,
                                            pattern.put_void())) ||
        !pattern) {
        return false;
    }
    return SUCCEEDED(pattern->Invoke());
}

// Reveal, find, invoke, a short wait after a click on a revealed taskbar, hide again.
bool click_icon(const NamePredicate& accepts) {
    const auto reveal = reveal_taskbar(true);
    bool invoked = false;
    {
        AutomationContext ctx;
        if (ctx.get()) {
            if (const auto icon = find_icon(ctx, reveal.has_value(), accepts)) {
                invoked = invoke(icon.get());
            }
        }
    }
    if (invoked && reveal) {
        std::this_thread::sleep_for(50ms);
    }
    end_taskbar_reveal(reveal);
    return invoked;
}

std::optional<std::string> known_folder_text(const std::string& guid_text) {
    GUID guid{};
    const std::wstring w = utf8_to_wide(guid_text);
    if (FAILED(CLSIDFromString(w.c_str(), &guid))) {
        return std::nullopt;
    }
    UniqueCoTaskString path;
    if (FAILED(SHGetKnownFolderPath(guid, 0, nullptr, path.put())) || !path.get()) {
        return std::nullopt;
    }
    return narrow(path.get());
}

std::optional<std::wstring> read_string_value(HKEY key, const wchar_t* name) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

}  // namespace

std::vector<NotifyIconEntry> read_notify_icon_settings() {
    std::vector<NotifyIconEntry> entries;
    UniqueRegistryKey root;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\NotifyIconSettings", 0, KEY_READ,
                      root.put()) != ERROR_SUCCESS) {
        return entries;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        const LONG rc =
            RegEnumKeyExW(root.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (rc != ERROR_SUCCESS) {
            continue;
        }
        UniqueRegistryKey sub;
        if (RegOpenKeyExW(root.get(), name, 0, KEY_READ, sub.put()) != ERROR_SUCCESS) {
            continue;
        }
        const auto exe = read_string_value(sub.get(), L"ExecutablePath");
        const auto tooltip = read_string_value(sub.get(), L"InitialTooltip");
        sub.reset();
        if (!exe) {
            continue;
        }
        std::string path = narrow(*exe);
        if (const auto split = split_known_folder_path(path)) {
            if (const auto folder = known_folder_text(split->guid)) {
                path = join_path(*folder, split->rest);
            }
        }
        std::error_code ec;
        if (!std::filesystem::exists(path_from_utf8(path), ec)) {
            continue;
        }
        entries.push_back({tooltip ? narrow(*tooltip) : std::string(), std::move(path)});
    }
    return entries;
}

bool activate_tray_icon_by_names(std::span<const std::string> names) {
    return click_icon([&](const std::string& element) {
        for (const std::string& n : names) {
            if (tray_name_matches_prefix(element, n)) {
                return true;
            }
        }
        return false;
    });
}

bool activate_tray_icon(const std::string& name) {
    return click_icon(
        [&](const std::string& element) { return tray_name_matches_exact(element, name); });
}

bool open_tray_icon_menu(const std::string& name) {
    const auto reveal = reveal_taskbar(false);
    bool sent = false;
    {
        AutomationContext ctx;
        if (ctx.get()) {
            const auto icon = find_icon(ctx, reveal.has_value(), [&](const std::string& element) {
                return tray_name_matches_exact(element, name);
            });
            if (icon && SUCCEEDED(icon->SetFocus())) {
                std::this_thread::sleep_for(30ms);
                INPUT keys[2] = {};
                keys[0].type = keys[1].type = INPUT_KEYBOARD;
                keys[0].ki.wVk = keys[1].ki.wVk = VK_APPS;
                keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
                sent = SendInput(2, keys, sizeof(INPUT)) == 2;
            }
        }
    }
    if (sent && reveal) {
        std::this_thread::sleep_for(160ms);
    }
    end_taskbar_reveal(reveal);
    return sent;
}

bool open_hidden_icons_flyout() {
    const auto reveal = reveal_taskbar(false);
    bool invoked = false;
    {
        AutomationContext ctx;
        const auto root = ctx.element_of(FindWindowW(L"Shell_TrayWnd", nullptr));
        const int attempts = reveal ? 4 : 1;
        for (int attempt = 0; root && attempt < attempts && !invoked; ++attempt) {
            if (attempt > 0) {
                std::this_thread::sleep_for(35ms);
            }
            for (const wchar_t* id : {L"SystemTrayIcon", L"NotifyIconOverflowButton"}) {
                const auto condition = ctx.automation_id_condition(id);
                ComPtr<platform::uia::IUIAutomationElementArray> found;
                if (!condition ||
                    FAILED(root->FindAll(platform::uia::TreeScope_Descendants, condition.get(),
                                         found.put())) ||
                    !found) {
                    continue;
                }
                int length = 0;
                found->get_Length(&length);
                for (int i = 0; i < length && !invoked; ++i) {
                    ComPtr<platform::uia::IUIAutomationElement> e;
                    if (FAILED(found->GetElement(i, e.put())) || !e) {
                        continue;
                    }
                    const auto name = element_name(e.get());
                    const bool overflow_button =
                        std::wstring_view(id) == L"NotifyIconOverflowButton";
                    if (!overflow_button &&
                        !(name && (name->find("隐藏的图标") != std::string::npos ||
                                   ascii_lower(*name).find("hidden icons") != std::string::npos))) {
                        continue;
                    }
                    ComPtr<platform::uia::IUIAutomationInvokePattern> pattern;
                    if (FAILED(e->GetCurrentPatternAs(platform::uia::kInvokePatternId,
                                                      platform::uia::kIidIUIAutomationInvokePattern,
                                                      pattern.put_void())) ||
                        !pattern) {
                        continue;
                    }
                    invoked = SUCCEEDED(pattern->Invoke());
                    break;  // the first qualifying element with the pattern ends the search
                }
                if (invoked) {
                    break;
                }
            }
        }
    }
    bool result = invoked;
    if (!invoked) {
        INPUT keys[4] = {};
        for (INPUT& k : keys) {
            k.type = INPUT_KEYBOARD;
        }
        keys[0].ki.wVk = VK_LWIN;
        keys[1].ki.wVk = 'B';
        keys[2].ki.wVk = 'B';
        keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
        keys[3].ki.wVk = VK_LWIN;
        keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
        result = SendInput(4, keys, sizeof(INPUT)) == 4;
    }
    if (reveal && result) {
        auto flyout_visible = [] {
            for (const wchar_t* cls :
                 {L"TopLevelWindowForOverflowXamlIsland", L"NotifyIconOverflowWindow"}) {
                HWND w = FindWindowW(cls, nullptr);
                if (w && IsWindowVisible(w)) {
                    return true;
                }
            }
            return false;
        };
        bool shown = false;
        for (int i = 0; i <= 20 && !(shown = flyout_visible()); ++i) {
            std::this_thread::sleep_for(40ms);
        }
        if (shown) {
            for (int i = 0; i < 300 && flyout_visible(); ++i) {
                std::this_thread::sleep_for(100ms);
            }
        }
    }
    end_taskbar_reveal(reveal);
    return result;
}

TrayItemOutcome activate_tray_item(const appearance::App& item) {
    if (!appearance::is_tray_key(item.Id)) {
        return TrayItemOutcome::NotFound;
    }
    const std::string wanted_name =
        unicode_lower(std::string_view(item.Id).substr(appearance::kTrayKeyPrefix.size()));
    const auto reveal = reveal_taskbar(true);
    TrayItemOutcome outcome = TrayItemOutcome::NotFound;
    {
        AutomationContext ctx;
        // The icons currently in the notification area stand for the tray list: an entry
        // matches by its key, else by its lower-cased name.
        std::vector<std::string> matches;
        if (ctx.get()) {
            find_icon(ctx, reveal.has_value(), [&](const std::string& element) {
                const std::string name(trim_unicode_white_space(element));
                if (equals_ignore_ascii_case(tray_key_for_name(name), item.Id) ||
                    unicode_lower(name) == wanted_name) {
                    matches.push_back(name);
                }
                return false;
            });
        }
        if (matches.size() > 1) {
            outcome = TrayItemOutcome::NotClicked;
        } else if (matches.size() == 1) {
            const auto icon = find_icon(ctx, reveal.has_value(), [&](const std::string& element) {
                return tray_name_matches_exact(element, matches[0]);
            });
            outcome =
                icon && invoke(icon.get()) ? TrayItemOutcome::Clicked : TrayItemOutcome::NotClicked;
        }
    }
    if (outcome == TrayItemOutcome::Clicked && reveal) {
        std::this_thread::sleep_for(50ms);
    }
    end_taskbar_reveal(reveal);
    return outcome;
}

bool activate_tray_icon_for_exe(const appearance::App& item) {
    std::optional<std::string> exe;
    if (item.ImagePath) {
        exe = normalize_exe_path(*item.ImagePath);
    }
    if (!exe) {
        exe = normalize_exe_path(item.LaunchItem);
    }
    if (!exe) {
        return false;
    }
    std::vector<NotifyIconEntry> matching;
    for (NotifyIconEntry& e : read_notify_icon_settings()) {
        if (normalize_exe_path(e.executable_path) == exe) {
            matching.push_back(std::move(e));
        }
    }
    if (matching.size() != 1) {
        return false;
    }
    const std::string name = first_line_trimmed(matching[0].initial_tooltip);
    if (name.empty()) {
        return false;
    }
    return click_icon(
        [&](const std::string& element) { return tray_name_matches_exact(element, name); });
}

}  // namespace vellora::shell
