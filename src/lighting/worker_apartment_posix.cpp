#include "lighting/lamp_jobs.hpp"

namespace vellora::lighting {

// Without the Windows Runtime there is nothing to set up.
WorkerApartment::WorkerApartment() noexcept : ok_(true) {}
WorkerApartment::~WorkerApartment() = default;

}  // namespace vellora::lighting
