#include "graphics/wic_image_win.hpp"

#include <shlwapi.h>

#include <vector>

#include "base/win_error_win.hpp"
#include "graphics/dc_render_target_win.hpp"

namespace vellora::graphics {

namespace {

Result<ComPtr<IWICImagingFactory>> create_wic_factory() noexcept {
    ComPtr<IWICImagingFactory> factory;
    const HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, factory.put_void());
    if (FAILED(hr) || !factory) {
        return d2d_error(hr);
    }
    return factory;
}

Result<ComPtr<IWICFormatConverter>> convert_to_pbgra(IWICImagingFactory* factory,
                                                     IWICBitmapSource* source) noexcept {
    ComPtr<IWICFormatConverter> converter;
    HRESULT hr = factory->CreateFormatConverter(converter.put());
    if (FAILED(hr) || !converter) {
        return d2d_error(hr);
    }
    hr = converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                               nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    return converter;
}

struct Pixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<PremultipliedBgra> words;
};

// The whole source with a stride of 4 x width; sizes that would overflow are refused first.
Result<Pixels> read_pixels(IWICBitmapSource* source) noexcept {
    UINT w = 0;
    UINT h = 0;
    HRESULT hr = source->GetSize(&w, &h);
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    VELLORA_TRY(check_pixel_size(w, h));
    Pixels p;
    p.width = w;
    p.height = h;
    try {
        p.words.assign(static_cast<std::size_t>(w) * h, 0);
    } catch (...) {
        return Error(kEOutOfMemory);
    }
    if (w == 0 || h == 0) {
        return p;
    }
    hr = source->CopyPixels(nullptr, w * 4u, static_cast<UINT>(p.words.size() * 4),
                            reinterpret_cast<BYTE*>(p.words.data()));
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    return p;
}

Result<ImageRef> to_image(Pixels&& p) noexcept {
    try {
        ImageRef image = make_pixel_image(static_cast<std::int32_t>(p.width),
                                          static_cast<std::int32_t>(p.height), std::move(p.words));
        if (!image) {
            return Error(kEInvalidArg, "image too large");
        }
        return image;
    } catch (...) {
        return Error(kEOutOfMemory);
    }
}

}  // namespace

Result<std::optional<Rgb8>> icon_accent_color(IWICImagingFactory* factory,
                                              IWICBitmapSource* source) noexcept {
    ComPtr<IWICBitmapScaler> scaler;
    HRESULT hr = factory->CreateBitmapScaler(scaler.put());
    if (FAILED(hr) || !scaler) {
        return d2d_error(hr);
    }
    hr = scaler->Initialize(source, 16, 16, WICBitmapInterpolationModeLinear);
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    PremultipliedBgra pixels[16 * 16] = {};
    hr = scaler->CopyPixels(nullptr, 64, sizeof(pixels), reinterpret_cast<BYTE*>(pixels));
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    return accent_color(pixels);
}

