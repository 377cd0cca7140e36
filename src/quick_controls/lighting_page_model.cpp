/*
 * Holds the rules that turn lamp readings, recipe lists and editor text into what the lighting
 * page shows. Reads enter through take_lamp_read, also from take_lamp_list, and it decides whether
 * the tab, scroll position and editor survive. A pending value stands in front of the lamp's own
 * until the next read clears it. The recipe editor keeps its fields as UTF-16 text:
 * open_recipe_editor fills them, typing and presets change them, and editor_to_recipe parses them
 * back. Properties a lamp does not report come out as unknown or empty, not as off or zero.
 */
#include "quick_controls/lighting_page_model.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "base/utf.hpp"
#include "lighting/properties.hpp"
#include "lighting/recipes/recipe_math.hpp"
#include "lighting/texts.hpp"

namespace vellora::quick_controls {

namespace {

// The top bit of the 32-bit `sensor` value tells whether seat sensing is on.
constexpr std::uint32_t kSeatBit = 0x8000'0000U;

// Compares plain characters, so it depends on no locale and takes bytes above 0x7F, as found in
// UTF-8 text, without trouble.
bool is_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The result points into the caller's text and lives no longer than it does. Text made only of
// spaces comes back empty.
std::string_view trim(std::string_view s) noexcept {
    while (!s.empty() && is_space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits at every "," and "，" (U+FF0C), keeping empty pieces.
std::vector<std::string> split_colors(std::string_view text) {
    // The wide comma takes three bytes in UTF-8, so it is matched as a string. Near the end substr
    // returns fewer bytes, which simply do not match.
    static constexpr std::string_view kWideComma = "\xEF\xBC\x8C";
    std::vector<std::string> pieces;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ',') {
            pieces.emplace_back(trim(text.substr(start, i - start)));
            start = i = i + 1;
        } else if (text.substr(i, kWideComma.size()) == kWideComma) {
            pieces.emplace_back(trim(text.substr(start, i - start)));
            start = i = i + kWideComma.size();
        } else {
            ++i;
        }
    }
    // The last piece is added even when empty: empty text gives one empty piece, and "a,,b" gives
    // three. Callers that do not want empty pieces must remove them.
    pieces.emplace_back(trim(text.substr(start)));
    return pieces;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += pieces[i];
    }
    return out;
}

// This form of std::equal also compares lengths, so a prefix does not count as equal. Only A to Z
// are folded, which is enough for hex colours.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::optional<std::uint32_t> parse_u32(std::string_view text) noexcept {
    text = trim(text);
    // std::from_chars does not accept a leading plus, so it is removed by hand. The digit check
    // that follows turns away an empty rest, a minus sign and a second plus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up and the value must fit: " 2700 " gives 2700, while "12a"
    // stops early and 4294967296 is out of range, so both give nullopt.
    if (ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return v;
}

// Follows parse_u32 but has no digit check, so ".5" and negative numbers parse. Whether the value
// is usable is left to normalize_recipe, which editor_to_recipe calls last.
std::optional<double> parse_f64(std::string_view text) noexcept {
    text = trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return v;
}

// Without a precision std::to_chars writes the shortest text that reads back as the same number:
// 4.0 becomes "4" and 2.5 stays "2.5". It adds no terminator, hence the end pointer.
std::string shortest_decimal(double v) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc{}) {
        return "0";
    }
    return std::string(buffer, end);
}

std::u16string u16(std::string_view utf8) {
    return utf8_to_utf16_lossy(utf8);
}

std::u16string u16_number(std::uint64_t v) {
    return u16(std::to_string(v));
}

std::string hex_color(std::uint32_t rgb) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    // Takes four bits at a time from bit 20 down, so there are always six digits: 0xFF becomes
    // "#0000FF". Bits above the lowest 24 are ignored.
    for (int shift = 20; shift >= 0; shift -= 4) {
        out += kDigits[(rgb >> shift) & 0xF];
    }
    return out;
}

