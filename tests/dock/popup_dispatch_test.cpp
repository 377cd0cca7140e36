/*
 * Checks the way from a popup's text to the popup it opens. Each text goes through
 * parse_popup_request, and dispatch_popup turns the request into a call on a PopupOpener, using
 * the visible items to find an app's frame. The opener here writes each call down as a line of
 * text, which the tests compare with the expected lines. Other tests cover a failing opener, the
 * panels of the minimal dock services and the anchor's arithmetic.
 */
#include "dock/popup_dispatch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dock/services.hpp"

namespace vellora::dock {
namespace {

shell::DockItem item(std::string id) {
    shell::DockItem i;
    i.Id = std::move(id);
    i.Name = i.Id;
    return i;
}

// Records what was opened, with the anchor; a scripted failure stands for a popup that could
// not be made.
struct RecordingOpener final : PopupOpener {
    std::vector<std::string> opened;
    std::optional<Error> failure;

    // The call is written down before a scripted failure is returned, so a failed opening still
    // shows in opened.
    Result<void> answer(std::string what) {
        opened.push_back(std::move(what));
        if (failure) {
            return *failure;
        }
        return {};
    }
    Result<void> open_context_menu(PopupTarget kind, std::size_t frame, PopupAnchor a) override {
        return answer("menu " + std::to_string(static_cast<int>(kind)) + " frame " +
                      std::to_string(frame) + " at " + std::to_string(a.x));
    }
    Result<void> open_quick_controls(QuickPage page, PopupAnchor) override {
        return answer("quick " + std::to_string(static_cast<int>(page)));
    }
    Result<void> open_status_panel(StatusPanelKind kind, PopupAnchor) override {
        return answer("status " + std::to_string(static_cast<int>(kind)));
    }
};

TEST(PopupDispatch, EveryPopupTextOpensItsPopupAndAnyOtherTextNothing) {
    // An item's frame is its index plus one, while the dock and start menus get frame 0: the
    // terminal at index 1 gives frame 2. App ids match in any letter case, but the app: prefix
    // does not. The first colon ends the prefix, so app:vellora:settings finds the id
    // vellora:settings.
    const std::vector<shell::DockItem> visible{
        item("vellora:settings"), item("Microsoft.WindowsTerminal"), item("C:\\Tools\\Editor.exe")};
    struct Case {
        const char* text;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases{
        {"dock", {"menu 1 frame 0 at 130"}},
        {"start", {"menu 2 frame 0 at 130"}},
        {"app:microsoft.windowsterminal", {"menu 3 frame 2 at 130"}},
        {"app:C:\\TOOLS\\editor.EXE", {"menu 3 frame 3 at 130"}},
        {"app:vellora:settings", {"menu 3 frame 1 at 130"}},
        {"app:NoSuchApp", {}},
        {"app:", {}},
        {"quick", {"quick 0"}},
        {"wifi", {"quick 2"}},
        {"bluetooth", {"quick 3"}},
        {"audio", {"quick 4"}},
        {"lighting", {"quick 6"}},
        {"appearance", {"quick 7"}},
        {"calendar", {"status 0"}},
        {"notifications", {"status 1"}},
        // Popup names are exact: another letter case, a stray space or an empty text is no
        // popup at all.
        {"Dock", {}},
        {"quick ", {}},
        {"", {}},
        {"menu", {}},
        {"APP:Microsoft.WindowsTerminal", {}},
    };
    for (const Case& c : cases) {
        RecordingOpener opener;
        const auto done = dispatch_popup(parse_popup_request(c.text), visible, {130, 900}, opener);
        // A text that opens nothing is still a successful run; the recorded lines tell the two
        // apart.
        EXPECT_TRUE(done.ok()) << c.text;
        EXPECT_EQ(opener.opened, c.opened) << c.text;
    }
}

TEST(PopupDispatch, AnOpeningFailureIsTheRunsError) {
    RecordingOpener opener;
    opener.failure = Error::message_only("no window");
    const auto done = dispatch_popup(parse_popup_request("calendar"), {}, {}, opener);
    ASSERT_FALSE(done.ok());
    EXPECT_NE(done.error().text().find("no window"), std::string::npos);
}

// What this build has of the panels shows nothing: every opening is accepted and the dock goes
// on as it was.
TEST(PopupDispatch, PanelsThisBuildCannotShowAreAcceptedAndStayClosed) {
    DockServices services = minimal_dock_services();
    for (QuickPage page : {QuickPage::Overview, QuickPage::Wifi, QuickPage::Lighting}) {
        const auto opened = services.quick_controls->open(page, {});
        // Success holding false means that the request was accepted but no panel opened.
        ASSERT_TRUE(opened.ok());
        EXPECT_FALSE(*opened);
    }
    for (StatusPanelKind kind : {StatusPanelKind::Calendar, StatusPanelKind::Notifications}) {
        const auto opened = services.panels->open_status_panel(kind, {});
        ASSERT_TRUE(opened.ok());
        EXPECT_FALSE(*opened);
    }
    EXPECT_FALSE(services.any_panel_open());
    EXPECT_FALSE(services.quick_controls->state().has_value());
}

TEST(PopupDispatch, TheAnchorLiesTwentyPixelsRightOfTheContent) {
    // The second value is multiplied by the scale and rounded, but the 20 pixels are not scaled:
    // 100 + 75 + 20 = 195 at 1.5. The last sum exceeds the largest int and is held there instead
    // of wrapping.
    EXPECT_EQ(popup_anchor_x(100, 50, 1), 170);
    EXPECT_EQ(popup_anchor_x(100, 50.3, 1.5), 195);  // 75.45 rounds to 75
    EXPECT_EQ(popup_anchor_x(-1920, 10, 2), -1880);
    EXPECT_EQ(popup_anchor_x(2147483000, 1e9, 1), 2147483647);
}

}  // namespace
}  // namespace vellora::dock
