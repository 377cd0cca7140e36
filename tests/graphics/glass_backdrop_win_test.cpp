#include <windows.h>

#include "graphics/glass_backdrop_win.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/com_win.hpp"
#include "platform/win/wine_compat_win.hpp"

namespace vellora::graphics {
namespace {

// A stand-in WinRT object: answers every interface with itself and counts its references, so
// the per-thread bookkeeping can be watched without a real compositor.
class FakeObject final : public IInspectable {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        AddRef();
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }
    std::atomic<long> refs{0};
};

struct Fakes {
    FakeObject queue, controller, compositor;
    bool has_queue = false;
    HRESULT activation = S_OK;
    int activations = 0;
    int controllers = 0;
};
Fakes* g_fakes = nullptr;

const CompositionRuntime kFakeRuntime{
    [](IInspectable** queue) noexcept -> HRESULT {
        *queue = nullptr;
        if (!g_fakes->has_queue) {
            return S_OK;  // no queue on this thread
        }
        g_fakes->queue.AddRef();
        *queue = &g_fakes->queue;
        return S_OK;
    },
    [](IInspectable** controller) noexcept -> HRESULT {
        ++g_fakes->controllers;
        g_fakes->controller.AddRef();
        *controller = &g_fakes->controller;
        return S_OK;
    },
    [](IInspectable** compositor) noexcept -> HRESULT {
        ++g_fakes->activations;
        *compositor = nullptr;
        if (FAILED(g_fakes->activation)) {
            return g_fakes->activation;
        }
        g_fakes->compositor.AddRef();
        *compositor = &g_fakes->compositor;
        return S_OK;
    },
};

// Runs `body` on a fresh thread, so each case starts without a compositor of its own.
template <typename Body>
void on_new_thread(Body body) {
    std::thread([&] {
        body();
        release_thread_compositor();
    }).join();
}

TEST(CompositorForThread, IsMadeOncePerThreadWithAControllerOnlyWhenTheThreadHasNoQueue) {
    Fakes fakes;
    g_fakes = &fakes;
    on_new_thread([&] {
        auto first = compositor_for_thread(kFakeRuntime);
        auto second = compositor_for_thread(kFakeRuntime);
        ASSERT_TRUE(first.ok()) << first.error().text();
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(first->get(), second->get());
        EXPECT_EQ(fakes.activations, 1);
        EXPECT_EQ(fakes.controllers, 1);
        EXPECT_TRUE(thread_owns_dispatcher_queue_controller());
    });
    EXPECT_EQ(fakes.compositor.refs, 0);  // every reference handed out came back
    EXPECT_EQ(fakes.controller.refs, 0);

    fakes.has_queue = true;
    on_new_thread([&] {
        ASSERT_TRUE(compositor_for_thread(kFakeRuntime).ok());
        EXPECT_FALSE(thread_owns_dispatcher_queue_controller());
    });
    EXPECT_EQ(fakes.controllers, 1);
    EXPECT_EQ(fakes.queue.refs, 0);
    g_fakes = nullptr;
}

TEST(CompositorForThread, AFailureLeavesNothingSoTheNextCallTriesAgain) {
    Fakes fakes;
    g_fakes = &fakes;
    fakes.activation = REGDB_E_CLASSNOTREG;
    on_new_thread([&] {
        auto failed = compositor_for_thread(kFakeRuntime);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error().hresult(), static_cast<HResult>(REGDB_E_CLASSNOTREG));
        EXPECT_FALSE(thread_owns_dispatcher_queue_controller());
        EXPECT_EQ(fakes.controller.refs, 0);  // the controller made for it was let go

        fakes.activation = S_OK;
        EXPECT_TRUE(compositor_for_thread(kFakeRuntime).ok());
        EXPECT_EQ(fakes.activations, 2);
    });
    g_fakes = nullptr;
}

TEST(GlassBackdrop, FailsCleanlyWhereCompositionIsMissing) {
    CoInitScope com(COINIT_APARTMENTTHREADED);
    HWND window =
        CreateWindowExW(WS_EX_NOREDIRECTIONBITMAP | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0,
                        0, 200, 80, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    auto glass = create_default_glass_backdrop(window, 200, 80);
    if (platform::running_under_wine()) {
        ASSERT_FALSE(glass.ok());
        EXPECT_LT(glass.error().hresult(), 0);
        // The thread keeps no half-made compositor: asking again fails the same way.
        EXPECT_FALSE(compositor_for_thread().ok());
        EXPECT_FALSE(thread_owns_dispatcher_queue_controller());
    } else if (glass.ok()) {
        EXPECT_TRUE(glass->valid());
        EXPECT_TRUE(update_glass_backdrop(*glass, 300, 90, 12, GlassTint{1, 2, 3, 200}).ok());
        EXPECT_TRUE(set_glass_opacity(*glass, 1.4f).ok());
    }
    EXPECT_TRUE(IsWindow(window));
    GlassBackdrop none;
    EXPECT_FALSE(none.valid());
    EXPECT_FALSE(set_glass_opacity(none, 0.5f).ok());
    EXPECT_FALSE(update_glass_backdrop(none, 1, 1, 0, kDefaultGlassTint).ok());
    DestroyWindow(window);
    release_thread_compositor();
}

}  // namespace
}  // namespace vellora::graphics