bool field_accepts(std::size_t field, char16_t unit) noexcept {
    // Keeps out control characters and the two non-characters at the top of the range. Halves of a
    // surrogate pair pass, so the name field can take characters that arrive as two units.
    if (unit < 32 || unit > 65533) {
        return false;
    }
    const bool digit = unit >= u'0' && unit <= u'9';
    switch (field) {
        case 0:
            return true;
        case 1:
            return digit || (unit >= u'A' && unit <= u'F') || (unit >= u'a' && unit <= u'f') ||
                   unit == u' ' || unit == u'#' || unit == u',' || unit == u'\xFF0C';
        default:
            return digit;
    }
}

// Longest text in UTF-16 units for name, colours, temperature, brightness, period and minimum
// brightness, the order open_recipe_editor fills them in. Five colours joined by ", " take 43
// units, well within 80. Only typing is held to these limits.
constexpr std::array<std::size_t, kEditorFieldCount> kFieldLimits = {48, 80, 5, 3, 3, 3};

}  // namespace

// Kinds 0 and 1 both stand for a colour, so they share a property name. A kind past the table
// means nothing is pending.
std::optional<std::string_view> pending_property_name(std::uint8_t kind) noexcept {
    static constexpr std::array<std::string_view, 4> kNames = {"color", "color",
                                                               "color-temperature", "brightness"};
    if (kind >= kNames.size()) {
        return std::nullopt;
    }
    return kNames[kind];
}

// The order of the checks is the priority: a login covers everything, the list comes before any
// single lamp, and the editor appears only when there is a lamp to edit for.
LightingView lighting_view(const LightingPage& page) noexcept {
    if (page.login) {
        return LightingView::QrLogin;
    }
    if (page.devices.size() >= 2 && !page.detail) {
        return LightingView::LampList;
    }
    if (!page.lamp) {
        return LightingView::NoLamp;
    }
    return page.editor ? LightingView::RecipeEditor : LightingView::Lamp;
}

// A missing or non-boolean value is unknown, not off. The toggles rely on this, as they would
// otherwise switch on a lamp whose state nobody knows.
std::uint8_t lamp_power(const lighting::LampState& lamp) noexcept {
    const auto it = lamp.values.find("on");
    if (it == lamp.values.end()) {
        return kPowerUnknown;
    }
    const auto on = it->second.as_bool();
    return on ? (*on ? kPowerOn : kPowerOff) : kPowerUnknown;
}

std::uint8_t lamp_seat_sensing(const lighting::LampState& lamp) noexcept {
    const auto sensor = lamp_value_u32(lamp, "sensor");
    if (!sensor) {
        return kPowerUnknown;
    }
    // Only the top bit counts: 0x80000005 gives 1 and 5 gives 0, whatever the lower bits hold.
    return (*sensor & kSeatBit) != 0 ? 1 : 0;
}

// Gives nullopt both for a property the lamp did not report and for a value that does not convert
// to 32 bits, so callers cannot tell the two apart.
std::optional<std::uint32_t> lamp_value_u32(const lighting::LampState& lamp,
                                            std::string_view name) noexcept {
    const auto it = lamp.values.find(std::string(name));
    if (it == lamp.values.end()) {
        return std::nullopt;
    }
    return it->second.as_int<std::uint32_t>();
}

// The pointer leads into lamp.properties, so it must not be kept after the lamp state is replaced,
// as take_lamp_read does to page.lamp.
const lighting::Property* writable_property(const lighting::LampState& lamp,
                                            std::string_view name) noexcept {
    const auto it = lamp.properties.find(std::string(name));
    if (it == lamp.properties.end() || !it->second.writable) {
        return nullptr;
    }
    return &it->second;
}

std::string lamp_connection_label(const lighting::LampState& lamp) {
    switch (lamp.connection) {
        case lighting::LampConnection::Cloud:
            return "米家云端";
        case lighting::LampConnection::Lan:
            return "本地直连 · " + std::to_string(lamp.latency_ms) + "ms";
        case lighting::LampConnection::Unknown:
            break;
    }
    return "本地优先";
}

