#pragma once
// Shell property keys the catalogue, icons and jump lists read, some missing from mingw-w64's
// propkey.h; values from the Windows SDK documentation (format id, property id).

#include <windows.h>
#include <propidl.h>
#include <propsys.h>

namespace vellora::platform::shell_keys {

constexpr GUID kAppUserModelFormat = {
    0x9f4c2855, 0x9f79, 0x4b39, {0xa8, 0xd0, 0xe1, 0xd4, 0x2d, 0xe1, 0xd5, 0xf3}};

inline constexpr PROPERTYKEY kAppUserModelId = {kAppUserModelFormat, 5};
inline constexpr PROPERTYKEY kAppUserModelBestShortcut = {kAppUserModelFormat, 10};
inline constexpr PROPERTYKEY kAppUserModelPackageInstallPath = {kAppUserModelFormat, 15};
inline constexpr PROPERTYKEY kAppUserModelPackageFullName = {kAppUserModelFormat, 21};
inline constexpr PROPERTYKEY kTileSmallLogoPath = {
    {0x86d40b4d, 0x9069, 0x443c, {0x81, 0x9a, 0x2a, 0x54, 0x09, 0x0d, 0xcc, 0xec}}, 2};
inline constexpr PROPERTYKEY kLinkTargetParsingPath = {
    {0xb9b4b3fc, 0x2b51, 0x4a42, {0xb5, 0xd8, 0x32, 0x41, 0x46, 0xaf, 0xcf, 0x25}}, 2};
inline constexpr PROPERTYKEY kLinkArguments = {
    {0x436f2667, 0x14e2, 0x4feb, {0xb3, 0x0a, 0x14, 0x6c, 0x53, 0xb5, 0xb6, 0x74}}, 100};
inline constexpr PROPERTYKEY kTitle = {
    {0xf29f85e0, 0x4ff9, 0x1068, {0xab, 0x91, 0x08, 0x00, 0x2b, 0x27, 0xb3, 0xd9}}, 2};

}  // namespace vellora::platform::shell_keys
