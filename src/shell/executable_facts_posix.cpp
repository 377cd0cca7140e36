// The native test bench has no shell to read version information from: every executable is
// without a display name there, so same_executable answers from the path rules alone.

#include <cstdlib>

#include "shell/exe_display_cache.hpp"
#include "shell/executable_identity.hpp"

namespace vellora::shell {
namespace {

class PosixExecutableFacts final : public ExecutableFacts {
  public:
    std::optional<std::string> environment(const char* name) const override {
        const char* v = std::getenv(name);
        if (!v) {
            return std::nullopt;
        }
        return std::string(v);
    }
    std::optional<ExeDisplayName> display_name(const std::string& path) override {
        return exe_display_name(path);
    }
};

}  // namespace

std::optional<ExeDisplayName> exe_display_name(const std::string& path) {
    auto& cache = exe_display_name_cache();
    if (auto cached = cache.lookup(path)) {
        return *cached;
    }
    cache.insert(path, std::nullopt);
    return std::nullopt;
}

ExecutableFacts& system_executable_facts() {
    static PosixExecutableFacts facts;
    return facts;
}

}  // namespace vellora::shell
