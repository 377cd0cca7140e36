// Error values, UTF conversion, DIP rounding, GUID text, secret buffer growth.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/guid.hpp"
#include "base/secret_buffer.hpp"
#include "base/units.hpp"
#include "base/utf.hpp"

namespace vellora {
namespace {

TEST(Error, Win32CodesMapToHresults) {
    EXPECT_EQ(static_cast<std::uint32_t>(hresult_from_win32(2)), 0x80070002u);
    EXPECT_EQ(static_cast<std::uint32_t>(hresult_from_win32(0x12345)), 0x80072345u);
    EXPECT_EQ(
        static_cast<std::uint32_t>(hresult_from_win32(static_cast<std::int32_t>(0x8007000Eu))),
        0x8007000Eu);
    EXPECT_EQ(hresult_from_win32(0), 0x535F4F4B);
    EXPECT_EQ(Error(kEFail, "系统找不到指定的文件。").text(),
              "系统找不到指定的文件。 (0x80004005)");
    EXPECT_EQ(Error(static_cast<HResult>(0x8007000Eu)).text(), "0x8007000E");
}

TEST(Error, ResultCarriesValueOrError) {
    Result<int> good = 5;
    Result<int> bad = Error(kEPointer);
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(*good, 5);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().hresult(), kEPointer);
    EXPECT_EQ(bad.value_or(7), 7);
    auto chain = [&]() -> Result<void> {
        VELLORA_TRY(bad);
        return {};
    };
    EXPECT_EQ(chain().error().hresult(), kEPointer);
}

TEST(Error, ContextNamesEachStepOnTheWayUp) {
    const Error system(kEInvalidArg, "Invalid parameter.");
    // Steps nest outermost first; the code and the original words stay.
    const Error step =
        system.with_context("CreateWindowExW").with_context("creating the dock window");
    EXPECT_EQ(step.text(),
              "creating the dock window: CreateWindowExW: Invalid parameter. (0x80070057)");
    EXPECT_EQ(step.hresult(), kEInvalidArg);
    EXPECT_EQ(system.text(), "Invalid parameter. (0x80070057)");
    // An error without words gets the step alone.
    EXPECT_EQ(Error(kEFail).with_context("drawing").text(), "drawing (0x80004005)");

    auto failing = [&]() -> Result<int> { return system; };
    auto start = [&]() -> Result<void> {
        VELLORA_TRY_STEP("starting the frame timer", failing());
        return {};
    };
    EXPECT_EQ(start().error().message(), "starting the frame timer: Invalid parameter.");
    EXPECT_EQ(with_context(failing(), "reading").error().message(), "reading: Invalid parameter.");
    EXPECT_EQ(*with_context(Result<int>(4), "reading"), 4);
}

// Move-only, so a copy where a move belongs does not compile; also counts how often the
// producing expression runs.
struct AssignCounts {
    int produced = 0;
    int after_failure = 0;
};

Result<std::unique_ptr<int>> make_box(AssignCounts& counts, Result<int> source) {
    ++counts.produced;
    if (!source) {
        return std::move(source).error();
    }
    return std::make_unique<int>(*source);
}

template <typename A, typename B>
Result<int> sum_of(A a, B b) {
    return static_cast<int>(a + b);
}

TEST(Error, AssignOrReturnMovesTheValueOrReturnsTheErrorOnce) {
    const auto boxed_sum = [](AssignCounts& counts, Result<int> first,
                              Result<int> second) -> Result<std::string> {
        VELLORA_ASSIGN_OR_RETURN(auto a, make_box(counts, std::move(first)));
        std::unique_ptr<int> b;
        VELLORA_ASSIGN_OR_RETURN(b, make_box(counts, std::move(second)));
        VELLORA_ASSIGN_OR_RETURN(const auto& c, sum_of<int, long>(*a, *b));
        ++counts.after_failure;
        return std::to_string(c);
    };

    struct Case {
        Result<int> first;
        Result<int> second;
        int produced;
        std::optional<Error> error;
    };
    const Error missing(hresult_from_win32(2), "系统找不到指定的文件。");
    const Error refused(kEAbort, "应用尚未显示窗口");
    const Case cases[] = {
        {2, 40, 2, std::nullopt},
        {missing, 40, 1, missing},
        {2, refused, 2, refused},
    };
    for (const Case& c : cases) {
        AssignCounts counts;
        const auto r = boxed_sum(counts, c.first, c.second);
        EXPECT_EQ(counts.produced, c.produced);
        if (c.error) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), *c.error);
            EXPECT_EQ(counts.after_failure, 0);
        } else {
            ASSERT_TRUE(r.ok()) << r.error().text();
            EXPECT_EQ(*r, "42");
            EXPECT_EQ(counts.after_failure, 1);
        }
    }
}

