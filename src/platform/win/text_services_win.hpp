#pragma once
// Flags of the text services' input profiles that mingw-w64's msctf.h leaves out; the
// interfaces and GUIDs themselves come from msctf.h and libuuid.

#include <windows.h>

namespace vellora::platform::text_services {

// TF_INPUTPROCESSORPROFILE::dwFlags
inline constexpr DWORD kProfileFlagActive = 0x00000001;   // TF_IPP_FLAG_ACTIVE
inline constexpr DWORD kProfileFlagEnabled = 0x00000002;  // TF_IPP_FLAG_ENABLED
inline constexpr DWORD kProfileFlagSubstitutedByInputProcessor =
    0x00000004;  // TF_IPP_FLAG_SUBSTITUTEDBYINPUTPROCESSOR

// ITfInputProcessorProfileMgr::ActivateProfile flags
inline constexpr DWORD kActivateForProcess = 0x10000000;  // TF_IPPMF_FORPROCESS
inline constexpr DWORD kActivateForSession = 0x20000000;  // TF_IPPMF_FORSESSION

}  // namespace vellora::platform::text_services
