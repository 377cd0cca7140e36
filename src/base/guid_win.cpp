#include <windows.h>
#include <objbase.h>

#include <cstring>

#include "base/guid.hpp"

namespace vellora {

Result<Guid> new_guid() {
    GUID g{};
    const HRESULT hr = CoCreateGuid(&g);
    if (FAILED(hr)) {
        return Error(hr);
    }
    Guid out;
    out.data1 = g.Data1;
    out.data2 = g.Data2;
    out.data3 = g.Data3;
    std::memcpy(out.data4.data(), g.Data4, 8);
    return out;
}

}  // namespace vellora
