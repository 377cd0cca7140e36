/*
 * Presses a transport button of the player through its accessibility objects. The render widget
 * windows below the player window are collected, the client object of each becomes the root of a
 * bounded tree search, and the button found gets its default action. MsaaNode adapts the COM
 * objects to the interface that the search walks.
 */
#include "media_control/accessible_win.hpp"

#include <cwchar>
#include <memory>

#include "base/com_win.hpp"
#include "base/utf.hpp"
#include "media_control/accessible_search.hpp"

namespace vellora::media_control {
namespace {

constexpr wchar_t kRenderWidgetClass[] = L"Chrome_RenderWidgetHostHWND";

// With CHILDID_SELF a call addresses the object itself and not one of its simple child elements.
VARIANT self_variant() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

class MsaaNode final : public AccessibleNode {
  public:
    explicit MsaaNode(ComPtr<IAccessible> object) : object_(std::move(object)) {}

    std::size_t child_count() override {
        LONG count = 0;
        // A negative count has to be stopped here, since the cast to size_t would make it huge.
        if (FAILED(object_->get_accChildCount(&count)) || count < 0) {
            return 0;
        }
        return static_cast<std::size_t>(count);
    }

    std::unique_ptr<AccessibleNode> child(std::size_t index) override {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(index);
        ComPtr<IDispatch> dispatch;
        // S_FALSE with no object is a simple element the parent describes itself.
        if (object_->get_accChild(v, dispatch.put()) != S_OK || !dispatch) {
            return nullptr;
        }
        auto accessible = dispatch.query<IAccessible>(__uuidof(IAccessible));
        if (!accessible.ok()) {
            return nullptr;
        }
        return std::make_unique<MsaaNode>(std::move(*accessible));
    }

    std::string name() override { return read_accessible_name(object_.get()); }

    bool press() { return object_->accDoDefaultAction(self_variant()) == S_OK; }

  private:
    ComPtr<IAccessible> object_;
};

}  // namespace

std::string read_accessible_name(IAccessible* object) noexcept {
    if (!object) {
        return {};
    }
    BSTR name = nullptr;
    if (object->get_accName(self_variant(), &name) != S_OK || !name) {
        // The caller owns the BSTR, so it is freed even when the call set it without returning
        // S_OK.
        if (name) {
            SysFreeString(name);
        }
        return {};
    }
    std::string text = wide_to_utf8(std::wstring_view(name, SysStringLen(name)));
    SysFreeString(name);
    return text;
}

BOOL CALLBACK collect_render_widgets(HWND child, LPARAM param) noexcept {
    wchar_t name[65] = {};
    if (GetClassNameW(child, name, 65) > 0 && std::wcscmp(name, kRenderWidgetClass) == 0) {
        // An exception must not pass through the system's enumeration. If the vector cannot grow,
        // the enumeration stops and the windows gathered so far are still used.
        try {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
        } catch (...) {
            return FALSE;
        }
    }
    return TRUE;
}

bool click_player_button(HWND player_window, MediaCommand command) noexcept {
    try {
        std::vector<HWND> widgets;
        EnumChildWindows(player_window, collect_render_widgets, reinterpret_cast<LPARAM>(&widgets));
        for (HWND widget : widgets) {
            ComPtr<IAccessible> root;
            if (FAILED(AccessibleObjectFromWindow(widget, static_cast<DWORD>(OBJID_CLIENT),
                                                  __uuidof(IAccessible), root.put_void())) ||
                !root) {
                continue;
            }
            MsaaNode node(std::move(root));
            // Each widget gets a full budget, so a large tree in one does not use up the search of
            // the next.
            int budget = kAccessibleNodeBudget;
            auto button = find_transport_buttons(node, command, 0, budget);
            // The first button found decides the result: if its press fails, the remaining widgets
            // are not tried.
            if (button) {
                // Every node of the walk is an MsaaNode.
                return static_cast<MsaaNode&>(*button).press();
            }
        }
    } catch (...) {
    }
    return false;
}

}  // namespace vellora::media_control