Result<DecodedImage> decode_image_bitmap(std::span<const std::uint8_t> bytes) noexcept {
    auto factory = create_wic_factory();
    if (!factory) {
        return std::move(factory).error();
    }
    ComPtr<IStream> stream =
        ComPtr<IStream>::attach(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream) {
        return last_error();
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    {
        ComPtr<IWICBitmapDecoder> decoder;
        HRESULT hr = factory.value()->CreateDecoderFromStream(
            stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.put());
        if (FAILED(hr) || !decoder) {
            return d2d_error(hr);
        }
        hr = decoder->GetFrame(0, frame.put());
        if (FAILED(hr) || !frame) {
            return d2d_error(hr);
        }
    }
    auto converter = convert_to_pbgra(factory->get(), frame.get());
    if (!converter) {
        return std::move(converter).error();
    }
    auto pixels = read_pixels(converter->get());
    if (!pixels) {
        return std::move(pixels).error();
    }
    auto image = to_image(std::move(pixels.value()));
    if (!image) {
        return std::move(image).error();
    }
    DecodedImage decoded;
    decoded.image = std::move(image.value());
    // The accent never fails the decode: it is simply left out.
    if (auto accent = icon_accent_color(factory->get(), converter->get()); accent) {
        decoded.accent = *accent;
    }
    return decoded;
}

Result<ImageRef> decode_logo_bitmap(std::span<const std::uint8_t> bytes) noexcept {
    auto decoded = decode_image_bitmap(bytes);
    if (!decoded) {
        return std::move(decoded).error();
    }
    return std::move(decoded->image);
}

Result<WicSource> icon_to_wic_source(HICON icon) noexcept {
    if (icon == nullptr || icon == reinterpret_cast<HICON>(INVALID_HANDLE_VALUE)) {
        return Error(kEInvalidArg, "no icon");
    }
    auto factory = create_wic_factory();
    if (!factory) {
        return std::move(factory).error();
    }
    ComPtr<IWICBitmap> bitmap;
    const HRESULT hr = factory.value()->CreateBitmapFromHICON(icon, bitmap.put());
    if (FAILED(hr) || !bitmap) {
        return d2d_error(hr);
    }
    auto converter = convert_to_pbgra(factory->get(), bitmap.get());
    if (!converter) {
        return std::move(converter).error();
    }
    return WicSource{std::move(factory.value()), std::move(converter.value())};
}

Result<VisibleBounds> copy_wic_pixels(IWICBitmapSource* source) noexcept {
    auto pixels = read_pixels(source);
    if (!pixels) {
        return std::move(pixels).error();
    }
    return visible_bounds(pixels->words, pixels->width, pixels->height);
}

Result<ImageRef> image_from_wic_source(IWICBitmapSource* source) noexcept {
    auto pixels = read_pixels(source);
    if (!pixels) {
        return std::move(pixels).error();
    }
    return to_image(std::move(pixels.value()));
}

bool icon_has_pixels(HICON icon) noexcept {
    auto source = icon_to_wic_source(icon);
    return source && copy_wic_pixels(source->converter.get()).ok();
}

Result<CroppedIcon> icon_to_bitmap(HICON icon) noexcept {
    auto source = icon_to_wic_source(icon);
    if (!source) {
        return std::move(source).error();
    }
    auto bounds = copy_wic_pixels(source->converter.get());
    if (!bounds) {
        return std::move(bounds).error();
    }
    ComPtr<IWICBitmapClipper> clipper;
    HRESULT hr = source->factory->CreateBitmapClipper(clipper.put());
    if (FAILED(hr) || !clipper) {
        return d2d_error(hr);
    }
    const WICRect rect{static_cast<INT>(bounds->x), static_cast<INT>(bounds->y),
                       static_cast<INT>(bounds->width), static_cast<INT>(bounds->height)};
    hr = clipper->Initialize(source->converter.get(), &rect);
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    auto image = image_from_wic_source(clipper.get());
    if (!image) {
        return std::move(image).error();
    }
    return CroppedIcon{std::move(image.value()), bounds->coverage};
}

Result<AnalysedIcon> analyse_icon_bitmap(HICON icon) noexcept {
    auto source = icon_to_wic_source(icon);
    if (!source) {
        return std::move(source).error();
    }
    auto image = image_from_wic_source(source->converter.get());
    if (!image) {
        return std::move(image).error();
    }
    const PixelImage& pic = *image.value();
    AnalysedIcon analysed;
    analysed.needs_tile = icon_needs_tile(pic.pixels, static_cast<std::uint32_t>(pic.width),
                                          static_cast<std::uint32_t>(pic.height));
    analysed.image = std::move(image.value());
    return analysed;
}

ImageRef visible_icon_image(HICON icon) noexcept {
    if (icon == nullptr) {
        return nullptr;
    }
    if (auto cropped = icon_to_bitmap(icon); cropped.ok() && cropped->image) {
        return cropped->image;
    }
    if (auto analysed = analyse_icon_bitmap(icon); analysed.ok()) {
        return analysed->image;
    }
    return nullptr;
}

}  // namespace vellora::graphics