bool tab_available(std::uint8_t tab, const lighting::PropertyMap& properties) noexcept {
    const auto writable = [&](const char* name) {
        const auto it = properties.find(name);
        return it != properties.end() && it->second.writable;
    };
    switch (tab) {
        case 0:
            return writable("color");
        case 1:
            return writable("color-temperature");
        case 2:
            return writable("mode");
        case 3:
            // The recipe tab needs brightness and at least one of colour or white temperature,
            // since a recipe sets a brightness together with one of them.
            return writable("brightness") && (writable("color-temperature") || writable("color"));
        default:
            return false;
    }
}

// Effect 1 with a period of 4 and brightness 60 reads "呼吸 · 4秒 · 60%". A steady white recipe shows
// its temperature, such as "2700K · 60%", and a steady coloured one its first colour.
std::string recipe_subtitle(const lighting::Recipe& recipe) {
    std::string first;
    const std::string period = shortest_decimal(recipe.period_seconds);
    switch (recipe.effect) {
        case 1:
            first = "呼吸 · " + period + "秒";
            break;
        case 2:
            first = "渐变 · " + period + "秒";
            break;
        case 3:
            first = "循环 · " + period + "秒";
            break;
        case 4:
            first = "烛火 · 摇曳";
            break;
        case 5:
            first = "雷雨 · 脉冲";
            break;
        default:
            if (recipe.white) {
                first = std::to_string(recipe.temperature) + "K";
            } else if (!recipe.colors.empty()) {
                first = recipe.colors.front();
            }
            break;
    }
    return first + " · " + std::to_string(recipe.brightness) + "%";
}

lighting::LampResult toggle_lamp_power(lighting::LightingClient& client,
                                       const lighting::LampState& lamp,
                                       std::optional<bool> wanted) {
    // A known target is sent without reading first. Otherwise the values are read afresh, because
    // the lamp may have been switched elsewhere since the page last saw it, and inverting an old
    // value would send the wrong command. A failed read is returned as it is.
    if (wanted) {
        return lighting::set_lamp_power(client, lamp, *wanted);
    }
    VELLORA_ASSIGN_OR_RETURN(auto read, lighting::read_lamp_values(client, lamp));
    const std::uint8_t power = lamp_power(read);
    if (power == kPowerUnknown) {
        return lighting::text_error(kNoPowerValueText);
    }
    return lighting::set_lamp_power(client, std::move(read), power == kPowerOff);
}

std::optional<std::string> take_lamp_read(LightingPage& page, const lighting::LampResult& result,
                                          Instant now) {
    // Stamped for failures too, so a lamp that does not answer is not due again at once.
    // lighting_summary also uses it to tell a failed read from one that has not finished yet.
    page.last_read = now;
    page.pending.kind = PendingValue::kNone;
    page.pending.value = 0;
    // A failure keeps the last lamp, tab and editor and only marks the values as unread, so one
    // lost reply does not empty the page.
    if (!result) {
        page.values_read = false;
        return result.error().message();
    }
    const lighting::LampState& lamp = *result;
    // A fresh read of the same lamp must not disturb the user, so the tab, scroll position, open
    // editor and remembered hue all stay.
    if (page.lamp && page.lamp->device.id == lamp.device.id) {
        page.lamp = lamp;
        page.values_read = !lamp.values.empty();
        return std::nullopt;
    }
    const bool color = writable_property(lamp, "color") != nullptr;
    const bool temperature = writable_property(lamp, "color-temperature") != nullptr;
    const auto mode_value = lamp.values.find("current-color-mode");
    // A missing or unreadable mode compares unequal to 2 and counts as not white.
    const bool white_mode = mode_value != lamp.values.end() &&
                            mode_value->second.as_int<std::uint32_t>() == std::uint32_t{2};
    std::uint8_t tab = 1;
    // A newly shown lamp opens on the tab that fits its state. If colour and temperature are both
    // writable, mode 2 opens tab 1 and another mode opens tab 0; with only one of them, that one's
    // tab opens. Scenes come last and need at least one choice, and tab 1 is the fallback.
    if (white_mode && temperature) {
        tab = 1;
    } else if (color) {
        tab = 0;
    } else if (temperature) {
        tab = 1;
    } else if (const auto mode = lamp.properties.find("mode"); mode != lamp.properties.end()) {
        tab = mode->second.writable && !mode->second.choices.empty() ? 2 : 1;
    }
    // Everything tied to the previous lamp is dropped here, including an open editor, whose
    // starting values came from that lamp.
    page.tab = tab;
    page.pending.hue_remembered = false;
    page.recipe_scroll = 0;
    page.editor.reset();
    page.values_read = !lamp.values.empty();
    page.lamp = lamp;
    return std::nullopt;
}

