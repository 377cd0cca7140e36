#pragma once
// Counts the GDI and USER objects this process holds, so a test can run a window through its
// whole life and check that nothing was left behind.
//
// Windows answers through GetGuiResources. Wine 8 implements neither that nor
// GetProcessHandleCount (both report 0), but it does accept a GDI or USER handle given by its
// table index alone; there the counter probes every index: GetObjectType for GDI objects,
// DrawIconEx for icons and cursors, plus the windows of the calling thread. Whichever way is
// picked must first see a bitmap and an icon it makes come and go; otherwise the counter is
// unusable and says why, and the test skips.

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "base/com_win.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::windowing::testing {

struct GuiObjectCounts {
    long gdi = 0;
    long user = 0;

    friend bool operator==(const GuiObjectCounts&, const GuiObjectCounts&) = default;
    friend std::ostream& operator<<(std::ostream& out, const GuiObjectCounts& c) {
        return out << "{gdi " << c.gdi << ", user " << c.user << "}";
    }
};

class GuiObjectCounter {
  public:
    GuiObjectCounter() {
        // The scratch DC and its bitmap stay for the counter's life, so they weigh the same in
        // every count.
        scratch_dc_ = CreateCompatibleDC(nullptr);
        scratch_bitmap_ = CreateBitmap(1, 1, 1, 32, nullptr);
        if (scratch_dc_ && scratch_bitmap_) {
            old_bitmap_ = SelectObject(scratch_dc_, scratch_bitmap_);
        }
        if (GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) > 0) {
            method_ = Method::GuiResources;
            if (proves_itself()) {
                return;
            }
            failure_ = "GetGuiResources did not see a bitmap and an icon come and go";
        }
        method_ = Method::WineIndexProbe;
        if (!proves_itself()) {
            failure_ +=
                std::string(failure_.empty() ? "" : "; ") +
                "GetGuiResources reports nothing here and probing handle indices did not see a "
                "bitmap and an icon come and go: GDI and USER objects cannot be counted";
            method_ = Method::None;
        }
    }
    GuiObjectCounter(const GuiObjectCounter&) = delete;
    GuiObjectCounter& operator=(const GuiObjectCounter&) = delete;
    ~GuiObjectCounter() {
        if (old_bitmap_) {
            SelectObject(scratch_dc_, old_bitmap_);
        }
        if (scratch_bitmap_) {
            DeleteObject(scratch_bitmap_);
        }
        if (scratch_dc_) {
            DeleteDC(scratch_dc_);
        }
    }

    bool usable() const noexcept { return method_ != Method::None; }
    // Why the counter is unusable; empty when it is usable.
    const std::string& failure() const noexcept { return failure_; }
    const char* method_name() const noexcept {
        switch (method_) {
            case Method::GuiResources:
                return "GetGuiResources";
            case Method::WineIndexProbe:
                return "handle index probe";
            case Method::None:
                break;
        }
        return "none";
    }

    GuiObjectCounts count() const {
        switch (method_) {
            case Method::GuiResources:
                return {static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)),
                        static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS))};
            case Method::WineIndexProbe:
                return {probe_gdi_objects(), probe_icons() + thread_windows()};
            case Method::None:
                break;
        }
        return {};
    }

    // The GDI handle indices alive now, where the counter probes them (else empty): compared with
    // an earlier set, it names what was left behind.
    std::set<std::uintptr_t> live_gdi_indices() const {
        std::set<std::uintptr_t> live;
        if (method_ == Method::WineIndexProbe) {
            for (std::uintptr_t i = 1; i <= 0xFFFF; ++i) {
                if (GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0) {
                    live.insert(i);
                }
            }
        }
        return live;
    }

    // "index:type" of each live GDI object that is not in `earlier`.
    std::string describe_new_gdi(const std::set<std::uintptr_t>& earlier) const {
        std::string out;
        for (std::uintptr_t i : live_gdi_indices()) {
            if (!earlier.contains(i)) {
                out += (out.empty() ? "" : ", ") + std::to_string(i) + ":type " +
                       std::to_string(GetObjectType(reinterpret_cast<HGDIOBJ>(i)));
            }
        }
        return out;
    }

  private:
    enum class Method : std::uint8_t { None, GuiResources, WineIndexProbe };

    // A bitmap and an icon must each raise their count, and the counts must come back once both
    // are gone.
    bool proves_itself() const {
        const GuiObjectCounts before = count();
        HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
        BYTE and_mask[32 * 4];
        BYTE xor_mask[32 * 4] = {};
        for (BYTE& b : and_mask) {
            b = 0xFF;
        }
        HICON icon = CreateIcon(nullptr, 32, 32, 1, 1, and_mask, xor_mask);
        const GuiObjectCounts during = count();
        if (icon) {
            DestroyIcon(icon);
        }
        if (bitmap) {
            DeleteObject(bitmap);
        }
        const GuiObjectCounts after = count();
        return bitmap && icon && during.gdi > before.gdi && during.user > before.user &&
               after == before;
    }

    static long probe_gdi_objects() {
        long n = 0;
        for (std::uintptr_t i = 1; i <= 0xFFFF; ++i) {
            if (GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0) {
                ++n;
            }
        }
        return n;
    }

    // Wine's USER handles are 0x20 plus twice the table index; an odd value names the same
    // entry as the even one below it, so only even values are probed.
    long probe_icons() const {
        long n = 0;
        for (std::uintptr_t i = 0x20; i <= 0xFFFF; i += 2) {
            if (DrawIconEx(scratch_dc_, 0, 0, reinterpret_cast<HICON>(i), 1, 1, 0, nullptr,
                           DI_NORMAL)) {
                ++n;
            }
        }
        return n;
    }

    static BOOL CALLBACK count_child(HWND, LPARAM param) {
        ++*reinterpret_cast<long*>(param);
        return TRUE;
    }
    static BOOL CALLBACK count_top_level(HWND window, LPARAM param) {
        ++*reinterpret_cast<long*>(param);
        EnumChildWindows(window, count_child, param);  // every descendant, not only children
        return TRUE;
    }
    static long thread_windows() {
        long n = 0;
        EnumThreadWindows(GetCurrentThreadId(), count_top_level, reinterpret_cast<LPARAM>(&n));
        return n;
    }

    HDC scratch_dc_ = nullptr;
    HBITMAP scratch_bitmap_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
    Method method_ = Method::None;
    std::string failure_;
};

