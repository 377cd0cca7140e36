#pragma once
// The dock's drawing resources for one layout: the application logo, the twelve glyphs of the
// system area and its five text formats, built once per window size and scale so that painting
// never parses a path or makes a format. Also the dock's icon cache entries: an item's icon as
// a picture, whether it wants a backing tile, and the icon handle drawn when it has no picture.
// The render target itself and the decoding of the logo live in render_resources_win.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"
#include "graphics/canvas.hpp"
#include "graphics/glyph_geometry.hpp"
#include "graphics/pixel_image.hpp"
#include "graphics/text_format.hpp"

namespace vellora::dock {

// The glyphs in the order the renderer keeps them.
enum class DockGlyph : std::uint8_t {
    Keyboard,
    Wifi,
    MonitorAndPhone,
    Globe,
    Speaker,
    SpeakerMuted,
    Bell,
    MusicNote,
    Previous,
    Next,
    Play,
    Pause,
};
inline constexpr std::size_t kDockGlyphCount = 12;

// The text formats in the order the renderer keeps them.
enum class DockTextStyle : std::uint8_t {
    Clock,        // 12.5 DIP, centred
    Date,         // 10.5 DIP, centred
    Label,        // 12 DIP, leading
    SmallLabel,   // 10 DIP, leading
    InputLetter,  // 13.25 DIP, centred, weight 500
};
inline constexpr std::size_t kDockTextStyleCount = 5;

// Path data (24-unit box) of every glyph that is not a speaker; the speakers are made by
// speaker_glyph_geometry.
std::string_view dock_glyph_path(DockGlyph glyph) noexcept;

// "Segoe UI", "zh-CN", size x scale; the paragraph centred, no wrapping, cut at a character with
// an ellipsis; the text centred when asked, else leading.
graphics::TextFormat dock_text_format(double scale, double size_dip, bool centred,
                                      std::uint16_t weight);

// What the renderer holds besides its render target.
struct DockRenderResources {
    graphics::ImageRef logo;
    std::array<graphics::GlyphGeometry, kDockGlyphCount> glyphs;
    std::array<graphics::TextFormat, kDockTextStyleCount> formats;

    const graphics::GlyphGeometry& glyph(DockGlyph g) const {
        return glyphs[static_cast<std::size_t>(g)];
    }
    const graphics::TextFormat& format(DockTextStyle s) const {
        return formats[static_cast<std::size_t>(s)];
    }
};

// The twelve glyphs in order; the first that fails to parse ends the build with its error.
Result<std::array<graphics::GlyphGeometry, kDockGlyphCount>> build_dock_glyphs();
std::array<graphics::TextFormat, kDockTextStyleCount> build_dock_text_formats(double scale);

// The glyphs and formats around an already decoded logo (the render target's side decodes it).
Result<DockRenderResources> build_dock_render_resources(graphics::ImageRef logo, double scale);

// The program's logo picture, a PNG embedded in the program.
std::span<const std::uint8_t> dock_logo_png() noexcept;

// An icon handle owned by the cache; the Windows side gives the function that destroys it.
class OwnedIconHandle {
  public:
    using Destroy = void (*)(graphics::NativeIconHandle) noexcept;
    OwnedIconHandle() = default;
    OwnedIconHandle(graphics::NativeIconHandle handle, Destroy destroy) noexcept
        : handle_(handle), destroy_(destroy) {}
    OwnedIconHandle(OwnedIconHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, 0)), destroy_(other.destroy_) {}
    OwnedIconHandle& operator=(OwnedIconHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, 0);
            destroy_ = other.destroy_;
        }
        return *this;
    }
    OwnedIconHandle(const OwnedIconHandle&) = delete;
    OwnedIconHandle& operator=(const OwnedIconHandle&) = delete;
    ~OwnedIconHandle() { reset(); }

    graphics::NativeIconHandle get() const noexcept { return handle_; }
    void reset() noexcept {
        if (handle_ != 0 && destroy_ != nullptr) {
            destroy_(handle_);
        }
        handle_ = 0;
    }

  private:
    graphics::NativeIconHandle handle_ = 0;
    Destroy destroy_ = nullptr;
};

// One entry of the icon cache, by item id. The signature tells when the icon must be read again
// (for the recycle bin it is the bin's item count as text).
struct DockIconEntry {
    std::string signature;
    graphics::ImageRef bitmap;  // none when the icon could not be converted
    bool needs_tile = true;     // the icon's edges are not full-bleed
    OwnedIconHandle icon;
};

using DockIconCache = std::map<std::string, DockIconEntry, std::less<>>;

// How an item's icon is backed: 0 no tile (full-bleed icons), 1 the white tile, 2 the dark
// tile. Icons that want a tile get the one of the theme.
std::uint8_t icon_tile_style(const DockIconEntry& entry, bool light_theme) noexcept;

}  // namespace vellora::dock
