/*
 * Turns plain time and device readings into status texts and codes without any system calls, and
 * bundles them into one snapshot that owns its strings.
 */
#include "dock/status_snapshot.hpp"

#include <array>
#include <cstdio>

namespace vellora::dock {
namespace {

constexpr std::uint16_t kLanguageChinese = 0x04;
constexpr std::uint16_t kLanguageEnglish = 0x09;
constexpr std::uint16_t kLanguageJapanese = 0x11;
constexpr std::uint16_t kLanguageKorean = 0x12;

constexpr std::array<std::string_view, 7> kWeekdayNames = {"日", "一", "二", "三",
                                                           "四", "五", "六"};

}  // namespace

std::string status_time_text(const LocalTime& time) {
    // Eight characters and the terminator fit for two-digit parts; snprintf cuts off longer output
    // instead of overrunning the buffer.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

std::string status_date_text(const LocalTime& time) {
    // Wraps the weekday into 0..6, negative values too, so the array index stays in range: 7 gives
    // 0, and -1 gives (-1 + 7) % 7 = 6, Saturday.
    const std::size_t weekday = static_cast<std::size_t>(((time.weekday % 7) + 7) % 7);
    return std::to_string(time.month) + "月" + std::to_string(time.day) + "日 周" +
           std::string(kWeekdayNames[weekday]);
}

std::uint8_t network_state(std::optional<NetworkProfileFacts> profile) {
    if (!profile) {
        return 0;
    }
    return profile->wlan.value_or(false) ? 1 : 2;
}

shell::StatusSnapshot make_status_snapshot(const LocalTime& time, std::string_view input_letter,
                                           bool muted, std::uint8_t network) {
    shell::StatusSnapshot s;
    s.time_text = status_time_text(time);
    s.date_text = status_date_text(time);
    s.input_letter = std::string(input_letter);
    s.muted = muted;
    s.network = network;
    return s;
}

}  // namespace vellora::dock