// Runs `life` once to fill first-use caches (fonts, the Direct2D and WIC insides, the IME
// window), then twice more; the counts must come back to where they were. When they moved, two
// more runs decide: a leak moves them again, while a one-time cache that some other thread of
// the process filled late (seen under Wine, now and then, as a single GDI object) does not.
inline ::testing::AssertionResult leaves_nothing_behind(const GuiObjectCounter& counter,
                                                        const std::function<void()>& life) {
    auto run = [&](int times) {
        for (int i = 0; i < times && !::testing::Test::HasFatalFailure(); ++i) {
            life();
        }
        return !::testing::Test::HasFatalFailure();
    };
    if (!run(1)) {
        return ::testing::AssertionSuccess();  // the run's own failure says what went wrong
    }
    std::string moved;
    for (int window = 0; window < 2; ++window) {
        const GuiObjectCounts before = counter.count();
        const auto gdi_before = counter.live_gdi_indices();
        if (!run(2)) {
            return ::testing::AssertionSuccess();
        }
        const GuiObjectCounts after = counter.count();
        if (after == before) {
            if (!moved.empty()) {
                std::printf("note: the counts moved once (%s) and then held\n", moved.c_str());
            }
            return ::testing::AssertionSuccess();
        }
        std::ostringstream text;
        text << before << " -> " << after << ", new GDI objects ["
             << counter.describe_new_gdi(gdi_before) << "]";
        moved += (moved.empty() ? "" : "; then ") + text.str();
    }
    return ::testing::AssertionFailure() << "counted by " << counter.method_name()
                                         << ", two runs at a time after a warm-up: " << moved;
}

// A test that runs windows through their whole life and counts what they leave behind; it
// skips where the objects cannot be counted. A derived SetUp calls this one first and stops
// when it skipped or failed.
class GuiLeakTestBase : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!counter_.usable()) {
            GTEST_SKIP() << "GDI and USER objects cannot be counted here: " << counter_.failure();
        }
        ASSERT_NE(dock_class_instance(), nullptr);
    }

    void expect_no_leak(const std::function<void()>& life) {
        EXPECT_TRUE(leaves_nothing_behind(counter_, life));
    }

    CoInitScope com_{COINIT_APARTMENTTHREADED};
    GuiObjectCounter counter_;
};

}  // namespace vellora::windowing::testing