std::optional<std::string> take_lamp_list(LightingPage& page,
                                          const Result<lighting::LampListing>& result, Instant now,
                                          const ControllerSource& controllers) {
    // A failed listing changes no list: devices and controllers stay and only the read state
    // records the error.
    if (!result) {
        return take_lamp_read(page, lighting::LampResult(result.error()), now);
    }
    page.controllers.clear();
    for (const lighting::Device& device : result->lamps) {
        // The controller source gets a pointer into `result`, which is valid only as long as the
        // listing itself. Entries start with counter 0.
        page.controllers.push_back({controllers(device, &result->shown), 0});
    }
    page.list_scroll = 0;
    page.devices = result->lamps;
    return take_lamp_read(page, lighting::LampResult(result->shown), now);
}

bool lamp_read_older_than(const LightingPage& page, std::uint64_t seconds, Instant now) noexcept {
    // Without a lamp there is nothing to read again, so this is false even if no read ever
    // happened. A lamp that has never been read counts as old.
    if (!page.lamp) {
        return false;
    }
    if (!page.last_read) {
        return true;
    }
    // A `now` before the last read would give a negative count, which the unsigned cast below
    // would turn into a huge age.
    if (now < *page.last_read) {
        return false;
    }
    // The cast drops fractions: after 5.9 seconds the count is 5, so lamp_read_due still says no;
    // it says yes from 6.0 on.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - *page.last_read);
    return static_cast<std::uint64_t>(elapsed.count()) >= seconds;
}

bool lamp_read_due(const LightingPage& page, Instant now) noexcept {
    return lamp_read_older_than(page, 6, now);
}

// The job gets its own copy of the lamp, so a read that replaces page.lamp meanwhile does not
// change what it works on.
std::optional<LampJobArgument> lamp_job_argument(const LightingPage& page) {
    if (!page.client || !page.lamp) {
        return std::nullopt;
    }
    return LampJobArgument{page.client, *page.lamp};
}

void cancel_qr_login(LightingPage& page) {
    if (page.login) {
        // The flag has to be set before the handle is dropped, because afterwards the page has no
        // way left to reach the worker. The QR image goes even when no login is running.
        if (page.login->cancel) {
            page.login->cancel->store(true);
        }
        page.login.reset();
    }
    page.qr_image.reset();
}

LightingSummary lighting_summary(const LightingPage& page) {
    if (page.devices.size() >= 2 && !page.detail) {
        return {std::to_string(page.devices.size()) + " 盏灯", kPowerUnknown};
    }
    if (!page.lamp) {
        return {"连接米家灯具", kPowerUnknown};
    }
    const lighting::LampState& lamp = *page.lamp;
    // The power still comes from the last known lamp, so it can be on while the text says offline
    // or still reading.
    if (!page.values_read) {
        const std::string state = page.last_read ? std::string(kLampOfflineText) : "正在读取…";
        return {state + " · " + lamp.device.name, lamp_power(lamp)};
    }
    const std::uint8_t power = lamp_power(lamp);
    std::string state;
    if (power == kPowerOn) {
        // A lit lamp shows its brightness when it reports one, such as 40% followed by the name,
        // and a plain "on" text otherwise.
        const auto brightness = lamp_value_u32(lamp, "brightness");
        state = brightness ? std::to_string(*brightness) + "%" : "已开启";
    } else if (power == kPowerOff) {
        state = "已关闭";
    } else {
        state = std::string(kLampOfflineText);
    }
    return {state + " · " + lamp.device.name, power};
}