TEST(Utf, StrictAndLossyConversions) {
    EXPECT_EQ(utf8_to_utf16("a中\xF0\x9F\x98\x80"), std::u16string(u"a中\U0001F600"));
    EXPECT_EQ(utf16_to_utf8(u"a中\U0001F600"), std::string("a中\xF0\x9F\x98\x80"));
    const char* bad8[] = {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8", "\x80"};
    for (const char* b : bad8) {
        EXPECT_FALSE(utf8_to_utf16(b).has_value()) << b;
    }
    const std::u16string lone = {u'a', static_cast<char16_t>(0xD800), u'b'};
    EXPECT_FALSE(utf16_to_utf8(lone).has_value());
    EXPECT_EQ(utf16_to_utf8_lossy(lone),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf8_to_utf16_lossy("a\xFF"), std::u16string(u"a\uFFFD"));
}

TEST(Units, RoundsHalfAwayFromZeroAndSaturates) {
    struct Case {
        double dip, scale;
        std::int32_t px;
    };
    const Case cases[] = {{10.5, 1.0, 11},
                          {-10.5, 1.0, -11},
                          {2.49, 1.0, 2},
                          {54, 1.25, 68},
                          {54, 1.5, 81},
                          {1e12, 1.0, INT32_MAX},
                          {-1e12, 1.0, INT32_MIN},
                          {NAN, 1.0, 0},
                          {INFINITY, 1.0, INT32_MAX},
                          {0.5, 1.0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(dip_to_px(c.dip, c.scale), c.px) << c.dip << "x" << c.scale;
    }
    EXPECT_EQ(dip_size_to_px(0.2, 1.0), 1);
    EXPECT_EQ(dip_size_to_px(-5, 1.0), 1);
    EXPECT_EQ(scale_from_dpi(72), 1.0);
    EXPECT_EQ(scale_from_dpi(144), 1.5);
}

TEST(Guid, TextIsThirtyTwoLowerHexDigitsInFieldOrder) {
    Guid g{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(guid_to_hex32(g), "0123456789abcdef0123456789abcdef");
    auto a = new_guid();
    auto b = new_guid();
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace vellora

namespace vellora {
namespace {

TEST(SecretBufferGrowth, PiecesReservesAndItsOwnBytesComeOutWhole) {
    SecretBuffer b;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        b.append(&c, 1);
        expected.push_back(c);
    }
    EXPECT_EQ(b.view(), expected);
    b.reserve(b.size() + 100000);
    EXPECT_EQ(b.view(), expected);
    b.reserve(1);  // never shrinks
    EXPECT_EQ(b.view(), expected);

    // Appending a buffer's own bytes, when it must grow and when it need not.
    SecretBuffer self(std::string_view("abc"));
    self.append(self.data(), self.size());
    EXPECT_EQ(self.view(), "abcabc");
    self.reserve(64);
    self.append(self.data() + 1, 2);
    EXPECT_EQ(self.view(), "abcabcbc");
    self.append(nullptr, 0);
    EXPECT_EQ(self.view(), "abcabcbc");
}

}  // namespace
}  // namespace vellora
