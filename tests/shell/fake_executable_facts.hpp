/*
 * Stands in for the machine when executable identity is tested: environment and display-name
 * lookups are answered from two maps that a test edits beforehand. A key missing from either map
 * gives nullopt, and each display-name lookup also raises a counter that a test can check.
 */
#pragma once
// Scripted environment variables and executable display names for identity tests.

#include <map>
#include <string>

#include "shell/executable_identity.hpp"

namespace vellora::testing {

class FakeExecutableFacts final : public shell::ExecutableFacts {
  public:
    std::map<std::string, std::string> env{{"SystemRoot", "C:\\Windows"},
                                           {"ProgramFiles", "C:\\Program Files"},
                                           {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
                                           {"LocalAppData", "C:\\Users\\u\\AppData\\Local"},
                                           {"ProgramData", "C:\\ProgramData"}};
    // Keyed by the lower-cased path, as same_executable asks.
    std::map<std::string, shell::ExeDisplayName> names;
    // Rises on misses as well as hits, so it counts questions asked, not names found.
    int display_name_queries = 0;

    std::optional<std::string> environment(const char* name) const override {
        // The match is exact, letter case included, whereas Windows itself ignores case in
        // variable names. Ask with the spelling used in the map.
        const auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::optional<shell::ExeDisplayName> display_name(const std::string& path) override {
        ++display_name_queries;
        const auto it = names.find(path);
        return it == names.end() ? std::nullopt : std::optional<shell::ExeDisplayName>(it->second);
    }
};

}  // namespace vellora::testing