std::optional<std::uint32_t> lamp_value_or_pending(const LightingPage& page,
                                                   std::string_view name) noexcept {
    // The pending value wins even over a known lamp value, so a control stays where the user put
    // it until the next read.
    if (const auto pending = pending_property_name(page.pending.kind);
        pending && *pending == name) {
        return page.pending.value;
    }
    if (!page.lamp) {
        return std::nullopt;
    }
    return lamp_value_u32(*page.lamp, name);
}

RecipeEditor open_recipe_editor(const lighting::RecipeList& recipes, bool edit, std::size_t index,
                                const lighting::LampState& lamp) {
    RecipeEditor editor;
    // An index outside the list falls through to a new recipe. `target` then stays empty, and
    // saving passes that on, so no existing recipe is named as the one to replace.
    if (edit && index < recipes.recipes.size()) {
        editor.recipe = recipes.recipes[index];
        editor.target = index;
    } else {
        editor.recipe = lighting::default_recipe();
        // A lamp without writable colour starts in white. The temperature comes from the lamp, or
        // is 2700 if it reports none.
        editor.recipe.white = writable_property(lamp, "color") == nullptr;
        editor.recipe.temperature = lamp_value_u32(lamp, "color-temperature").value_or(2700);
    }
    // All six texts are filled, including those the current effect does not use, so a field has a
    // sensible value if the user switches effect later.
    const lighting::Recipe& r = editor.recipe;
    editor.texts[0] = u16(r.name);
    editor.texts[1] = u16(join(r.colors, ", "));
    editor.texts[2] = u16_number(r.temperature);
    editor.texts[3] = u16_number(r.brightness);
    editor.texts[4] = u16(shortest_decimal(r.period_seconds));
    editor.texts[5] = u16_number(r.minimum_brightness);
    return editor;
}

void editor_type_char(RecipeEditor& editor, char16_t unit) {
    if (!editor.focus || *editor.focus >= kEditorFieldCount) {
        return;
    }
    const std::size_t field = *editor.focus;
    std::u16string& text = editor.texts[field];
    // Unit 8 is backspace. It is handled before field_accepts, which turns away everything below
    // 32.
    if (unit == 8) {
        if (text.empty()) {
            return;
        }
        const char16_t removed = text.back();
        text.pop_back();
        // A character outside the basic range is two units, for example D83D DCA1. Removing only
        // the second would leave half a character, so the first goes with it.
        const bool low = removed >= 0xDC00 && removed <= 0xDFFF;
        if (low && !text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
            text.pop_back();
        }
        return;
    }
    if (field_accepts(field, unit) && text.size() < kFieldLimits[field]) {
        text.push_back(unit);
    }
}

