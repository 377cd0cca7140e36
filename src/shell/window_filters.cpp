/*
 * Decides from facts already read whether a top-level window is listed as an app window, and which
 * program it stands for. classify_window sorts a window into skipped, main or candidate;
 * resolve_window_candidates then weighs the candidates against the accepted main windows, so it
 * needs that list complete. window_seen_by_user builds on the same classification and adds title,
 * size, alpha and monitor tests. The identity functions map a helper executable to its client's
 * path. No state is kept between calls, and questions about files or enabled windows go through
 * callbacks.
 */
#include "shell/window_filters.hpp"

#include <algorithm>
#include <array>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"

namespace vellora::shell {
namespace {

constexpr std::array<std::string_view, 6> kShellClasses = {"Dwm",
                                                           "Progman",
                                                           "WorkerW",
                                                           "Shell_TrayWnd",
                                                           "Shell_SecondaryTrayWnd",
                                                           "Windows.UI.Core.CoreWindow"};

bool has(std::uint32_t bits, std::uint32_t flag) {
    return (bits & flag) != 0;
}

// An absent path or one without a file name gives false, so a window whose host is unknown fails
// the app-specific rules below.
bool host_file_is(const std::optional<std::string_view>& path, std::string_view name) {
    if (!path) {
        return false;
    }
    const auto file = path_file_name(*path);
    return file && equals_ignore_ascii_case(*file, name);
}

bool dialog_candidate_passes(const WindowBasics& w, EnumerationOptions options) {
    // Visibility is tested again because include_hidden lets hidden windows get this far; those
    // are listed only as main windows. The caption mask is two bits, 0x00800000 and 0x00400000, so
    // it is compared whole: has() would accept a window that has just one of them.
    if (!w.visible || !options.accept_dialogs || has(w.ex_style, kWsExNoActivate) ||
        has(w.ex_style, kWsExTransparent) || (w.style & kWsCaption) != kWsCaption) {
        return false;
    }
    // One sign of a dialog is enough: the modal frame, the system dialog class "#32770" or a
    // system menu.
    if (!has(w.ex_style, kWsExDlgModalFrame) && w.class_name != "#32770" &&
        !has(w.style, kWsSysMenu)) {
        return false;
    }
    // A minimised window's rectangle is not its restored size, so this must come before the size
    // test.
    if (w.minimized) {
        return true;
    }
    return w.rect && w.rect->width() >= 160 && w.rect->height() >= 72;
}

}  // namespace

WindowRole classify_window(const WindowBasics& w, EnumerationOptions options,
                           std::uint32_t own_process_id) {
    if (!w.visible && !options.include_hidden) {
        return WindowRole::Skip;
    }
    // The match is exact and case-sensitive; a class that merely begins with one of these names
    // goes on to the later rules.
    if (std::find(kShellClasses.begin(), kShellClasses.end(), w.class_name) !=
        kShellClasses.end()) {
        return WindowRole::Skip;
    }
    if (has(w.ex_style, kWsExNoActivate) && !has(w.ex_style, kWsExAppWindow)) {
        return WindowRole::Skip;
    }
    if (std::string_view(w.class_name).ends_with("WxTrayIconMessageWindowClass")) {
        return WindowRole::Skip;
    }
    // The app-window style makes even an owned window main, but the tool-window style overrides
    // it: ex_style 0x00040080 has both bits and gives false, leaving the window to the dialog
    // rules.
    const bool main =
        (!w.has_owner || has(w.ex_style, kWsExAppWindow)) && !has(w.ex_style, kWsExToolWindow);
    if (!main && !dialog_candidate_passes(w, options)) {
        return WindowRole::Skip;
    }
    // Applies only to layered windows without the app-window style. A missing rectangle does not
    // reject a window here, unlike in the dialog rules.
    if (!w.minimized && has(w.ex_style, kWsExLayered) && !has(w.ex_style, kWsExAppWindow) &&
        w.rect && (w.rect->width() < 2 || w.rect->height() < 2)) {
        return WindowRole::Skip;
    }
    if (w.process_id == 0 || w.process_id == own_process_id) {
        return WindowRole::Skip;
    }
    // 1 means the app cloaked its own window, which minimised windows of some apps do.
    if (w.cloaked != 0 && !(w.cloaked == 1 && w.minimized)) {
        return WindowRole::Skip;
    }
    return main ? WindowRole::Main : WindowRole::Candidate;
}

bool window_title_accepted(std::string_view title) {
    return !title.empty() && title != "DWM Notification Window";
}

bool window_seen_by_user(const SightFacts& f, std::uint32_t own_process_id) {
    const WindowBasics& w = f.basics;
    // A Candidate counts as seen: owners are not weighed here, so a dialog passes even while its
    // owner is enabled.
    if (classify_window(w, {.include_hidden = false, .accept_dialogs = true}, own_process_id) ==
            WindowRole::Skip ||
        !window_title_accepted(f.title)) {
        return false;
    }
    // A minimised window waits on the taskbar, parked off-screen: it is the user's to restore.
    if (w.minimized) {
        return true;
    }
    // classify_window checks tiny sizes only for some layered windows and lets a missing rectangle
    // through, so both are tested here for every window that is not minimised.
    if (!w.rect || w.rect->width() < 2 || w.rect->height() < 2) {
        return false;
    }
    // An absent alpha does not equal 0, so a layered window with no constant alpha stays in.
    if (has(w.ex_style, kWsExLayered) && f.layered_alpha == 0) {
        return false;
    }
    // Unreadable monitors count in the window's favour instead of hiding every window.
    if (f.monitors.empty()) {
        return true;
    }
    const PixelRect& r = *w.rect;
    return std::any_of(f.monitors.begin(), f.monitors.end(), [&](const PixelRect& m) {
        // Strict comparisons mean that touching edges do not overlap: a window starting at x 1920
        // beside a monitor ending at 1920 gives 1920 < 1920, which is false.
        return std::max(r.left, m.left) < std::min(r.right, m.right) &&
               std::max(r.top, m.top) < std::min(r.bottom, m.bottom);
    });
}

bool is_auxiliary_window(const AuxiliaryFacts& f) {
    if (f.class_name == "vguiPopupWindow" &&
        (f.title == "Untitled" || f.title == "无标题" || f.title == "無標題") &&
        host_file_is(f.host_image_path, "steam.exe")) {
        return true;
    }
    if (f.class_name == "Chrome_WidgetWin_1" && !f.minimized && !has(f.ex_style, kWsExAppWindow) &&
        host_file_is(f.host_image_path, "qq.exe") && (f.style & kWsCaption) == 0 && f.rect) {
        // The limit is 96 by 64 units at 96 DPI, cross-multiplied to avoid rounding. At 144 DPI it
        // allows 144 by 96 pixels, since 96 * 96 equals 144 * 64. A DPI of 0 is treated as 96.
        const std::int64_t dpi = f.dpi < 97 ? 96 : f.dpi;
        return f.rect->width() * 96 <= dpi * 96 && f.rect->height() * 96 <= dpi * 64;
    }
    return false;
}

std::optional<std::string> wegame_browser_identity(std::string_view image_path,
                                                   const PathProbe& probe) {
    const auto file = path_file_name(image_path);
    const auto folder = path_parent(image_path);
    if (!file || !folder || !equals_ignore_ascii_case(*file, "browser.exe")) {
        return std::nullopt;
    }
    // The expected shape is <parent>\qbblinktrial\browser.exe, which leads to <parent>\wegame.exe.
    const auto folder_name = path_file_name(*folder);
    const auto parent = path_parent(*folder);
    if (!folder_name || !parent || !equals_ignore_ascii_case(*folder_name, "qbblinktrial")) {
        return std::nullopt;
    }
    std::string candidate = join_path(*parent, "wegame.exe");
    // Calling an empty std::function throws, so a probe that was not supplied counts as "not
    // found".
    if (!probe.is_regular_file || !probe.is_regular_file(candidate)) {
        return std::nullopt;
    }
    return candidate;
}

std::optional<std::string> steam_helper_identity(const std::optional<std::string>& wegame,
                                                 std::string_view image_path,
                                                 const PathProbe& probe) {
    // A WeGame result is passed on before image_path is looked at.
    if (wegame) {
        return wegame;
    }
    const auto file = path_file_name(image_path);
    if (!file || !equals_ignore_ascii_case(*file, "steamwebhelper.exe")) {
        return std::nullopt;
    }
    const auto cef_win = path_parent(image_path);
    const auto cef = cef_win ? path_parent(*cef_win) : std::nullopt;
    const auto bin = cef ? path_parent(*cef) : std::nullopt;
    const auto root = bin ? path_parent(*bin) : std::nullopt;
    // A root implies that the three nearer folders were found too, which the dereferences below
    // rely on.
    if (!root) {
        return std::nullopt;
    }
    const auto n1 = path_file_name(*cef_win);
    const auto n2 = path_file_name(*cef);
    const auto n3 = path_file_name(*bin);
    // The innermost folder is matched by prefix, so variants such as cef.win7x64 fit:
    // D:\Steam\bin\cef\cef.win7x64\steamwebhelper.exe leads to D:\Steam\steam.exe.
    if (!n1 || !n2 || !n3 || !unicode_lower(*n1).starts_with("cef.win") ||
        !equals_ignore_ascii_case(*n2, "cef") || !equals_ignore_ascii_case(*n3, "bin")) {
        return std::nullopt;
    }
    std::string steam = join_path(*root, "steam.exe");
    if (!probe.exists || !probe.exists(steam)) {
        return std::nullopt;
    }
    return steam;
}

std::optional<std::string> choose_window_app_id(const std::optional<std::string>& own,
                                                const std::optional<std::string>& host) {
    return own ? own : host;
}

std::vector<WindowEntry> resolve_window_candidates(
    std::vector<WindowEntry> accepted, std::vector<WindowCandidate> candidates,
    const std::function<bool(WindowHandle)>& is_enabled) {
    // Replaced owners are only marked during the loop. They stay in accepted, so a second dialog
    // of the same disabled owner still finds it and is kept as well.
    std::vector<bool> remove(accepted.size(), false);
    std::vector<WindowEntry> kept;
    for (WindowCandidate& c : candidates) {
        if (c.has_owner) {
            const auto owner = std::find_if(accepted.begin(), accepted.end(), [&](const auto& a) {
                return a.window == c.root_owner;
            });
            if (owner != accepted.end()) {
                if (is_enabled(owner->window)) {
                    continue;
                }
                // A disabled owner in another process stays listed beside the dialog. If the owner
                // is not among the accepted windows at all, the candidate is simply kept.
                if (owner->process_id == c.entry.process_id) {
                    remove[static_cast<std::size_t>(owner - accepted.begin())] = true;
                }
            }
            kept.push_back(std::move(c.entry));
        } else {
            // Only main windows are searched, not kept candidates, so several tool windows of a
            // process without a main window are all kept.
            const bool process_has_window =
                std::any_of(accepted.begin(), accepted.end(),
                            [&](const auto& a) { return a.process_id == c.entry.process_id; });
            if (!process_has_window) {
                kept.push_back(std::move(c.entry));
            }
        }
    }
    std::vector<WindowEntry> result;
    result.reserve(accepted.size() + kept.size());
    // Entries are moved out only now, because the loop above still compares their handles and
    // process ids.
    for (std::size_t i = 0; i < accepted.size(); ++i) {
        if (!remove[i]) {
            result.push_back(std::move(accepted[i]));
        }
    }
    for (WindowEntry& e : kept) {
        result.push_back(std::move(e));
    }
    return result;
}

}  // namespace vellora::shell
