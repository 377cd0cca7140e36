/*
 * Declares the C++ shapes through which a window can be given a tree of composited visuals. A
 * thread first needs a dispatcher queue; the compositor activated there makes brushes, visuals,
 * geometries and clips, and its desktop interop ties a target to an HWND. The target holds a root
 * visual, a container's collection holds the children, and a sprite visual paints its brush within
 * its size, cut by its clip. Most objects travel as plain IInspectable, so the compiler cannot
 * tell their interfaces apart: callers move between them with QueryInterface and release each
 * pointer they receive.
 */
#pragma once
// The slice of the Windows.UI.Composition ABI (and of Windows.System.DispatcherQueue) that the
// glass backdrop needs; mingw-w64 ships none of it. Interface ids and vtable order follow the
// Windows SDK metadata. Methods the program never calls keep their slot with a plain signature:
// only their position in the table matters.

#include <windows.h>
#include <inspectable.h>

#include <cstdint>

namespace vellora::platform::composition_abi {

// Passed by value to the put_ methods, so size and member order belong to the calling convention:
// 8 bytes here, 12 for Vector3. On x64 the first travels in a register and the second by hidden
// address, so an added member would break the calls that take it.
struct Vector2 {
    float X;
    float Y;
};
// Three packed floats with no padding. It must not be widened to 16 bytes for SIMD use, since the
// getters write exactly 12 bytes into the caller's variable.
struct Vector3 {
    float X;
    float Y;
    float Z;
};
// Windows.UI.Color: the bytes in the order A, R, G, B.
struct Color {
    // Alpha comes first, unlike in COLORREF, which starts with red: Color{255, 255, 0, 0} is
    // opaque red, and read as a little-endian DWORD it is 0x0000FFFF.
    BYTE A;
    BYTE R;
    BYTE G;
    BYTE B;
};

// {B403CA50-7F8C-4E83-985F-CC45060036D8}
inline constexpr GUID IID_ICompositor{
    0xB403CA50, 0x7F8C, 0x4E83, {0x98, 0x5F, 0xCC, 0x45, 0x06, 0x00, 0x36, 0xD8}};
// {C9DD8EF0-6EB1-4E3C-A658-675D9C64D4AB}
inline constexpr GUID IID_ICompositor3{
    0xC9DD8EF0, 0x6EB1, 0x4E3C, {0xA6, 0x58, 0x67, 0x5D, 0x9C, 0x64, 0xD4, 0xAB}};
// {48EA31AD-7FCD-4076-A79C-90CC4B852C9B}
inline constexpr GUID IID_ICompositor5{
    0x48EA31AD, 0x7FCD, 0x4076, {0xA7, 0x9C, 0x90, 0xCC, 0x4B, 0x85, 0x2C, 0x9B}};
// {7A38B2BD-CEC8-4EEB-830F-D8D07AEDEBC3}
inline constexpr GUID IID_ICompositor6{
    0x7A38B2BD, 0xCEC8, 0x4EEB, {0x83, 0x0F, 0xD8, 0xD0, 0x7A, 0xED, 0xEB, 0xC3}};
// {29E691FA-4567-4DCA-B319-D0F207EB6807}
inline constexpr GUID IID_ICompositorDesktopInterop{
    0x29E691FA, 0x4567, 0x4DCA, {0xB3, 0x19, 0xD0, 0xF2, 0x07, 0xEB, 0x68, 0x07}};
// {A1BEA8BA-D726-4663-8129-6B5E7927FFA6}
inline constexpr GUID IID_ICompositionTarget{
    0xA1BEA8BA, 0xD726, 0x4663, {0x81, 0x29, 0x6B, 0x5E, 0x79, 0x27, 0xFF, 0xA6}};
// {117E202D-A859-4C89-873B-C2AA566788E3}
inline constexpr GUID IID_IVisual{
    0x117E202D, 0xA859, 0x4C89, {0x87, 0x3B, 0xC2, 0xAA, 0x56, 0x67, 0x88, 0xE3}};
// {3052B611-56C3-4C3E-8BF3-F6E1AD473F06}
inline constexpr GUID IID_IVisual2{
    0x3052B611, 0x56C3, 0x4C3E, {0x8B, 0xF3, 0xF6, 0xE1, 0xAD, 0x47, 0x3F, 0x06}};
// {02F6BC74-ED20-4773-AFE6-D49B4A93DB32}
inline constexpr GUID IID_IContainerVisual{
    0x02F6BC74, 0xED20, 0x4773, {0xAF, 0xE6, 0xD4, 0x9B, 0x4A, 0x93, 0xDB, 0x32}};
// {08E05581-1AD1-4F97-9757-402D76E4233B}
inline constexpr GUID IID_ISpriteVisual{
    0x08E05581, 0x1AD1, 0x4F97, {0x97, 0x57, 0x40, 0x2D, 0x76, 0xE4, 0x23, 0x3B}};
// {AB0D7608-30C0-40E9-B568-B60A6BD1FB46}
inline constexpr GUID IID_ICompositionBrush{
    0xAB0D7608, 0x30C0, 0x40E9, {0xB5, 0x68, 0xB6, 0x0A, 0x6B, 0xD1, 0xFB, 0x46}};
// {1CCD2A52-CFC7-4ACE-9983-146BB8EB6A3C}
inline constexpr GUID IID_ICompositionClip{
    0x1CCD2A52, 0xCFC7, 0x4ACE, {0x99, 0x83, 0x14, 0x6B, 0xB8, 0xEB, 0x6A, 0x3C}};
// {E985217C-6A17-4207-ABD8-5FD3DD612A9D}
inline constexpr GUID IID_ICompositionGeometry{
    0xE985217C, 0x6A17, 0x4207, {0xAB, 0xD8, 0x5F, 0xD3, 0xDD, 0x61, 0x2A, 0x9D}};
// {8770C822-1D50-4B8B-B013-7C9A0E46935F}
inline constexpr GUID IID_ICompositionRoundedRectangleGeometry{
    0x8770C822, 0x1D50, 0x4B8B, {0xB0, 0x13, 0x7C, 0x9A, 0x0E, 0x46, 0x93, 0x5F}};
// {2B264C5E-BF35-4831-8642-CF70C20FFF2F}
inline constexpr GUID IID_ICompositionColorBrush{
    0x2B264C5E, 0xBF35, 0x4831, {0x86, 0x42, 0xCF, 0x70, 0xC2, 0x0F, 0xFF, 0x2F}};
// {A96D83D7-9371-4517-9245-D0824AC12C74}
inline constexpr GUID IID_IDispatcherQueueStatics{
    0xA96D83D7, 0x9371, 0x4517, {0x92, 0x45, 0xD0, 0x82, 0x4A, 0xC1, 0x2C, 0x74}};

// Own methods start at table entry 6, counted from 0, after the three of IUnknown and the three of
// IInspectable. Removing, adding or reordering one declaration shifts the ones below it, and a
// call would then land in a different method with the wrong arguments, with no error from the
// compiler or linker.
struct ICompositor : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateColorKeyFrameAnimation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateColorBrush(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateColorBrushWithColor(Color color,
                                                                IInspectable** result) = 0;
    // The pointer returned is the new object's default interface, here IContainerVisual. Its size,
    // offset and clip belong to IVisual, which takes a QueryInterface and not a cast.
    virtual HRESULT STDMETHODCALLTYPE CreateContainerVisual(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCubicBezierEasingFunction(Vector2 p1, Vector2 p2,
                                                                      IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEffectFactory(IInspectable* effect,
                                                          IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEffectFactoryWithProperties(IInspectable* effect,
                                                                        IInspectable* properties,
                                                                        IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateExpressionAnimation(IInspectable** result) = 0;
    // The expression is an HSTRING in the SDK. A void pointer has the same width, so the entry
    // stays callable without pulling in winstring.h.
    virtual HRESULT STDMETHODCALLTYPE
    CreateExpressionAnimationWithExpression(void* expression, IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInsetClip(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInsetClipWithInsets(float left, float top, float right,
                                                                float bottom,
                                                                IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateLinearEasingFunction(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePropertySet(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateQuaternionKeyFrameAnimation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateScalarKeyFrameAnimation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateScopedBatch(std::uint32_t batch_type,
                                                        IInspectable** result) = 0;
    // Sixteen own methods stand before this one, so it is entry 22. The result is an
    // ISpriteVisual; ask it for IVisual before placing it in a collection.
    virtual HRESULT STDMETHODCALLTYPE CreateSpriteVisual(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSurfaceBrush(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSurfaceBrushWithSurface(IInspectable* surface,
                                                                    IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTargetForCurrentView(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateVector2KeyFrameAnimation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateVector3KeyFrameAnimation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateVector4KeyFrameAnimation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCommitBatch(std::uint32_t batch_type,
                                                     IInspectable** result) = 0;
};

// Derives from IInspectable and not from ICompositor, because each numbered interface has a table
// of its own. Reach it by QueryInterface, which fails where the Windows version lacks it. A cast
// from ICompositor would compile, yet entry 6 there is CreateColorKeyFrameAnimation.
struct ICompositor3 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateHostBackdropBrush(IInspectable** result) = 0;
};

// Also a separate table, queried from the same compositor object. Comment is an HSTRING in the
// SDK, again held as a void pointer.
struct ICompositor5 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Comment(void** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Comment(void* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GlobalPlaybackRate(float* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GlobalPlaybackRate(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBounceScalarAnimation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBounceVector2Animation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBounceVector3Animation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateContainerShape(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEllipseGeometry(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateLineGeometry(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePathGeometry(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePathGeometryWithPath(IInspectable* path,
                                                                 IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePathKeyFrameAnimation(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateRectangleGeometry(IInspectable** result) = 0;
    // Entry 20, with fourteen own methods before it. The geometry only describes an outline; it
    // takes effect on a visual once a geometric clip is made from it.
    virtual HRESULT STDMETHODCALLTYPE CreateRoundedRectangleGeometry(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateShapeVisual(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSpriteShape(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSpriteShapeWithGeometry(IInspectable* geometry,
                                                                    IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateViewBox(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RequestCommitAsync(IInspectable** action) = 0;
};

struct ICompositor6 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateGeometricClip(IInspectable** result) = 0;
    // The SDK parameter is an ICompositionGeometry, so a rounded rectangle must first be queried
    // for IID_ICompositionGeometry. Passing its own interface pointer would compile, because both
    // are IInspectable, but would hand over the wrong table.
    virtual HRESULT STDMETHODCALLTYPE CreateGeometricClipWithGeometry(IInspectable* geometry,
                                                                      IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateRedirectVisual(IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    CreateRedirectVisualWithSourceVisual(IInspectable* source, IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBooleanKeyFrameAnimation(IInspectable** result) = 0;
};

// Windows.UI.Composition.Desktop interop: an IUnknown interface on the compositor.
struct ICompositorDesktopInterop : IUnknown {
    // This is entry 3, not 6, since the base is IUnknown. With topmost TRUE the visuals show above
    // the window's child windows, with FALSE behind them. The result is a desktop window target,
    // to be queried for ICompositionTarget before a root can be set.
    virtual HRESULT STDMETHODCALLTYPE CreateDesktopWindowTarget(HWND window, BOOL topmost,
                                                                IInspectable** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnsureOnThread(DWORD thread_id) = 0;
};

struct ICompositionTarget : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Root(IInspectable** value) = 0;
    // Expects the IVisual pointer of the root. The target has just one root, so several layers
    // need a container visual here with the layers as its children.
    virtual HRESULT STDMETHODCALLTYPE put_Root(IInspectable* value) = 0;
};

// Entries come in get and put pairs from 6 on, so up to Orientation getters are even and setters
// odd. Parent has no setter, which turns this round after it: get_Size is 35 and put_Size 36.
struct IVisual : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_AnchorPoint(Vector2* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AnchorPoint(Vector2 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BackfaceVisibility(std::int32_t* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BackfaceVisibility(std::int32_t value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BorderMode(std::int32_t* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BorderMode(std::int32_t value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CenterPoint(Vector3* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CenterPoint(Vector3 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Clip(IInspectable** value) = 0;
    // Takes the ICompositionClip interface of the clip, queried with its id. Null removes the
    // clip.
    virtual HRESULT STDMETHODCALLTYPE put_Clip(IInspectable* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CompositeMode(std::int32_t* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CompositeMode(std::int32_t value) = 0;
    // The lowercase boolean is one byte, whereas BOOL is four. A getter given the address of a
    // BOOL would leave three of its bytes unwritten.
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Offset(Vector3* value) = 0;
    // Relative to the parent visual, so moving a container carries its children along.
    virtual HRESULT STDMETHODCALLTYPE put_Offset(Vector3 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Opacity(float* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Opacity(float value) = 0;
    // The SDK types are a quaternion of four floats here and a 4x4 float matrix for
    // TransformMatrix. A getter therefore needs 16 or 64 bytes of storage behind the void pointer.
    virtual HRESULT STDMETHODCALLTYPE get_Orientation(void* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Orientation(const void* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Parent(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RotationAngle(float* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RotationAngle(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RotationAngleInDegrees(float* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RotationAngleInDegrees(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RotationAxis(Vector3* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RotationAxis(Vector3 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Scale(Vector3* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Scale(Vector3 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(Vector2* value) = 0;
    // Set in pixels of the parent's space. A sprite visual with size zero and no relative size
    // draws nothing, even with a brush.
    virtual HRESULT STDMETHODCALLTYPE put_Size(Vector2 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TransformMatrix(void* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TransformMatrix(const void* value) = 0;
};

// Queried from the same visual as IVisual and used alongside it; properties set through either act
// on one object.
struct IVisual2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_ParentForTransform(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ParentForTransform(IInspectable* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RelativeOffsetAdjustment(Vector3* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RelativeOffsetAdjustment(Vector3 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RelativeSizeAdjustment(Vector2* value) = 0;
    // A fraction of the parent's size that is added to Size. With Size {0, 0} and an adjustment of
    // {1, 1}, a child of a 300 by 200 parent is 300 by 200 and follows later resizes without
    // another call. If Size held 300 by 200 as well, the child would come out at 600 by 400.
    virtual HRESULT STDMETHODCALLTYPE put_RelativeSizeAdjustment(Vector2 value) = 0;
};

// No id is declared for this one because get_Children already returns it typed. The child and
// sibling arguments are IVisual pointers in the SDK, so query each visual before passing it.
struct IVisualCollection : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Count(std::int32_t* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE InsertAbove(IInspectable* child, IInspectable* sibling) = 0;
    virtual HRESULT STDMETHODCALLTYPE InsertAtBottom(IInspectable* child) = 0;
    // The top is drawn last: inserting A and then B at the top shows B over A. A visual has one
    // parent at a time and must leave its old collection before it enters another.
    virtual HRESULT STDMETHODCALLTYPE InsertAtTop(IInspectable* child) = 0;
    virtual HRESULT STDMETHODCALLTYPE InsertBelow(IInspectable* child, IInspectable* sibling) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(IInspectable* child) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;
};

struct IContainerVisual : IInspectable {
    // Hands out a counted reference to the live collection, so inserting through it changes the
    // tree itself; release it after use.
    virtual HRESULT STDMETHODCALLTYPE get_Children(IVisualCollection** value) = 0;
};

struct ISpriteVisual : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Brush(IInspectable** value) = 0;
    // Expects the ICompositionBrush interface. A colour brush comes back as ICompositionColorBrush
    // and must be queried first.
    virtual HRESULT STDMETHODCALLTYPE put_Brush(IInspectable* value) = 0;
};

struct ICompositionColorBrush : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Color(Color* value) = 0;
    // Recolours the brush in place, so visuals already using it change without being given a new
    // one.
    virtual HRESULT STDMETHODCALLTYPE put_Color(Color value) = 0;
};

// Size and Offset here are the geometry's own and do not follow the visual it clips. When that
// visual is resized, put_Size has to be called too, or the clip keeps cutting at the old outline.
struct ICompositionRoundedRectangleGeometry : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_CornerRadius(Vector2* value) = 0;
    // X and Y are the horizontal and vertical radii of the corners; equal values give circular
    // ones.
    virtual HRESULT STDMETHODCALLTYPE put_CornerRadius(Vector2 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Offset(Vector2* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Offset(Vector2 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(Vector2* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Size(Vector2 value) = 0;
};

// Windows.System.DispatcherQueue's statics.
struct IDispatcherQueueStatics : IInspectable {
    // Succeeds with a null result when the thread has no queue yet, so test the pointer as well as
    // the HRESULT before deciding whether to create a controller.
    virtual HRESULT STDMETHODCALLTYPE GetForCurrentThread(IInspectable** result) = 0;
};

// CreateDispatcherQueueController (CoreMessaging.dll, Windows 10 1709 and later).
enum DispatcherQueueThreadType : DWORD {
    // Dedicated starts a new thread for the queue; current attaches the queue to the calling
    // thread, which then has to pump messages for queued work to run.
    DQTYPE_THREAD_DEDICATED = 1,
    DQTYPE_THREAD_CURRENT = 2,
};
enum DispatcherQueueApartmentType : DWORD {
    // Apartment choice matters for a dedicated thread only; with the current thread, pass none, as
    // its apartment is the caller's affair.
    DQTAT_COM_NONE = 0,
    DQTAT_COM_ASTA = 1,
    DQTAT_COM_STA = 2,
};
struct DispatcherQueueOptions {
    // Must hold sizeof(DispatcherQueueOptions), which is 12 with these three 4-byte members. The
    // struct is passed by value, so its layout has to match exactly.
    DWORD dwSize;
    DispatcherQueueThreadType threadType;
    DispatcherQueueApartmentType apartmentType;
};
using CreateDispatcherQueueControllerFn = HRESULT WINAPI(DispatcherQueueOptions options,
                                                         IInspectable** controller);

}  // namespace vellora::platform::composition_abi
