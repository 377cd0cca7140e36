/*
 * Turns the argument list into one RunOptions value in a single left-to-right pass. An argument
 * that names a flag stands alone and sets its fields; any other argument consumes the one after it
 * as its value. A missing value, an unknown option or an unknown settings page ends the parse with
 * an error, while a malformed number only leaves its field empty. The number parsers strip their
 * sign themselves and share one digit loop that checks for overflow.
 */
#include "main/run_options.hpp"

#include <limits>

#include "base/utf.hpp"

namespace vellora::main {

namespace {

// Digits after an optional sign; nullopt when empty or not all digits, or on overflow.
std::optional<std::uint64_t> parse_magnitude(std::u16string_view digits) {
    // Without this test an empty text, or a lone sign already stripped by the caller, would come
    // out as 0.
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const std::uint64_t d = static_cast<std::uint64_t>(c - u'0');
        // The test comes before the multiplication because unsigned arithmetic wraps silently. The
        // maximum is 18446744073709551615: with value 1844674407370955161 a next digit 5 passes,
        // but for 6 the limit (max - 6) / 10 is 1844674407370955160 and the number is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
            return std::nullopt;
        }
        value = value * 10 + d;
    }
    return value;
}

enum class Flag {
    NativeApp,
    Background,
    Quit,
    Lighting,
    AppearancePreview,
    RestoreTaskbar,
    LightingCheck,
    LightingVerify,
    LoginCheck,
    VerifyWifi
};

// Exact, case-sensitive lookup. No match is not yet an error: the caller then treats the argument
// as an option with a value.
std::optional<Flag> flag_named(std::string_view name) {
    struct Entry {
        std::string_view name;
        Flag flag;
    };
    static constexpr Entry kFlags[] = {
        {"--native-app", Flag::NativeApp},
        {"--background", Flag::Background},
        {"--quit", Flag::Quit},
        {"--lighting", Flag::Lighting},
        {"--appearance-preview", Flag::AppearancePreview},
        {"--restore-taskbar", Flag::RestoreTaskbar},
        {"--lighting-check", Flag::LightingCheck},
        {"--lighting-verify", Flag::LightingVerify},
        {"--lighting-login-check", Flag::LoginCheck},
        {"--verify-saved-wifi", Flag::VerifyWifi},
    };
    for (const auto& e : kFlags) {
        if (e.name == name) {
            return e.flag;
        }
    }
    return std::nullopt;
}

// Effects add up over the command line. Background, quit and lighting imply the app mode, while
// the check, preview and restore flags leave `app` as it was. The two lighting checks share one
// field, so the later one wins.
void apply_flag(RunOptions& o, Flag f) {
    switch (f) {
        case Flag::NativeApp:
            o.app = true;
            break;
        case Flag::Background:
            o.app = true;
            o.background = true;
            break;
        case Flag::Quit:
            o.app = true;
            o.quit = true;
            break;
        case Flag::Lighting:
            o.app = true;
            o.settings_page = SettingsFeature::Lighting;
            break;
        case Flag::AppearancePreview:
            o.appearance_preview = true;
            break;
        case Flag::RestoreTaskbar:
            o.restore_taskbar = true;
            break;
        case Flag::LightingCheck:
            o.lighting_check = LightingCheckMode::Check;
            break;
        case Flag::LightingVerify:
            o.lighting_check = LightingCheckMode::Verify;
            break;
        case Flag::LoginCheck:
            o.login_check = true;
            break;
        case Flag::VerifyWifi:
            o.verify_wifi = true;
            break;
    }
}

}  // namespace

std::optional<std::uint64_t> parse_decimal_u64(std::u16string_view text) {
    if (!text.empty() && text[0] == u'+') {
        text.remove_prefix(1);
    }
    return parse_magnitude(text);
}

std::optional<std::uint32_t> parse_decimal_u32(std::u16string_view text) {
    const auto v = parse_decimal_u64(text);
    // Parsing at 64 bits first lets 4294967296 be seen as too large; a direct cast would cut it to
    // 0.
    if (!v || *v > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*v);
}

std::optional<std::int64_t> parse_decimal_i64(std::u16string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text.remove_prefix(1);
    }
    const auto mag = parse_magnitude(text);
    if (!mag) {
        return std::nullopt;
    }
    constexpr std::uint64_t kMaxPositive =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // The negative range reaches one further than the positive one, so a magnitude of
        // 9223372036854775808 is accepted here but refused without the minus sign.
        if (*mag > kMaxPositive + 1) {
            return std::nullopt;
        }
        // The minimum is returned directly because its magnitude does not fit in a positive
        // int64_t and so cannot be cast first and negated afterwards.
        return *mag == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(*mag);
    }
    if (*mag > kMaxPositive) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*mag);
}

Result<RunOptions> parse_command_line(const std::vector<std::u16string>& args) {
    RunOptions o;
    // An empty command line means the app. Once there are arguments, only flags can set it, so
    // "--seconds 5" alone leaves it false.
    o.app = args.empty();
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Text that is not valid Unicode is never a known name.
        const std::optional<std::string> name = utf16_to_utf8(args[i]);
        if (name) {
            if (const auto flag = flag_named(*name)) {
                apply_flag(o, *flag);
                continue;
            }
        }
        // Anything else takes the next argument as its value, whatever it looks like; only then
        // is the name checked.
        if (i + 1 >= args.size()) {
            // An unknown name in last place also ends here: a lone "--foo" is reported as a
            // missing value, not as an unknown option.
            return Error::message_only(kMissingOptionValue);
        }
        // Advancing the index keeps the value from being read as an option itself: in "--popup
        // --quit" the popup becomes "--quit" and `quit` stays false.
        const std::u16string& value = args[++i];
        const std::string key = name.value_or(std::string());
        if (!name) {
            return Error::message_only(kUnknownOption);
        }
        if (key == "--report") {
            o.report = path_from_native(value);
        } else if (key == "--data-dir") {
            o.data_dir = path_from_native(value);
        } else if (key == "--style-file") {
            o.style_file = path_from_native(value);
        } else if (key == "--popup") {
            // A value that is not valid Unicode leaves the popup empty without an error.
            o.popup = utf16_to_utf8(value);
        } else if (key == "--window") {
            if (value == u"home") {
                o.settings_page = SettingsFeature::Home;
            } else if (value == u"dock") {
                o.settings_page = SettingsFeature::Dock;
            } else if (value == u"lighting") {
                o.settings_page = SettingsFeature::Lighting;
            } else if (value == u"widgets") {
                o.settings_page = SettingsFeature::Widgets;
            } else {
                return Error::message_only(kUnknownSettingsPage);
            }
        } else if (key == "--seconds") {
            // "--seconds abc" is no error either; the field ends up empty, as if the option had
            // not been given.
            o.seconds = parse_decimal_u64(value);
        } else if (key == "--preview-window") {
            o.preview_window = parse_decimal_i64(value);
        } else if (key == "--taskbar-guard") {
            o.guard_pid = parse_decimal_u32(value);
            // This option may take a second value. Whatever follows the process id is consumed as
            // the event name, even a flag, so other options belong before it.
            if (i + 1 < args.size()) {
                o.guard_ready_event = utf16_to_utf8(args[++i]);
            }
        } else {
            return Error::message_only(kUnknownOption);
        }
    }
    return o;
}

}  // namespace vellora::main
