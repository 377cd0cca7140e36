#include <windows.h>
// windows.h first: the runtime header builds on its types.
#include <roapi.h>

#include "lighting/lamp_jobs.hpp"

namespace vellora::lighting {

WorkerApartment::WorkerApartment() noexcept : ok_(SUCCEEDED(RoInitialize(RO_INIT_MULTITHREADED))) {}

WorkerApartment::~WorkerApartment() {
    if (ok_) {
        RoUninitialize();
    }
}

}  // namespace vellora::lighting
