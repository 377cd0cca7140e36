#pragma once
// The prototype dock harness: a fixed-size dock of the desktop's app windows with previews on
// hover, following the music player's title and audio, that ends with a pretty-printed JSON
// summary of what it drew and what the process used.

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.hpp"

namespace vellora::prototype_harness {

struct HarnessOptions {
    std::optional<std::uint64_t> seconds;        // a timed run: ends after this long
    std::optional<std::int64_t> preview_window;  // a window whose preview opens at start
};

// Runs on the calling thread, which owns every window of the run, until the dock window is
// closed, its close glyph is clicked or the time is up. The result is the summary text.
Result<std::string> run_prototype_harness(const HarnessOptions& options);

}  // namespace vellora::prototype_harness
