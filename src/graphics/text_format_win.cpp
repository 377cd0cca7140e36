#include "graphics/text_format_win.hpp"

#include "base/utf.hpp"
#include "graphics/dc_render_target_win.hpp"

namespace vellora::graphics {

Result<ComPtr<IDWriteFactory>> create_dwrite_factory() noexcept {
    ComPtr<IDWriteFactory> factory;
    const HRESULT hr = DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                           reinterpret_cast<IUnknown**>(factory.put()));
    if (FAILED(hr) || !factory) {
        return d2d_error(hr);
    }
    return factory;
}

namespace {

Result<ComPtr<IDWriteTextFormat>> make_format(IDWriteFactory* factory, const wchar_t* family,
                                              DWRITE_FONT_WEIGHT weight, float size,
                                              const wchar_t* locale) noexcept {
    ComPtr<IDWriteTextFormat> format;
    const HRESULT hr =
        factory->CreateTextFormat(family, nullptr, weight, DWRITE_FONT_STYLE_NORMAL,
                                  DWRITE_FONT_STRETCH_NORMAL, size, locale, format.put());
    if (FAILED(hr) || !format) {
        return d2d_error(hr);
    }
    return format;
}

Result<void> set_ellipsis_trimming(IDWriteFactory* factory, IDWriteTextFormat* format) noexcept {
    ComPtr<IDWriteInlineObject> sign;
    HRESULT hr = factory->CreateEllipsisTrimmingSign(format, sign.put());
    if (FAILED(hr) || !sign) {
        return d2d_error(hr);
    }
    DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
    hr = format->SetTrimming(&trimming, sign.get());
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    return {};
}

}  // namespace

Result<ComPtr<IDWriteTextFormat>> create_simple_text_format(IDWriteFactory* factory, float size,
                                                            DWRITE_FONT_WEIGHT weight) noexcept {
    auto format = make_format(factory, L"Segoe UI", weight, size, L"zh-CN");
    if (!format) {
        return format;
    }
    const HRESULT hr = format.value()->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    return format;
}

Result<ComPtr<IDWriteTextFormat>> create_text_format(float size_dip, double scale,
                                                     DWRITE_FONT_WEIGHT weight) noexcept {
    auto factory = create_dwrite_factory();
    if (!factory) {
        return std::move(factory).error();
    }
    auto format = make_format(factory->get(), L"Segoe UI", weight,
                              static_cast<float>(size_dip * scale), L"zh-CN");
    if (!format) {
        return format;
    }
    IDWriteTextFormat* f = format->get();
    HRESULT hr = f->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    if (SUCCEEDED(hr)) {
        hr = f->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    }
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    VELLORA_TRY(set_ellipsis_trimming(factory->get(), f));
    return format;
}

Result<ComPtr<IDWriteTextFormat>> create_text_format_from(IDWriteFactory* factory,
                                                          const TextFormat& record) noexcept {
    const std::wstring family = utf8_to_wide(record.family);
    const std::wstring locale = utf8_to_wide(record.locale);
    auto format =
        make_format(factory, family.c_str(), static_cast<DWRITE_FONT_WEIGHT>(record.weight),
                    record.size, locale.c_str());
    if (!format) {
        return format;
    }
    IDWriteTextFormat* f = format->get();
    DWRITE_TEXT_ALIGNMENT align = DWRITE_TEXT_ALIGNMENT_LEADING;
    if (record.align == TextAlign::Center) {
        align = DWRITE_TEXT_ALIGNMENT_CENTER;
    } else if (record.align == TextAlign::Trailing) {
        align = DWRITE_TEXT_ALIGNMENT_TRAILING;
    }
    DWRITE_PARAGRAPH_ALIGNMENT paragraph = DWRITE_PARAGRAPH_ALIGNMENT_NEAR;
    if (record.paragraph == ParagraphAlign::Center) {
        paragraph = DWRITE_PARAGRAPH_ALIGNMENT_CENTER;
    } else if (record.paragraph == ParagraphAlign::Bottom) {
        paragraph = DWRITE_PARAGRAPH_ALIGNMENT_FAR;
    }
    HRESULT hr = f->SetTextAlignment(align);
    if (SUCCEEDED(hr)) {
        hr = f->SetParagraphAlignment(paragraph);
    }
    if (SUCCEEDED(hr)) {
        hr = f->SetWordWrapping(record.wrapping == TextWrapping::Wrap
                                    ? DWRITE_WORD_WRAPPING_WRAP
                                    : DWRITE_WORD_WRAPPING_NO_WRAP);
    }
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    if (record.trimming == TextTrimming::CharacterEllipsis) {
        VELLORA_TRY(set_ellipsis_trimming(factory, f));
    }
    return format;
}

}  // namespace vellora::graphics
