#pragma once
// The fixed texts that lighting operations return as their errors. Callers show them unchanged
// and compare against them, so they travel as the message of an Error.

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace vellora::lighting {

// The signed cloud API.
inline constexpr std::string_view kLoginExpiredText = "米家登录已过期，请重新扫码连接。";
inline constexpr std::string_view kCloudUnreachableText = "无法读取米家灯具，请确认灯具在线。";

// Storage. Without a lighting folder there is no client and nothing to read a lamp with.
inline constexpr std::string_view kNoLightingFolderText = "无法读取灯具配置。";
inline constexpr std::string_view kSaveLoginFailedText = "无法保存米家登录信息。";

// Property calls.
inline constexpr std::string_view kIncompleteReplyText = "灯具未完整接受指令。";
inline constexpr std::string_view kNotAdjustableText = "此灯具不支持这项调节。";
inline constexpr std::string_view kOutOfRangeText = "数值超出灯具支持的范围。";
inline constexpr std::string_view kPresetUnsupportedText = "此灯具不支持该预设。";
inline constexpr std::string_view kNoSeatSensingText = "此灯具不支持入座感应。";
inline constexpr std::string_view kSeatSensingUnreadText = "未读到入座感应设置。";
inline constexpr std::string_view kSeatSensingUnconfirmedText =
    "灯具未确认入座感应设置，请刷新后重试。";
inline constexpr std::string_view kUpdateUnconfirmedText = "灯具没有确认更新，请刷新后重试。";

inline Error text_error(std::string_view text) {
    return Error::message_only(std::string(text));
}

inline bool is_text_error(const Error& e, std::string_view text) {
    return e.message() == text;
}

}  // namespace vellora::lighting
