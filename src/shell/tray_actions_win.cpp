#include "shell/tray_actions_win.hpp"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "shell/shared_reveals.hpp"
#include "shell/tray_discovery_win.hpp"
#include "shell/tray_names.hpp"
#include "windowing/shell_cloak_win.hpp"

namespace vellora::shell {
namespace uia = platform::uia;
namespace {

using namespace std::chrono_literals;

constexpr UINT kRevealFlags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
constexpr auto kAttemptPause = 35ms;
constexpr auto kAfterClick = 50ms;
constexpr auto kBeforeMenuKey = 30ms;
constexpr auto kAfterMenuKey = 160ms;

// The reveals in progress: the taskbar windows shown for actions, with the cloak to undo.
std::mutex g_reveal_mutex;
SharedReveals<HWND, windowing::WindowCloak> g_reveals;

using NamePredicate = std::function<bool(std::string_view trimmed_name)>;

// The first notification-area icon whose trimmed name the predicate accepts; one attempt, or
// four 35 ms apart while the taskbar is revealed (its elements may still be arriving).
ComPtr<uia::IUIAutomationElement> find_tray_icon(uia::IUIAutomation* automation, bool revealed,
                                                 const NamePredicate& accepts) {
    ComPtr<uia::IUIAutomationElement> found;
    if (!automation) {
        return found;
    }
    const int attempts = tray_search_attempts(revealed);
    for (int attempt = 0; attempt < attempts && !found; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(kAttemptPause);
        }
        for_each_tray_icon_element(automation, [&](uia::IUIAutomationElement* icon) {
            const auto name = element_name(icon);
            if (name && accepts(trim_unicode_white_space(*name))) {
                icon->AddRef();
                found = ComPtr<uia::IUIAutomationElement>::attach(icon);
                return true;
            }
            return false;
        });
    }
    return found;
}

ComPtr<uia::IUIAutomationInvokePattern> invoke_pattern(uia::IUIAutomationElement* element) {
    ComPtr<uia::IUIAutomationInvokePattern> pattern;
    if (FAILED(element->GetCurrentPatternAs(
            uia::kInvokePatternId, uia::kIidIUIAutomationInvokePattern, pattern.put_void()))) {
        pattern.reset();
    }
    return pattern;
}

// A found icon is invoked once; without the pattern, or when Invoke fails, the action ends
// unsuccessful (a second try could click something that has changed meanwhile).
bool invoke(uia::IUIAutomationElement* element) {
    const auto pattern = invoke_pattern(element);
    return pattern && SUCCEEDED(pattern->Invoke());
}

// Reveal, search, invoke, a short wait after a click on a revealed taskbar, end the reveal.
bool click_tray_icon(const NamePredicate& accepts) {
    const auto reveal = reveal_taskbar(true);
    bool invoked = false;
    {
        TrayAutomation automation;
        if (const auto icon = find_tray_icon(automation.get(), reveal.has_value(), accepts)) {
            invoked = invoke(icon.get());
        }
    }
    if (invoked && reveal) {
        std::this_thread::sleep_for(kAfterClick);
    }
    end_taskbar_reveal(reveal);
    return invoked;
}

NamePredicate exactly(const std::string& wanted) {
    return [&wanted](std::string_view name) { return tray_name_matches_exact(name, wanted); };
}

bool flyout_visible() {
    for (const wchar_t* cls :
         {L"TopLevelWindowForOverflowXamlIsland", L"NotifyIconOverflowWindow"}) {
        HWND w = FindWindowW(cls, nullptr);
        if (w && IsWindowVisible(w)) {
            return true;
        }
    }
    return false;
}

// Win+B as the dock's key sequences send it (the Windows key is an extended key); the shell
// layer cannot reach the key helpers, which build on it.
bool send_win_b() {
    INPUT keys[4] = {};
    for (INPUT& k : keys) {
        k.type = INPUT_KEYBOARD;
    }
    keys[0].ki.wVk = VK_LWIN;
    keys[0].ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
    keys[1].ki.wVk = 'B';
    keys[2].ki.wVk = 'B';
    keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
    keys[3].ki.wVk = VK_LWIN;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY;
    return SendInput(4, keys, sizeof(INPUT)) == 4;
}

std::optional<std::string> help_text(uia::IUIAutomationElement* element) {
    UniqueBstr text;
    if (!element || FAILED(element->get_CurrentHelpText(text.put()))) {
        return std::nullopt;
    }
    const BSTR b = text.get();
    return utf16_to_utf8_lossy(
        from_wide(b ? std::wstring_view(b, SysStringLen(b)) : std::wstring_view()));
}

std::optional<std::string> automation_id(uia::IUIAutomationElement* element) {
    UniqueBstr text;
    if (!element || FAILED(element->get_CurrentAutomationId(text.put()))) {
        return std::nullopt;
    }
    const BSTR b = text.get();
    return utf16_to_utf8_lossy(
        from_wide(b ? std::wstring_view(b, SysStringLen(b)) : std::wstring_view()));
}

}  // namespace

