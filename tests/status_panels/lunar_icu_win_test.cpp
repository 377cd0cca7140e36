#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"
#include "platform/win/wine_compat_win.hpp"
#include "status_panels/calendar_view.hpp"
#include "status_panels/lunar.hpp"

namespace vellora::status_panels {
namespace {

// Wine ships neither icu.dll nor icuin.dll: the lookup comes back empty and the calendar is
// the Gregorian month alone. On Windows the system's ICU answers.
TEST(LunarIcuLookup, SystemLibraryOrGregorianOnly) {
    const auto millis = noon_as_utc_millis(2024, 2, 10);
    ASSERT_TRUE(millis.has_value());
    if (!platform::running_under_wine()) {
        EXPECT_EQ(chinese_calendar_fields(*millis), (LunarFields{0, 0, 1}));
        EXPECT_EQ(lunar_line_for(2023, 3, 22), std::optional<std::string>("闰二月初一"));
        return;
    }
    EXPECT_EQ(chinese_calendar_fields(*millis), std::nullopt);
    // Asked again, the failed lookup stays failed rather than faulting.
    EXPECT_EQ(chinese_calendar_fields(*millis), std::nullopt);

    const auto view = open_calendar({2024, 2, 10, 6});
    EXPECT_EQ(view.lunar_line, std::nullopt);
    graphics::RecordingCanvas canvas;
    std::vector<CalendarHit> hits;
    paint_calendar_body(canvas, view, calendar_paint_style(1, false), hits);
    ASSERT_TRUE(canvas.status().ok());
    const auto texts = canvas.texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "2月10日，星期六");
    EXPECT_EQ(texts[1], "2024 年 2 月") << "nothing between the title and the month title";
    EXPECT_NE(canvas.find_text("29"), nullptr);
    EXPECT_EQ(hits.size(), 4u);
}

}  // namespace
}  // namespace vellora::status_panels
