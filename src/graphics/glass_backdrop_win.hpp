#pragma once
// The frosted-glass backdrop of a window: the system's host-backdrop brush (the blurred desktop
// behind the window) under a tint, clipped to a rounded rectangle, through Windows.UI.Composition.
// Composition is missing on Wine and older systems; every operation then fails cleanly and the
// caller draws its opaque look instead.

#include <windows.h>
#include <inspectable.h>

#include "base/com_win.hpp"
#include "base/error.hpp"
#include "graphics/glass_style.hpp"
#include "platform/win/composition_abi_win.hpp"

namespace vellora::graphics {

// Owns the four composition objects that the tree does not keep alive on its own; released in
// this order (target first) when the backdrop goes.
class GlassBackdrop {
  public:
    GlassBackdrop() = default;
    GlassBackdrop(GlassBackdrop&&) noexcept = default;
    // Assigned in declaration order: the old target goes first, as on release.
    GlassBackdrop& operator=(GlassBackdrop&&) noexcept = default;
    GlassBackdrop(const GlassBackdrop&) = delete;
    GlassBackdrop& operator=(const GlassBackdrop&) = delete;
    ~GlassBackdrop() { release(); }

    bool valid() const noexcept { return static_cast<bool>(target_); }

  private:
    friend Result<GlassBackdrop> create_glass_backdrop(HWND, int, int, float, GlassTint) noexcept;
    friend Result<void> update_glass_backdrop(GlassBackdrop&, int, int, float, GlassTint) noexcept;
    friend Result<void> set_glass_opacity(GlassBackdrop&, float) noexcept;
    void release() noexcept;

    // The desktop window target, topmost.
    ComPtr<platform::composition_abi::ICompositionTarget> target_;
    // The container visual.
    ComPtr<platform::composition_abi::IVisual> root_;
    // The clip's shape.
    ComPtr<platform::composition_abi::ICompositionRoundedRectangleGeometry> geometry_;
    ComPtr<platform::composition_abi::ICompositionColorBrush> tint_;
};

// How the calling thread gets its compositor; the system's own unless a test replaces it.
struct CompositionRuntime {
    // The thread's existing dispatcher queue (S_OK with null when it has none).
    HRESULT (*dispatcher_queue_for_current_thread)(IInspectable** queue) noexcept;
    // A dispatcher queue controller for the current thread (STA).
    HRESULT (*create_dispatcher_queue_controller)(IInspectable** controller) noexcept;
    // A new Windows.UI.Composition.Compositor.
    HRESULT (*activate_compositor)(IInspectable** compositor) noexcept;
};
const CompositionRuntime& system_composition_runtime() noexcept;

// The calling thread's compositor (a new reference), made on first use together with a
// dispatcher queue when the thread has none. A failure leaves nothing behind, so the next call
// tries again.
Result<ComPtr<platform::composition_abi::ICompositor>> compositor_for_thread() noexcept;
Result<ComPtr<platform::composition_abi::ICompositor>> compositor_for_thread(
    const CompositionRuntime& runtime) noexcept;
// Whether this thread keeps a dispatcher queue controller of its own.
bool thread_owns_dispatcher_queue_controller() noexcept;
// Drops the thread's compositor and controller; call before the thread leaves its apartment.
void release_thread_compositor() noexcept;

// Extends the frame into the whole client area, asks DWM for the host-backdrop brush and builds
// the visual tree: a root of w x h clipped to corners of radius r, the host backdrop at the
// bottom and the tint on top.
Result<GlassBackdrop> create_glass_backdrop(HWND window, int width, int height, float corner_radius,
                                            GlassTint tint) noexcept;
inline Result<GlassBackdrop> create_default_glass_backdrop(HWND window, int width,
                                                           int height) noexcept {
    return create_glass_backdrop(window, width, height, kDefaultGlassCornerRadius,
                                 kDefaultGlassTint);
}

// Resizes and recolours; the first failing call ends the update with its error.
Result<void> update_glass_backdrop(GlassBackdrop& glass, int width, int height, float corner_radius,
                                   GlassTint tint) noexcept;

// The root visual's opacity, clamped to 0..1.
Result<void> set_glass_opacity(GlassBackdrop& glass, float opacity) noexcept;

}  // namespace vellora::graphics