std::optional<TaskbarReveal> reveal_taskbar(bool no_activate) {
    const std::lock_guard lock(g_reveal_mutex);
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar) {
        return std::nullopt;
    }
    if (g_reveals.join(taskbar)) {
        return TaskbarReveal{taskbar};
    }
    if (IsWindowVisible(taskbar)) {
        return std::nullopt;
    }
    const auto cloak = windowing::cloak_shell_window(taskbar, no_activate);
    if (!cloak) {
        return std::nullopt;
    }
    if (!SetWindowPos(taskbar, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | kRevealFlags)) {
        windowing::uncloak_shell_window(*cloak);
        return std::nullopt;
    }
    g_reveals.start(taskbar, *cloak);
    return TaskbarReveal{taskbar};
}

void end_taskbar_reveal(const std::optional<TaskbarReveal>& reveal) {
    if (!reveal) {
        return;
    }
    const std::lock_guard lock(g_reveal_mutex);
    const auto cloak = g_reveals.leave(reveal->taskbar);
    if (!cloak) {
        return;
    }
    // Failures are ignored: the window may be gone, and the cloak record lets a later
    // restore undo what is left.
    SetWindowPos(reveal->taskbar, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | kRevealFlags);
    windowing::uncloak_shell_window(*cloak);
}

bool activate_tray_icon_by_names(std::span<const std::string> names) {
    return click_tray_icon([names](std::string_view element) {
        for (const std::string& n : names) {
            if (tray_name_matches_prefix(element, n)) {
                return true;
            }
        }
        return false;
    });
}

bool activate_tray_icon(const std::string& name) {
    return click_tray_icon(exactly(name));
}

bool open_tray_icon_menu(const std::string& name) {
    const auto reveal = reveal_taskbar(false);
    bool sent = false;
    {
        TrayAutomation automation;
        const auto icon = find_tray_icon(automation.get(), reveal.has_value(), exactly(name));
        if (icon && SUCCEEDED(icon->SetFocus())) {
            std::this_thread::sleep_for(kBeforeMenuKey);
            INPUT keys[2] = {};
            keys[0].type = keys[1].type = INPUT_KEYBOARD;
            keys[0].ki.wVk = keys[1].ki.wVk = VK_APPS;
            keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
            sent = SendInput(2, keys, sizeof(INPUT)) == 2;
        }
    }
    if (sent && reveal) {
        std::this_thread::sleep_for(kAfterMenuKey);
    }
    end_taskbar_reveal(reveal);
    return sent;
}

TrayItemOutcome activate_tray_item(const appearance::App& item) {
    if (!appearance::is_tray_key(item.Id)) {
        return TrayItemOutcome::NotFound;
    }
    const auto reveal = reveal_taskbar(true);
    TrayItemOutcome outcome = TrayItemOutcome::NotFound;
    // Empty dock sets: the item's own icon is on the dock, and must not be filtered away.
    if (const auto icons = list_tray_items({}, DockIdentitySets{})) {
        const TrayItemChoice choice = choose_tray_item_entry(*icons, item.Id);
        if (choice.kind == TrayItemChoice::Kind::Ambiguous) {
            outcome = TrayItemOutcome::NotClicked;
        } else if (choice.kind == TrayItemChoice::Kind::Found) {
            bool invoked = false;
            {
                TrayAutomation automation;
                if (const auto icon = find_tray_icon(automation.get(), reveal.has_value(),
                                                     exactly(choice.raw_name))) {
                    invoked = invoke(icon.get());
                }
            }
            outcome = invoked ? TrayItemOutcome::Clicked : TrayItemOutcome::NotClicked;
        }
    }
    if (outcome == TrayItemOutcome::Clicked && reveal) {
        std::this_thread::sleep_for(kAfterClick);
    }
    end_taskbar_reveal(reveal);
    return outcome;
}

