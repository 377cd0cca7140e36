/*
 * Passes a named season or Off through and turns Auto into a season by month.
 */
#include "seasonal/season.hpp"

namespace vellora::seasonal {

SeasonKind resolve_season(SeasonKind season, int month) noexcept {
    switch (season) {
        case SeasonKind::Spring:
        case SeasonKind::Summer:
        case SeasonKind::Autumn:
        case SeasonKind::Winter:
        case SeasonKind::Off:
            return season;
        // A value outside the enumeration matches no case and reaches the month tests the same
        // way.
        case SeasonKind::Auto:
            break;
    }
    if (month >= 3 && month <= 5) {
        return SeasonKind::Spring;
    }
    if (month >= 6 && month <= 8) {
        return SeasonKind::Summer;
    }
    if (month >= 9 && month <= 11) {
        return SeasonKind::Autumn;
    }
    // December to February, and also a month outside 1 to 12.
    return SeasonKind::Winter;
}

}  // namespace vellora::seasonal