void add_editor_color(RecipeEditor& editor, std::uint32_t rgb) {
    editor.recipe.white = false;
    const std::string color = hex_color(rgb & 0xFF'FFFFU);
    const std::uint8_t effect = editor.recipe.effect;
    // Only effects 2 and 3 run through several colours; for the others the new colour replaces the
    // whole text.
    if (effect != 2 && effect != 3) {
        editor.texts[1] = u16(color);
        return;
    }
    std::vector<std::string> pieces = split_colors(utf16_to_utf8_lossy(editor.texts[1]));
    // Text left while typing, such as a trailing comma, yields empty pieces that must not count
    // towards the five.
    std::erase_if(pieces, [](const std::string& p) { return p.empty(); });
    // With five colours already there the oldest makes room: adding F to A B C D E gives B C D E
    // F.
    if (pieces.size() >= 5) {
        pieces.erase(pieces.begin());
    }
    // Picking the last colour again does not repeat it. Only the last one is compared, so a
    // sequence such as A, B, A is still possible.
    if (pieces.empty() || !equal_ignoring_ascii_case(pieces.back(), color)) {
        pieces.push_back(color);
    }
    editor.texts[1] = u16(join(pieces, ", "));
}

void editor_temperature_preset(RecipeEditor& editor, std::uint32_t kelvin) {
    editor.recipe.white = true;
    // Goes into the text, not recipe.temperature, because editor_to_recipe reads the text.
    editor.texts[2] = u16_number(kelvin);
}

void editor_from_lamp(RecipeEditor& editor, const lighting::LampState& lamp) {
    if (const auto brightness = lamp_value_u32(lamp, "brightness")) {
        // A reported 0 becomes 1, so the field is always filled with a value from 1 to 100.
        editor.texts[3] = u16_number(std::clamp<std::uint32_t>(*brightness, 1, 100));
    }
    // A lamp that reports no mode counts as being in colour mode, since an empty value differs
    // from 2.
    const bool color_mode = writable_property(lamp, "color") != nullptr &&
                            lamp_value_u32(lamp, "current-color-mode") != std::uint32_t{2};
    // Effects from 2 up cannot be white, so they take the lamp's colour even while it is in white
    // mode.
    if (color_mode || editor.recipe.effect >= 2) {
        if (const auto color = lamp_value_u32(lamp, "color")) {
            add_editor_color(editor, *color);
        }
        return;
    }
    editor.recipe.white = true;
    if (const auto kelvin = lamp_value_u32(lamp, "color-temperature")) {
        editor.texts[2] = u16_number(*kelvin);
    }
}

Result<lighting::Recipe> editor_to_recipe(const RecipeEditor& editor) {
    std::array<std::string, kEditorFieldCount> texts;
    for (std::size_t i = 0; i < kEditorFieldCount; ++i) {
        texts[i] = utf16_to_utf8_lossy(editor.texts[i]);
    }
    // Starts from the editor's recipe, so effect, white and any value whose field is skipped below
    // keep what they had.
    lighting::Recipe recipe = editor.recipe;
    recipe.name = texts[0];
    bool parsed = true;
    // Only the fields this recipe uses are parsed, so leftover text in another field cannot block
    // saving. White needs the temperature, colour needs the list; effect 3 also needs a period,
    // effect 1 a period and a minimum brightness, and effect 0 neither.
    if (recipe.white) {
        const auto kelvin = parse_u32(texts[2]);
        parsed = parsed && kelvin.has_value();
        recipe.temperature = kelvin.value_or(recipe.temperature);
    } else {
        recipe.colors = split_colors(texts[1]);
    }
    const auto brightness = parse_u32(texts[3]);
    parsed = parsed && brightness.has_value();
    recipe.brightness = brightness.value_or(recipe.brightness);
    if (recipe.effect != 0) {
        const auto period = parse_f64(texts[4]);
        parsed = parsed && period.has_value();
        recipe.period_seconds = period.value_or(recipe.period_seconds);
        if (recipe.effect == 1) {
            const auto minimum = parse_u32(texts[5]);
            parsed = parsed && minimum.has_value();
            recipe.minimum_brightness = minimum.value_or(recipe.minimum_brightness);
        }
    }
    // One message covers all number fields. The fallback values filled in above never get out,
    // because the recipe is dropped here.
    if (!parsed) {
        return lighting::text_error(kEditorNumbersText);
    }
    // Parsing only proves that the fields are numbers; normalize_recipe has the last word, and its
    // error reaches the user through the status.
    return lighting::normalize_recipe(recipe);
}

// Counts the recipes the grid shows, which is what its scroll limits need. Without a loaded list
// or a lamp it is 0, and the grid then cannot scroll.
std::size_t supported_recipe_count(const LightingPage& page) {
    if (!page.recipes || !page.lamp) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(
        page.recipes->recipes.begin(), page.recipes->recipes.end(),
        [&](const lighting::Recipe& r) { return lighting::lamp_supports_recipe(r, *page.lamp); }));
}

}  // namespace vellora::quick_controls
