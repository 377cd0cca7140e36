#pragma once
// Interface ids of parameterised Windows Runtime interfaces (IAsyncOperation<T>, IVectorView<T>,
// ...). They are not listed anywhere: each one is a name-based (version 5) UUID made from the
// SHA-1 of a fixed namespace id followed by the instantiation's type signature, so the id of any
// instantiation follows from its signature. The signature texts follow the documented grammar:
//   pinterface({generic id};arg;...)  an instantiated generic interface
//   {id}                                 a non-generic interface
//   rc(Class.Name;default-interface)    a runtime class, by its default interface
//   enum(Enum.Name;i4|u4)               an enumeration
//   b1, i4, u4, i8, u8, f4, f8, string   fundamental types

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/guid.hpp"

namespace vellora::platform::winrt {

// The generic interfaces the program instantiates.
inline constexpr Guid kAsyncOperationGeneric{
    0x9fc2b0bb, 0xe446, 0x44e2, {0xaa, 0x61, 0x9c, 0xab, 0x8f, 0x63, 0x6a, 0xf2}};
inline constexpr Guid kAsyncOperationCompletedHandlerGeneric{
    0xfcdcf02c, 0xe5d8, 0x4478, {0x91, 0x5a, 0x4d, 0x90, 0xb7, 0x4b, 0x83, 0xa5}};
inline constexpr Guid kVectorViewGeneric{
    0xbbe1fa4c, 0xb0e3, 0x4583, {0xba, 0xef, 0x1f, 0x1b, 0x2e, 0x48, 0x3e, 0x56}};
inline constexpr Guid kIterableGeneric{
    0xfaa585ea, 0x6214, 0x4217, {0xaf, 0xda, 0x7f, 0x46, 0xde, 0x58, 0x69, 0xb3}};
inline constexpr Guid kReferenceGeneric{
    0x61c17706, 0x2d65, 0x11e0, {0x9a, 0xe8, 0xd4, 0x85, 0x64, 0x01, 0x54, 0x72}};
inline constexpr Guid kTypedEventHandlerGeneric{
    0x9de1c534, 0x6ae1, 0x11e0, {0x84, 0xe1, 0x18, 0xa9, 0x05, 0xbc, 0xc5, 0x3f}};

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case, as signatures spell ids.
std::string guid_signature(const Guid& id);
// "pinterface({generic};arg1;arg2...)".
std::string pinterface_signature(const Guid& generic, std::initializer_list<std::string_view> args);
// "rc(name;default interface signature)".
std::string runtime_class_signature(std::string_view class_name,
                                    std::string_view default_interface_signature);

// The interface id of the instantiation with this signature.
Result<Guid> parameterized_iid(std::string_view signature);

}  // namespace vellora::platform::winrt
