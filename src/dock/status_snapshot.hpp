#pragma once
// The texts of the system area's status besides the clock face: the time, the date and the
// letter of the active input language.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/scan_result.hpp"

namespace vellora::dock {

struct LocalTime {
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int weekday = 0;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "HH:MM:SS", each part two digits.
std::string status_time_text(const LocalTime& time);
// "5月1日 周三": month and day without leading zeros, the weekday's name.
std::string status_date_text(const LocalTime& time);

// The connection profile that stands for the network: the one with internet access, else the
// first one connected at all; `wlan` is none when its kind could not be read.
struct NetworkProfileFacts {
    std::optional<bool> wlan;
};

// 0 without a connected profile, 1 on Wi-Fi, 2 on any other connection or one of unknown kind.
std::uint8_t network_state(std::optional<NetworkProfileFacts> profile);

// The snapshot of the given time and reads.
shell::StatusSnapshot make_status_snapshot(const LocalTime& time, std::string_view input_letter,
                                           bool muted, std::uint8_t network);

}  // namespace vellora::dock