bool activate_tray_icon_for_exe(const appearance::App& item) {
    const auto exe = tray_item_executable(item);
    if (!exe) {
        return false;
    }
    const auto reveal = reveal_taskbar(true);
    bool invoked = false;
    if (const auto icons = list_tray_items({}, DockIdentitySets{})) {
        if (const auto raw_name = choose_tray_entry_for_exe(*icons, *exe)) {
            TrayAutomation automation;
            if (const auto icon =
                    find_tray_icon(automation.get(), reveal.has_value(), exactly(*raw_name))) {
                invoked = invoke(icon.get());
            }
        }
    }
    if (invoked && reveal) {
        std::this_thread::sleep_for(kAfterClick);
    }
    end_taskbar_reveal(reveal);
    return invoked;
}

bool open_hidden_icons_flyout() {
    const auto reveal = reveal_taskbar(false);
    bool invoked = false;
    {
        TrayAutomation automation;
        const auto root =
            element_of_window(automation.get(), FindWindowW(L"Shell_TrayWnd", nullptr));
        const int attempts = tray_search_attempts(reveal.has_value());
        bool searched = false;  // an element with the pattern was invoked, whatever it returned
        for (int attempt = 0; root && attempt < attempts && !searched; ++attempt) {
            if (attempt > 0) {
                std::this_thread::sleep_for(kAttemptPause);
            }
            for (const wchar_t* id : {L"SystemTrayIcon", L"NotifyIconOverflowButton"}) {
                const bool overflow_button = std::wstring_view(id) == L"NotifyIconOverflowButton";
                const auto condition = automation_id_condition(automation.get(), id);
                for (const auto& element : find_all_descendants(root.get(), condition.get())) {
                    const auto name = element_name(element.get());
                    if (!opens_hidden_icons(overflow_button, name.value_or(std::string()))) {
                        continue;
                    }
                    const auto pattern = invoke_pattern(element.get());
                    if (!pattern) {
                        continue;
                    }
                    invoked = SUCCEEDED(pattern->Invoke());
                    searched = true;
                    break;
                }
                if (searched) {
                    break;
                }
            }
        }
    }
    const bool result = invoked || send_win_b();
    if (reveal && result) {
        // The flyout belongs to the revealed taskbar: keep it shown while the flyout opens
        // (up to 0.8 s) and while it stays open (up to 30 s).
        using Clock = std::chrono::steady_clock;
        const auto open_by = Clock::now() + 800ms;
        bool shown = flyout_visible();
        while (!shown && Clock::now() < open_by) {
            std::this_thread::sleep_for(40ms);
            shown = flyout_visible();
        }
        if (shown) {
            const auto close_by = Clock::now() + 30s;
            while (flyout_visible() && Clock::now() < close_by) {
                std::this_thread::sleep_for(100ms);
            }
        }
    }
    end_taskbar_reveal(reveal);
    return result;
}

TaskbarAttention taskbar_attention(const std::string& app_user_model_id) {
    TrayAutomation automation;
    if (!automation.get()) {
        return TaskbarAttention::Undetermined;
    }
    const auto by_id =
        automation_id_condition(automation.get(), L"Appid: " + utf8_to_wide(app_user_model_id));
    ComPtr<uia::IUIAutomationCondition> buttons;
    UniqueVariant button_type;
    button_type.set_i4(uia::kButtonControlTypeId);
    if (!by_id ||
        FAILED(automation.get()->CreatePropertyCondition(uia::kControlTypePropertyId,
                                                         button_type.value(), buttons.put())) ||
        !buttons) {
        return TaskbarAttention::Undetermined;
    }
    const auto decide = [](const std::string& text) {
        return is_attention_text(text) ? TaskbarAttention::Requested : TaskbarAttention::None;
    };
    for (HWND window : tray_search_roots({L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})) {
        const auto root = element_of_window(automation.get(), window);
        if (!root) {
            continue;
        }
        ComPtr<uia::IUIAutomationElement> button;
        if (SUCCEEDED(root->FindFirst(uia::TreeScope_Descendants, by_id.get(), button.put())) &&
            button) {
            if (const auto text = help_text(button.get())) {
                return decide(*text);
            }
        }
        // The chat app's button may carry another app id than the one asked for.
        for (const auto& candidate : find_all_descendants(root.get(), buttons.get())) {
            const auto name = element_name(candidate.get());
            const auto id = automation_id(candidate.get());
            if (!name || !id || !is_chat_taskbar_button(*name, *id)) {
                continue;
            }
            if (const auto text = help_text(candidate.get())) {
                return decide(*text);
            }
        }
    }
    return TaskbarAttention::Undetermined;
}

}  // namespace vellora::shell
