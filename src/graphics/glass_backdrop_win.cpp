/*
 * Puts a blurred, tinted and rounded backdrop on a window with a Windows.UI.Composition tree. A
 * container visual, clipped to a rounded rectangle, holds a host-backdrop sprite below and a tint
 * sprite above, and hangs from a target made for the window. The compositor is made once per
 * thread, together with a dispatcher queue where the thread has none, and is shared by the
 * backdrops created there. create_glass_backdrop returns the parts that update_glass_backdrop and
 * set_glass_opacity later change in place. release_thread_compositor has to run on the same thread
 * that made the compositor.
 */
#include "graphics/glass_backdrop_win.hpp"

#include <dwmapi.h>
#include <roapi.h>
#include <winstring.h>

#include <utility>

#include "base/win_error_win.hpp"
#include "platform/win/optional_api_win.hpp"
#include "platform/win/winrt_win.hpp"

namespace vellora::graphics {

namespace abi = platform::composition_abi;

namespace {

// DWMWA_USE_HOSTBACKDROPBRUSH (Windows 10 1903 and later); mingw-w64 v10 has no name for it.
constexpr DWORD kDwmwaUseHostBackdropBrush = 17;

// Also reached with a success code when a call brought no object; that code must not travel on
// inside an error value.
Error com_failure(HRESULT hr) {
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    return Error(kFailureHresult);
}

// The object a creating call handed back, checked: a failing HRESULT is the error, a success
// without an object 0x535F4F4B.
Result<ComPtr<IInspectable>> made(HRESULT hr, IInspectable* object) {
    // Takes ownership before the checks, so an object that came along with a failing code is
    // released too.
    ComPtr<IInspectable> owned = ComPtr<IInspectable>::attach(object);
    if (FAILED(hr) || !owned) {
        return com_failure(hr);
    }
    return owned;
}

// QueryInterface into one of the composition interfaces; an empty answer is E_POINTER.
// Runs a creating call with an out-parameter of its own; the result as `made` checks it.
template <typename Call>
Result<ComPtr<IInspectable>> create(Call&& call) {
    // Starts as null, so a call that returns without writing its out-parameter counts as having
    // made nothing.
    IInspectable* raw = nullptr;
    const HRESULT hr = call(&raw);
    return made(hr, raw);
}

// The iid must name the interface T stands for, or an IInspectable-based one when T is
// IInspectable: the pointer is stored untyped, and a mismatch would call through the wrong
// function table. The result holds a reference of its own; the object passed in is only borrowed.
template <typename T, typename From>
Result<ComPtr<T>> as(From* object, const GUID& iid) {
    if (!object) {
        return Error(kEPointer);
    }
    ComPtr<T> out;
    const HRESULT hr = object->QueryInterface(iid, out.put_void());
    if (FAILED(hr)) {
        return com_failure(hr);
    }
    if (!out) {
        return Error(kEPointer);
    }
    return out;
}

// Turns an HRESULT into a Result for VELLORA_TRY. Only failing codes are errors, so S_FALSE
// passes.
Result<void> checked(HRESULT hr) {
    if (FAILED(hr)) {
        return com_failure(hr);
    }
    return {};
}

// Success with a null queue means that the thread has none yet, so callers must test both the code
// and the pointer.
HRESULT system_dispatcher_queue(IInspectable** queue) noexcept {
    *queue = nullptr;
    auto statics = platform::winrt::activation_factory_as<abi::IDispatcherQueueStatics>(
        L"Windows.System.DispatcherQueue", abi::IID_IDispatcherQueueStatics);
    if (!statics.ok()) {
        return statics.error().hresult();
    }
    return statics.value()->GetForCurrentThread(queue);
}

HRESULT system_create_controller(IInspectable** controller) noexcept {
    *controller = nullptr;
    // The entry point is looked up at run time; where it is absent, the caller gets an ordinary
    // error code.
    auto* const create = platform::create_dispatcher_queue_controller();
    if (!create) {
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    // The queue runs on the calling thread itself, not on a new one, so that thread must keep
    // pumping messages for it to be served.
    const abi::DispatcherQueueOptions options{sizeof(abi::DispatcherQueueOptions),
                                              abi::DQTYPE_THREAD_CURRENT, abi::DQTAT_COM_STA};
    return create(options, controller);
}

// detach hands the reference over to the out-parameter; the caller then has to release it.
HRESULT system_activate_compositor(IInspectable** compositor) noexcept {
    *compositor = nullptr;
    auto made = platform::winrt::activate_instance(L"Windows.UI.Composition.Compositor");
    if (!made.ok()) {
        return made.error().hresult();
    }
    *compositor = std::move(made).value().detach();
    return S_OK;
}

// Raw pointers on purpose: a thread-local destructor would release these after the thread has
// left its apartment. The UI thread calls release_thread_compositor before it uninitialises.
struct ThreadCompositor {
    // Stays null when the thread already had a queue made by someone else.
    IInspectable* controller = nullptr;
    abi::ICompositor* compositor = nullptr;
};
// Either empty or holding a compositor: compositor_for_thread fills it after its last step that
// can fail, and release_thread_compositor empties it.
thread_local ThreadCompositor t_compositor;

}  // namespace

// compositor_for_thread reaches the system through this table of three functions, so a different
// table can take its place without changing the logic there.
const CompositionRuntime& system_composition_runtime() noexcept {
    static const CompositionRuntime runtime{system_dispatcher_queue, system_create_controller,
                                            system_activate_compositor};
    return runtime;
}

Result<ComPtr<abi::ICompositor>> compositor_for_thread() noexcept {
    return compositor_for_thread(system_composition_runtime());
}

Result<ComPtr<abi::ICompositor>> compositor_for_thread(const CompositionRuntime& runtime) noexcept {
    // A cached compositor is returned without looking at the runtime argument, until
    // release_thread_compositor clears it. The added reference belongs to the caller and the cache
    // keeps its own.
    if (t_compositor.compositor) {
        t_compositor.compositor->AddRef();
        return ComPtr<abi::ICompositor>::attach(t_compositor.compositor);
    }
    ComPtr<IInspectable> controller;
    {
        IInspectable* queue = nullptr;
        // A failed query is treated like a missing queue: a controller is created, and an error
        // from that step is the one reported.
        const HRESULT hr = runtime.dispatcher_queue_for_current_thread(&queue);
        if (SUCCEEDED(hr) && queue) {
            queue->Release();  // the thread has a queue already; nothing of ours to keep
        } else {
            auto created = create([&](IInspectable** out) {
                return runtime.create_dispatcher_queue_controller(out);
            });
            if (!created) {
                return std::move(created).error();
            }
            controller = std::move(created.value());
        }
    }
    // A compositor can be activated only on a thread that has a dispatcher queue, so this has to
    // follow the block above.
    auto activated = create([&](IInspectable** out) { return runtime.activate_compositor(out); });
    if (!activated) {
        return std::move(activated).error();
    }
    auto compositor = as<abi::ICompositor>(activated->get(), abi::IID_ICompositor);
    if (!compositor) {
        return std::move(compositor).error();
    }
    // Nothing is cached before this point. An earlier return releases the new controller through
    // its local owner, and the next call starts afresh.
    t_compositor.controller = controller.detach();
    t_compositor.compositor = compositor->get();
    // Two references are needed, one for the cache and one for the returned pointer.
    t_compositor.compositor->AddRef();
    return compositor;
}

// Also false before the first compositor is made and after release_thread_compositor.
bool thread_owns_dispatcher_queue_controller() noexcept {
    return t_compositor.controller != nullptr;
}

// The compositor goes before the controller whose queue it relies on. Each slot is cleared before
// its Release, so a repeated call finds null and does nothing, and a later compositor_for_thread
// builds a new pair.
void release_thread_compositor() noexcept {
    if (t_compositor.compositor) {
        std::exchange(t_compositor.compositor, nullptr)->Release();
    }
    if (t_compositor.controller) {
        std::exchange(t_compositor.controller, nullptr)->Release();
    }
}

// The window target goes first, as it is what ties the tree to the window.
void GlassBackdrop::release() noexcept {
    target_.reset();
    root_.reset();
    geometry_.reset();
    tint_.reset();
}

namespace {

// Filled by position with alpha first, unlike the usual r, g, b, a order.
abi::Color composition_color(GlassTint tint) noexcept {
    return abi::Color{tint.a, tint.r, tint.g, tint.b};
}

// A sprite covering its parent, painted with the brush.
Result<ComPtr<abi::IVisual>> full_size_sprite(abi::ICompositor* compositor, IInspectable* brush) {
    auto sprite = create([&](IInspectable** out) { return compositor->CreateSpriteVisual(out); });
    if (!sprite) {
        return std::move(sprite).error();
    }
    auto sizing = as<abi::IVisual2>(sprite->get(), abi::IID_IVisual2);
    if (!sizing) {
        return std::move(sizing).error();
    }
    // The size is the parent's times 1 plus the sprite's own, which stays 0: under a 400 x 300
    // root the sprite is 400 x 300. Resizing the root therefore resizes both layers.
    VELLORA_TRY(checked(sizing.value()->put_RelativeSizeAdjustment(abi::Vector2{1, 1})));
    auto painted = as<abi::ISpriteVisual>(sprite->get(), abi::IID_ISpriteVisual);
    if (!painted) {
        return std::move(painted).error();
    }
    // The same brush seen through the exact interface put_Brush expects; the pointer is merely
    // typed as IInspectable.
    auto brush_arg = as<IInspectable>(brush, abi::IID_ICompositionBrush);
    if (!brush_arg) {
        return std::move(brush_arg).error();
    }
    VELLORA_TRY(checked(painted.value()->put_Brush(brush_arg->get())));
    return as<abi::IVisual>(sprite->get(), abi::IID_IVisual);
}

}  // namespace

Result<GlassBackdrop> create_glass_backdrop(HWND window, int width, int height, float corner_radius,
                                            GlassTint tint) noexcept {
    // Margins of -1 extend the frame over the whole client area.
    const MARGINS margins{-1, -1, -1, -1};
    VELLORA_TRY(checked(DwmExtendFrameIntoClientArea(window, &margins)));
    // Without this attribute a desktop window cannot use a host backdrop brush. Where Windows does
    // not know it, creation ends here, before any composition object exists.
    const BOOL enable = TRUE;
    VELLORA_TRY(checked(
        DwmSetWindowAttribute(window, kDwmwaUseHostBackdropBrush, &enable, sizeof(enable))));

    auto compositor = compositor_for_thread();
    if (!compositor) {
        return std::move(compositor).error();
    }
    abi::ICompositor* comp = compositor->get();
    GlassBackdrop glass;

    auto interop = as<abi::ICompositorDesktopInterop>(comp, abi::IID_ICompositorDesktopInterop);
    if (!interop) {
        return std::move(interop).error();
    }
    // TRUE places the tree above the window's child windows.
    auto window_target = create([&](IInspectable** out) {
        return interop.value()->CreateDesktopWindowTarget(window, TRUE, out);
    });
    if (!window_target) {
        return std::move(window_target).error();
    }
    auto target = as<abi::ICompositionTarget>(window_target->get(), abi::IID_ICompositionTarget);
    if (!target) {
        return std::move(target).error();
    }
    glass.target_ = std::move(target.value());

    const abi::Vector2 size{static_cast<float>(width), static_cast<float>(height)};
    auto container = create([&](IInspectable** out) { return comp->CreateContainerVisual(out); });
    if (!container) {
        return std::move(container).error();
    }
    auto root = as<abi::IVisual>(container->get(), abi::IID_IVisual);
    if (!root) {
        return std::move(root).error();
    }
    glass.root_ = std::move(root.value());
    VELLORA_TRY(checked(glass.root_->put_Size(size)));

    // Later interfaces of the same compositor object: 5 makes the geometry, 6 the clip and 3 the
    // backdrop brush. A system lacking one of them gets an error instead of a partial effect.
    auto comp5 = as<abi::ICompositor5>(comp, abi::IID_ICompositor5);
    auto comp6 = as<abi::ICompositor6>(comp, abi::IID_ICompositor6);
    auto comp3 = as<abi::ICompositor3>(comp, abi::IID_ICompositor3);
    if (!comp5) {
        return std::move(comp5).error();
    }
    if (!comp6) {
        return std::move(comp6).error();
    }
    if (!comp3) {
        return std::move(comp3).error();
    }
    auto shape = create(
        [&](IInspectable** out) { return comp5.value()->CreateRoundedRectangleGeometry(out); });
    if (!shape) {
        return std::move(shape).error();
    }
    auto geometry = as<abi::ICompositionRoundedRectangleGeometry>(
        shape->get(), abi::IID_ICompositionRoundedRectangleGeometry);
    if (!geometry) {
        return std::move(geometry).error();
    }
    glass.geometry_ = std::move(geometry.value());
    // The geometry does not follow the visual's size, so both are set here and again in
    // update_glass_backdrop.
    VELLORA_TRY(checked(glass.geometry_->put_Size(size)));
    VELLORA_TRY(
        checked(glass.geometry_->put_CornerRadius(abi::Vector2{corner_radius, corner_radius})));
    auto geometry_arg = as<IInspectable>(shape->get(), abi::IID_ICompositionGeometry);
    if (!geometry_arg) {
        return std::move(geometry_arg).error();
    }
    auto clip = create([&](IInspectable** out) {
        return comp6.value()->CreateGeometricClipWithGeometry(geometry_arg->get(), out);
    });
    if (!clip) {
        return std::move(clip).error();
    }
    auto clip_arg = as<IInspectable>(clip->get(), abi::IID_ICompositionClip);
    if (!clip_arg) {
        return std::move(clip_arg).error();
    }
    // Clipping the root cuts both layers to the same rounded shape, so the sprites need no clip.
    VELLORA_TRY(checked(glass.root_->put_Clip(clip_arg->get())));

    auto children_owner = as<abi::IContainerVisual>(container->get(), abi::IID_IContainerVisual);
    if (!children_owner) {
        return std::move(children_owner).error();
    }
    ComPtr<abi::IVisualCollection> children;
    {
        const HRESULT hr = children_owner.value()->get_Children(children.put());
        if (FAILED(hr) || !children) {
            return com_failure(hr);
        }
    }
    auto backdrop_brush =
        create([&](IInspectable** out) { return comp3.value()->CreateHostBackdropBrush(out); });
    if (!backdrop_brush) {
        return std::move(backdrop_brush).error();
    }
    auto backdrop = full_size_sprite(comp, backdrop_brush->get());
    if (!backdrop) {
        return std::move(backdrop).error();
    }
    // The backdrop must lie under the tint, or it would cover it.
    VELLORA_TRY(checked(children->InsertAtBottom(backdrop->get())));
    auto tint_brush = create([&](IInspectable** out) {
        return comp->CreateColorBrushWithColor(composition_color(tint), out);
    });
    if (!tint_brush) {
        return std::move(tint_brush).error();
    }
    auto tint_color =
        as<abi::ICompositionColorBrush>(tint_brush->get(), abi::IID_ICompositionColorBrush);
    if (!tint_color) {
        return std::move(tint_color).error();
    }
    // Kept so that a new tint can be set on the existing brush, without rebuilding the sprite.
    glass.tint_ = std::move(tint_color.value());
    auto tint_layer = full_size_sprite(comp, tint_brush->get());
    if (!tint_layer) {
        return std::move(tint_layer).error();
    }
    VELLORA_TRY(checked(children->InsertAtTop(tint_layer->get())));

    // Attached last, so a failure in an earlier step leaves no half-built tree on the window.
    VELLORA_TRY(checked(glass.target_->put_Root(glass.root_.get())));
    return glass;
}

// Changes the existing objects and stops at the first failure, so earlier changes, such as the new
// root size, stay in place when a later step fails.
Result<void> update_glass_backdrop(GlassBackdrop& glass, int width, int height, float corner_radius,
                                   GlassTint tint) noexcept {
    if (!glass.valid()) {
        return Error(kEPointer, "no glass backdrop");
    }
    const abi::Vector2 size{static_cast<float>(width), static_cast<float>(height)};
    VELLORA_TRY(checked(glass.root_->put_Size(size)));
    VELLORA_TRY(checked(glass.geometry_->put_Size(size)));
    VELLORA_TRY(
        checked(glass.geometry_->put_CornerRadius(abi::Vector2{corner_radius, corner_radius})));
    return checked(glass.tint_->put_Color(composition_color(tint)));
}

Result<void> set_glass_opacity(GlassBackdrop& glass, float opacity) noexcept {
    if (!glass.valid()) {
        return Error(kEPointer, "no glass backdrop");
    }
    // Set on the root, so backdrop and tint fade together.
    return checked(glass.root_->put_Opacity(glass_opacity(opacity)));
}

}  // namespace vellora::graphics
