#pragma once
// The extended process memory counters (psapi.h, Windows 10 21H2 and later), which mingw-w64
// v10 does not declare. Older systems fill less of the record or refuse its size.

#include <windows.h>

#include <cstddef>

namespace vellora::platform {

struct PROCESS_MEMORY_COUNTERS_EX2 {
    DWORD cb;
    DWORD PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
    SIZE_T PrivateUsage;
    SIZE_T PrivateWorkingSetSize;
    ULONG64 SharedCommitUsage;
};
static_assert(sizeof(PROCESS_MEMORY_COUNTERS_EX2) == 96);
static_assert(offsetof(PROCESS_MEMORY_COUNTERS_EX2, PrivateUsage) == 72);
static_assert(offsetof(PROCESS_MEMORY_COUNTERS_EX2, PrivateWorkingSetSize) == 80);

}  // namespace vellora::platform
