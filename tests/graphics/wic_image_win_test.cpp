#include "graphics/wic_image_win.hpp"

#include <gtest/gtest.h>
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "base/com_win.hpp"
#include "graphics/solid_icon_win.hpp"

namespace vellora::graphics {
namespace {

struct Straight {
    std::uint8_t r, g, b, a;
};

// Encodes straight-alpha BGRA pixels as a PNG with WIC's own encoder.
std::vector<std::uint8_t> encode_png(std::uint32_t w, std::uint32_t h,
                                     const std::vector<Straight>& pixels) {
    ComPtr<IWICImagingFactory> factory;
    EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IWICImagingFactory, factory.put_void())));
    ComPtr<IStream> stream;
    EXPECT_TRUE(SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())));
    ComPtr<IWICBitmapEncoder> encoder;
    EXPECT_TRUE(SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())));
    EXPECT_TRUE(SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)));
    ComPtr<IWICBitmapFrameEncode> frame;
    EXPECT_TRUE(SUCCEEDED(encoder->CreateNewFrame(frame.put(), nullptr)));
    EXPECT_TRUE(SUCCEEDED(frame->Initialize(nullptr)));
    EXPECT_TRUE(SUCCEEDED(frame->SetSize(w, h)));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    EXPECT_TRUE(SUCCEEDED(frame->SetPixelFormat(&format)));
    std::vector<std::uint8_t> bgra;
    for (const Straight& p : pixels) {
        bgra.insert(bgra.end(), {p.b, p.g, p.r, p.a});
    }
    EXPECT_TRUE(
        SUCCEEDED(frame->WritePixels(h, w * 4, static_cast<UINT>(bgra.size()), bgra.data())));
    EXPECT_TRUE(SUCCEEDED(frame->Commit()));
    EXPECT_TRUE(SUCCEEDED(encoder->Commit()));
    STATSTG stat{};
    EXPECT_TRUE(SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

// A 32-bit icon whose straight (not premultiplied) pixels come from `pixel(x, y)`.
HICON make_icon(int size, const std::function<Straight(int, int)>& pixel) {
    return testing::argb_icon(size, [&pixel](int x, int y) {
        const Straight p = pixel(x, y);
        return (std::uint32_t{p.a} << 24) | (std::uint32_t{p.r} << 16) |
               (std::uint32_t{p.g} << 8) | p.b;
    });
}

class WicImageTest : public ::testing::Test {
  protected:
    CoInitScope com_{COINIT_APARTMENTTHREADED};
};

TEST_F(WicImageTest, DecodedPngIsPremultipliedWithAnAccent) {
    std::vector<Straight> pixels(4 * 4, Straight{200, 100, 50, 255});
    pixels[0] = Straight{200, 100, 50, 128};  // half-transparent corner
    pixels[15] = Straight{0, 0, 0, 0};
    const auto png = encode_png(4, 4, pixels);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    auto decoded = decode_image_bitmap(png);
    ASSERT_TRUE(decoded.ok()) << decoded.error().text();
    const PixelImage& image = *decoded->image;
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 4);
    const PremultipliedBgra corner = image.at(0, 0);
    EXPECT_EQ(bgra_alpha(corner), 128);
    EXPECT_NEAR(bgra_red(corner), 100, 1);
    EXPECT_NEAR(bgra_green(corner), 50, 1);
    EXPECT_NEAR(bgra_blue(corner), 25, 1);
    EXPECT_EQ(image.at(1, 1), pack_bgra(50, 100, 200, 255));
    EXPECT_EQ(image.at(3, 3), 0u);
    ASSERT_TRUE(decoded->accent.has_value());
    EXPECT_GT(decoded->accent->r, decoded->accent->b);

    auto logo = decode_logo_bitmap(png);
    ASSERT_TRUE(logo.ok());
    EXPECT_EQ(logo.value()->width, 4);
}

TEST_F(WicImageTest, BytesThatAreNoPictureFailToDecode) {
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(decode_image_bitmap(junk).ok());
    EXPECT_FALSE(decode_image_bitmap({}).ok());
}

TEST_F(WicImageTest, IconsAreCroppedToTheirVisiblePixels) {
    HICON dot = make_icon(16, [](int x, int y) {
        return (x == 0 && y == 0) ? Straight{255, 0, 0, 255} : Straight{0, 0, 0, 0};
    });
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(icon_has_pixels(dot));
    auto cropped = icon_to_bitmap(dot);
    ASSERT_TRUE(cropped.ok()) << cropped.error().text();
    EXPECT_EQ(cropped->image->width, 2);
    EXPECT_EQ(cropped->image->height, 2);
    EXPECT_FLOAT_EQ(cropped->coverage, 1.0f);
    EXPECT_EQ(bgra_red(cropped->image->at(0, 0)), 255);
    DestroyIcon(dot);

    HICON empty = make_icon(16, [](int, int) { return Straight{255, 255, 255, 20}; });
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(icon_has_pixels(empty));
    auto none = icon_to_bitmap(empty);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().hresult(), kEInvalidArg);
    DestroyIcon(empty);

    for (HICON no_icon : {HICON{nullptr}, reinterpret_cast<HICON>(INVALID_HANDLE_VALUE)}) {
        auto source = icon_to_wic_source(no_icon);
        ASSERT_FALSE(source.ok());
        EXPECT_EQ(source.error().hresult(), kEInvalidArg);
        EXPECT_FALSE(icon_has_pixels(no_icon));
    }
}

