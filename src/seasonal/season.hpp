#pragma once
// Which season's particles a picture shows: the chosen one, or for "auto" the one the local
// calendar month falls in, read again for every picture so a dock left running turns over with
// the month.

#include "appearance/settings_records.hpp"

namespace vellora::seasonal {

using appearance::SeasonKind;

// Auto becomes the season of `month` (1 January .. 12 December): March to May spring, June to
// August summer, September to November autumn, the rest winter. A value outside the enumeration
// (the preference travels as a byte) is taken as auto; the other seasons and off stay as they are.
SeasonKind resolve_season(SeasonKind season, int month) noexcept;

// The local calendar month, 1..12.
int local_month() noexcept;

}  // namespace vellora::seasonal
