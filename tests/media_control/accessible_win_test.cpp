/*
 * These tests drive click_player_button against real windows and a COM accessibility tree that
 * live in the test's own process. A WM_GETOBJECT message reaching a render widget goes to
 * widget_proc, which hands out the tree in g_tree; a press on one of its nodes then lands in
 * accDoDefaultAction and is recorded by name. The nodes own their children by reference count,
 * while the list of presses and g_tree belong to the test. The tree therefore has to be built and
 * published before a click, and unpublished before its last reference is dropped.
 */
#include "media_control/accessible_win.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/com_win.hpp"

namespace vellora::media_control {
namespace {

// A browser view's accessibility tree as this process serves it for its own window.
class FakeAccessible final : public IAccessible {
  public:
    // The node keeps the pointer to the press list, so the list must outlive every node that
    // shares it.
    FakeAccessible(std::wstring name, std::vector<std::wstring>* presses)
        : name_(std::move(name)), presses_(presses) {}
    virtual ~FakeAccessible() = default;
    // Takes over the reference a new node is born with, so the caller must not release the child
    // afterwards. The parent gives it up in Release.
    void add(FakeAccessible* child) { children_.push_back(child); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // IDispatch has to be answered because get_accChild returns children under that interface,
        // and a caller then asks the child for IAccessible.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        // COM requires the out pointer to be null when the interface is refused.
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        // The last release gives up one reference per child before deleting the node, so releasing
        // the root takes down the whole tree. A child that someone else still references survives
        // its parent.
        if (left == 0) {
            for (FakeAccessible* c : children_) {
                c->Release();
            }
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        *count = static_cast<LONG>(children_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** out) override {
        *out = nullptr;
        // Child ids count from 1, since 0 is CHILDID_SELF. With three children, id 1 gives
        // children_[0], id 3 gives children_[2], and ids 0 and 4 are refused.
        if (id.vt != VT_I4 || id.lVal < 1 || id.lVal > static_cast<LONG>(children_.size())) {
            return E_INVALIDARG;
        }
        FakeAccessible* c = children_[static_cast<std::size_t>(id.lVal - 1)];
        // The caller receives a reference of its own and releases it when done; without this the
        // child would be freed while its parent still lists it.
        c->AddRef();
        *out = c;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* out) override {
        *out = nullptr;
        // Each child is a full object that answers for itself, so only the node's own id is
        // accepted here.
        if (id.vt != VT_I4 || id.lVal != CHILDID_SELF) {
            return E_INVALIDARG;
        }
        *out = SysAllocString(name_.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR*, VARIANT, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accLocation(LONG*, LONG*, LONG*, LONG*, VARIANT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG, LONG, VARIANT*) override { return E_NOTIMPL; }
    // Stands in for a real click: the name is appended to the shared list, which keeps the order
    // of presses across all nodes.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override {
        if (id.vt != VT_I4 || id.lVal != CHILDID_SELF) {
            return E_INVALIDARG;
        }
        presses_->push_back(name_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  private:
    // Starts at one for the creator; add passes that reference to the parent, and the root's stays
    // with the test.
    ULONG refs_ = 1;
    std::wstring name_;
    std::vector<FakeAccessible*> children_;
    std::vector<std::wstring>* presses_;
};

// The tree a render widget serves; a widget without one answers nothing of its own.
IAccessible* g_tree = nullptr;

// Serves g_tree only from a window that carries the test property. The cast cuts lparam to 32
// bits, because OBJID_CLIENT is a negative 32-bit id and the upper half of a 64-bit lparam need
// not match.
LRESULT CALLBACK widget_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_GETOBJECT && static_cast<LONG>(lparam) == OBJID_CLIENT && g_tree &&
        GetPropW(window, L"VelloraTestServesTree")) {
        return LresultFromObject(__uuidof(IAccessible), wparam, g_tree);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A player window with two child widgets of the same class, of which only the second serves a
// tree.
class PlayerWithWidgets {
  public:
    PlayerWithWidgets() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = widget_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Chrome_RenderWidgetHostHWND";
        RegisterClassW(&wc);
        // The same structure is registered twice; only the procedure and the class name differ, so
        // the player itself gives no tree.
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"VelloraTestPlayer";
        RegisterClassW(&wc);
        player_ = CreateWindowExW(0, L"VelloraTestPlayer", L"player", WS_OVERLAPPEDWINDOW, 0, 0,
                                  300, 200, nullptr, nullptr, wc.hInstance, nullptr);
        // An empty widget first: the search goes on to the next one.
        for (int i = 0; i < 2; ++i) {
            HWND w = CreateWindowExW(0, L"Chrome_RenderWidgetHostHWND", L"", WS_CHILD, 0, 0, 10, 10,
                                     player_, nullptr, wc.hInstance, nullptr);
            if (i == 1) {
                // GetPropW returns null for a missing property, so any non-null value works as the
                // mark.
                SetPropW(w, L"VelloraTestServesTree", reinterpret_cast<HANDLE>(1));
            }
        }
    }
    // Destroying the parent also destroys both child widgets.
    ~PlayerWithWidgets() { DestroyWindow(player_); }
    HWND get() const { return player_; }

  private:
    HWND player_ = nullptr;
};

TEST(PlayerButtonOnWine, PressesTheButtonForTheCommandInTheRenderWidgetsTree) {
    // Declared first so that COM stays initialised until the window and the other locals are gone.
    CoInitScope com(COINIT_APARTMENTTHREADED);
    std::vector<std::wstring> presses;
    auto* root = new FakeAccessible(L"document", &presses);
    auto* toolbar = new FakeAccessible(L"toolbar", &presses);
    for (const wchar_t* name : {L"上一首", L"播放中", L"下一首"}) {
        toolbar->add(new FakeAccessible(name, &presses));
    }
    root->add(new FakeAccessible(L"歌词", &presses));
    root->add(toolbar);
    g_tree = root;
    PlayerWithWidgets player;

    EXPECT_EQ(read_accessible_name(root), "document");
    // The matching run sits one level below the root, after a sibling that is no button, so the
    // search has to descend into the toolbar.
    EXPECT_TRUE(click_player_button(player.get(), MediaCommand::next));
    EXPECT_TRUE(click_player_button(player.get(), MediaCommand::play_pause));
    const std::vector<std::wstring> expected = {L"下一首", L"播放中"};
    EXPECT_EQ(presses, expected);

    // Unpublished before the release so that widget_proc cannot hand out a freed tree. The click
    // after it finds no tree in either widget and reports false.
    g_tree = nullptr;
    root->Release();
    EXPECT_FALSE(click_player_button(player.get(), MediaCommand::previous));
}

}  // namespace
}  // namespace vellora::media_control