// Every pixel of an icon comes out premultiplied, in place, whatever its alpha: the dock draws
// these words straight onto its surface.
TEST_F(WicImageTest, IconDecodesToItsPremultipliedPixels) {
    constexpr int kSize = 16;
    constexpr std::uint8_t alphas[] = {255, 200, 128, 64, 1, 0, 255, 17};
    auto straight = [&](int x, int y) {
        return Straight{static_cast<std::uint8_t>(x * 16 + 8), static_cast<std::uint8_t>(y * 16),
                        static_cast<std::uint8_t>(255 - x * 8), alphas[(x + 3 * y) % 8]};
    };
    HICON icon = make_icon(kSize, straight);
    ASSERT_NE(icon, nullptr);

    auto analysed = analyse_icon_bitmap(icon);
    ASSERT_TRUE(analysed.ok()) << analysed.error().text();
    auto source = icon_to_wic_source(icon);
    ASSERT_TRUE(source.ok()) << source.error().text();
    auto whole = image_from_wic_source(source->converter.get());
    ASSERT_TRUE(whole.ok()) << whole.error().text();

    for (const ImageRef& image : {analysed->image, *whole}) {
        ASSERT_EQ(image->width, kSize);
        ASSERT_EQ(image->height, kSize);
        int wrong = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Straight s = straight(x, y);
                auto premultiplied = [&](std::uint8_t c) { return (c * s.a + 127) / 255; };
                const PremultipliedBgra got = image->at(x, y);
                const bool same = bgra_alpha(got) == s.a &&
                                  std::abs(bgra_red(got) - premultiplied(s.r)) <= 1 &&
                                  std::abs(bgra_green(got) - premultiplied(s.g)) <= 1 &&
                                  std::abs(bgra_blue(got) - premultiplied(s.b)) <= 1;
                if (!same && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got
                                  << ", straight r " << std::dec << int{s.r} << " g " << int{s.g}
                                  << " b " << int{s.b} << " a " << int{s.a};
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    DestroyIcon(icon);
}

// An icon without an alpha channel takes its transparency from its mask: its drawn pixels are
// opaque, not invisible.
TEST_F(WicImageTest, IconsWithoutAlphaAreOpaqueWhereTheirMaskIsClear) {
    HICON icon = testing::rgb24_icon(16, 0x2080E0, [](int x, int) { return x >= 12; });
    ASSERT_NE(icon, nullptr);
    auto analysed = analyse_icon_bitmap(icon);
    DestroyIcon(icon);
    ASSERT_TRUE(analysed.ok()) << analysed.error().text();
    const PremultipliedBgra inside = analysed->image->at(4, 4);
    EXPECT_EQ(bgra_alpha(inside), 255);
    EXPECT_EQ(bgra_red(inside), 0x20);
    EXPECT_EQ(bgra_green(inside), 0x80);
    EXPECT_EQ(bgra_blue(inside), 0xE0);
    EXPECT_EQ(bgra_alpha(analysed->image->at(14, 4)), 0);
}

TEST_F(WicImageTest, AnalysisTellsFullBleedIconsFromFramedOnes) {
    HICON full = make_icon(32, [](int, int) { return Straight{30, 120, 220, 255}; });
    HICON framed = make_icon(32, [](int x, int y) {
        const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
        return inside ? Straight{230, 60, 30, 255} : Straight{0, 0, 0, 0};
    });
    ASSERT_NE(full, nullptr);
    ASSERT_NE(framed, nullptr);
    auto a = analyse_icon_bitmap(full);
    ASSERT_TRUE(a.ok()) << a.error().text();
    EXPECT_FALSE(a->needs_tile);
    EXPECT_EQ(a->image->width, 32);
    auto b = analyse_icon_bitmap(framed);
    ASSERT_TRUE(b.ok()) << b.error().text();
    EXPECT_TRUE(b->needs_tile);
    EXPECT_EQ(b->image->width, 32);  // the whole icon, not cropped

    auto source = icon_to_wic_source(framed);
    ASSERT_TRUE(source.ok());
    auto bounds = copy_wic_pixels(source->converter.get());
    ASSERT_TRUE(bounds.ok());
    EXPECT_EQ(*bounds, (VisibleBounds{7, 7, 18, 18, 256.0f}));
    auto accent = icon_accent_color(source->factory.get(), source->converter.get());
    ASSERT_TRUE(accent.ok());
    ASSERT_TRUE(accent->has_value());
    EXPECT_GT((*accent)->r, 150);
    DestroyIcon(full);
    DestroyIcon(framed);
}

}  // namespace
}  // namespace vellora::graphics
