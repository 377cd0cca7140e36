#pragma once
// The lighting page's own state and the lamp queries that the page, the panel painter and the
// settings window share. Nothing here touches the panel record, a window or the network: the
// panel-level operations live in lighting_page.hpp.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "graphics/pixel_image.hpp"
#include "lighting/auth/login.hpp"
#include "lighting/client.hpp"
#include "lighting/controls/lamp_controller.hpp"
#include "lighting/discovery/lamp_listing.hpp"
#include "lighting/lamp_jobs.hpp"
#include "lighting/recipes/recipe_store.hpp"
#include "lighting/records.hpp"

namespace vellora::quick_controls {

inline constexpr std::string_view kEditorNumbersText = "请检查亮度、色温和周期。";
inline constexpr std::string_view kNoPowerValueText = "灯具没有返回当前开关状态。";
inline constexpr std::string_view kLampOfflineText = "灯具暂时离线";
inline constexpr std::string_view kSyncingText = "正在同步…";
inline constexpr std::string_view kAdjustingText = "正在调节…";
inline constexpr std::string_view kSeatSensingBusyText = "正在更新入座感应…";
inline constexpr std::string_view kApplyingRecipeText = "正在应用灯效…";

// The value just set or being dragged, laid over the lamp's values until the next read.
struct PendingValue {
    static constexpr std::uint8_t kColor = 0;  // from the colour field or a swatch
    static constexpr std::uint8_t kHue = 1;    // from the hue bar
    static constexpr std::uint8_t kTemperature = 2;
    static constexpr std::uint8_t kBrightness = 3;
    static constexpr std::uint8_t kNone = 255;

    bool hue_remembered = false;
    float hue = 0;  // degrees, the hue last picked on the hue bar
    std::uint8_t kind = kNone;
    std::uint32_t value = 0;
};

// The property a pending value stands for; none for kNone and unknown kinds.
std::optional<std::string_view> pending_property_name(std::uint8_t kind) noexcept;

inline constexpr std::size_t kEditorFieldCount = 6;
enum class EditorField : std::uint8_t {
    Name = 0,
    Colors = 1,
    Temperature = 2,
    Brightness = 3,
    Period = 4,
    MinimumBrightness = 5,
};

struct RecipeEditor {
    std::optional<std::size_t> target;  // none: a new recipe
    std::optional<std::size_t> focus;   // the field typed characters go to
    lighting::Recipe recipe;
    std::array<std::u16string, kEditorFieldCount> texts;
};

using LampControllerRef = std::shared_ptr<lighting::LampController>;

struct ControllerEntry {
    LampControllerRef controller;
    std::uint64_t counter = 0;  // as last returned by refresh_lamp_controller
};

struct QrImage {
    std::vector<std::uint8_t> bytes;
    graphics::ImageRef bitmap;  // the decoded image, as the panel's canvas draws it
};

enum class LightingTab : std::uint8_t { Color = 0, White = 1, Scenes = 2, Mine = 3 };

struct LightingPage {
    std::optional<RecipeEditor> editor;
    std::vector<ControllerEntry> controllers;  // one per device, in device order
    std::uint64_t list_scroll = 0;             // rows of lamp cards scrolled away
    std::optional<QrImage> qr_image;
    std::optional<lighting::LampState> lamp;
    std::optional<Instant> last_read;
    std::optional<lighting::QrLoginHandle> login;
    std::vector<lighting::Device> devices;
    std::optional<lighting::RecipeList> recipes;  // loaded when the 我的 tab first opens
    PendingValue pending;
    std::shared_ptr<lighting::SharedLightingClient> client;
    std::uint64_t recipe_scroll = 0;  // shared by the 场景 and 我的 tabs
    bool detail = false;
    bool values_read = false;
    std::uint8_t tab = 0;
    bool hex_active = false;  // the HEX colour field takes typed characters
};

// What the page shows, in order of precedence.
enum class LightingView : std::uint8_t { QrLogin, LampList, NoLamp, Lamp, RecipeEditor };
LightingView lighting_view(const LightingPage& page) noexcept;

// --- Lamp queries ---
inline constexpr std::uint8_t kPowerOff = 0;
inline constexpr std::uint8_t kPowerOn = 1;
inline constexpr std::uint8_t kPowerUnknown = 2;

std::uint8_t lamp_power(const lighting::LampState& lamp) noexcept;
std::uint8_t lamp_seat_sensing(const lighting::LampState& lamp) noexcept;
std::optional<std::uint32_t> lamp_value_u32(const lighting::LampState& lamp,
                                            std::string_view name) noexcept;
const lighting::Property* writable_property(const lighting::LampState& lamp,
                                            std::string_view name) noexcept;
std::string lamp_connection_label(const lighting::LampState& lamp);
bool tab_available(std::uint8_t tab, const lighting::PropertyMap& properties) noexcept;
std::string recipe_subtitle(const lighting::Recipe& recipe);

// The core of the power job: sets `wanted`, or without one the opposite of what the lamp reads.
lighting::LampResult toggle_lamp_power(lighting::LightingClient& client,
                                       const lighting::LampState& lamp, std::optional<bool> wanted);

// --- The page ---

// Takes a read's result (a lamp or an error text); the status text to show, if any.
std::optional<std::string> take_lamp_read(LightingPage& page, const lighting::LampResult& result,
                                          Instant now);

// Where a listed lamp's shared controller comes from (the process-wide registry in the dock).
using ControllerSource =
    std::function<LampControllerRef(const lighting::Device&, const lighting::LampState*)>;
std::optional<std::string> take_lamp_list(LightingPage& page,
                                          const Result<lighting::LampListing>& result, Instant now,
                                          const ControllerSource& controllers);

bool lamp_read_due(const LightingPage& page, Instant now) noexcept;
bool lamp_read_older_than(const LightingPage& page, std::uint64_t seconds, Instant now) noexcept;

struct LampJobArgument {
    std::shared_ptr<lighting::SharedLightingClient> client;
    lighting::LampState lamp;
};
std::optional<LampJobArgument> lamp_job_argument(const LightingPage& page);

void cancel_qr_login(LightingPage& page);

struct LightingSummary {
    std::string text;
    std::uint8_t power = kPowerUnknown;
    friend bool operator==(const LightingSummary&, const LightingSummary&) = default;
};
LightingSummary lighting_summary(const LightingPage& page);

std::optional<std::uint32_t> lamp_value_or_pending(const LightingPage& page,
                                                   std::string_view name) noexcept;

// --- The recipe editor ---
RecipeEditor open_recipe_editor(const lighting::RecipeList& recipes, bool edit, std::size_t index,
                                const lighting::LampState& lamp);
void editor_type_char(RecipeEditor& editor, char16_t unit);
void add_editor_color(RecipeEditor& editor, std::uint32_t rgb);
void editor_temperature_preset(RecipeEditor& editor, std::uint32_t kelvin);
void editor_from_lamp(RecipeEditor& editor, const lighting::LampState& lamp);
Result<lighting::Recipe> editor_to_recipe(const RecipeEditor& editor);

// How many recipes of the list the lamp can show.
std::size_t supported_recipe_count(const LightingPage& page);

}  // namespace vellora::quick_controls
