#include <windows.h>

#include <string>

#include "status_panels/lunar.hpp"

namespace vellora::status_panels {

namespace {

// ICU's C calendar interface, declared here because mingw-w64 has no ICU headers. The values
// are ICU's published ones: UCAL_DEFAULT, UCAL_MONTH, UCAL_DATE, UCAL_IS_LEAP_MONTH; an error
// code above zero is a failure, below zero a warning.
using UErrorCode = int;
using UCalendar = void;
constexpr int kCalendarDefault = 0;
constexpr int kFieldMonth = 2;
constexpr int kFieldDate = 5;
constexpr int kFieldIsLeapMonth = 22;

using UcalOpenFn = UCalendar*(__cdecl*)(const wchar_t*, std::int32_t, const char*, int,
                                        UErrorCode*);
using UcalSetMillisFn = void(__cdecl*)(UCalendar*, double, UErrorCode*);
using UcalGetFn = std::int32_t(__cdecl*)(const UCalendar*, int, UErrorCode*);
using UcalCloseFn = void(__cdecl*)(UCalendar*);

struct IcuCalendar {
    UcalOpenFn open = nullptr;
    UcalSetMillisFn set_millis = nullptr;
    UcalGetFn get = nullptr;
    UcalCloseFn close = nullptr;
};

template <typename Fn>
Fn resolve(HMODULE module, const std::string& name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())));
}

// The system's ICU exports plain names; a library built with ICU's default renaming exports
// them with its major version appended ("ucal_open_72"). The suffix ucal_open answers to is
// the one the others carry.
std::optional<IcuCalendar> resolve_calendar(HMODULE module) {
    std::string suffix;
    bool found = GetProcAddress(module, "ucal_open") != nullptr;
    for (int version = 99; !found && version >= 44; --version) {
        suffix = "_" + std::to_string(version);
        found = GetProcAddress(module, ("ucal_open" + suffix).c_str()) != nullptr;
    }
    if (!found) {
        return std::nullopt;
    }
    IcuCalendar api;
    api.open = resolve<UcalOpenFn>(module, "ucal_open" + suffix);
    api.set_millis = resolve<UcalSetMillisFn>(module, "ucal_setMillis" + suffix);
    api.get = resolve<UcalGetFn>(module, "ucal_get" + suffix);
    api.close = resolve<UcalCloseFn>(module, "ucal_close" + suffix);
    if (api.open == nullptr || api.set_millis == nullptr || api.get == nullptr ||
        api.close == nullptr) {
        return std::nullopt;
    }
    return api;
}

// icu.dll from Windows 10 1903, icuin.dll before it; only from System32, so a library of that
// name beside the program or in the working folder is never loaded. The library stays loaded
// for the life of the process.
std::optional<IcuCalendar> load_calendar() {
    for (const wchar_t* name : {L"icu.dll", L"icuin.dll"}) {
        HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) {
            continue;
        }
        if (auto api = resolve_calendar(module)) {
            return api;
        }
        FreeLibrary(module);
    }
    return std::nullopt;
}

const std::optional<IcuCalendar>& calendar_api() {
    static const std::optional<IcuCalendar> api = load_calendar();
    return api;
}

}  // namespace

std::optional<LunarFields> chinese_calendar_fields(double utc_millis) {
    const auto& api = calendar_api();
    if (!api) {
        return std::nullopt;
    }
    UErrorCode status = 0;
    UCalendar* calendar = api->open(L"GMT", 3, "zh_CN@calendar=chinese", kCalendarDefault, &status);
    if (calendar == nullptr || status > 0) {
        if (calendar != nullptr) {
            api->close(calendar);
        }
        return std::nullopt;
    }
    api->set_millis(calendar, utc_millis, &status);
    LunarFields fields;
    fields.leap_month = api->get(calendar, kFieldIsLeapMonth, &status);
    fields.month = api->get(calendar, kFieldMonth, &status);
    fields.day = api->get(calendar, kFieldDate, &status);
    api->close(calendar);
    if (status > 0) {
        return std::nullopt;
    }
    return fields;
}

}  // namespace vellora::status_panels
