#include "shell/shared_reveals.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellora::shell {
namespace {

// One scripted step: join or leave a window's reveal (a failed join is followed by a start, as
// the caller reveals the window itself), and what the book answered.
struct Step {
    enum Op { Join, Leave } op;
    int window;
    bool joined;                        // Join: a reveal was in progress
    std::optional<std::string> undone;  // Leave: the undo handed back
};
Step join(int window, bool joined) {
    return {Step::Join, window, joined, std::nullopt};
}
Step leave(int window, std::optional<std::string> undone = std::nullopt) {
    return {Step::Leave, window, false, std::move(undone)};
}

TEST(SharedReveals, OnlyTheFirstRevealsAndOnlyTheLastUndoes) {
    struct Case {
        const char* label;
        std::vector<Step> steps;
    } cases[] = {
        {"one action", {join(1, false), leave(1, "undo 1")}},
        {"overlapping actions",
         {join(1, false), join(1, true), join(1, true), leave(1, std::nullopt),
          leave(1, std::nullopt), leave(1, "undo 1")}},
        {"a share cannot be ended twice", {join(1, false), leave(1, "undo 1"), leave(1)}},
        {"ending a window never revealed", {leave(3)}},
        {"after the last leaves, the next reveals anew",
         {join(1, false), leave(1, "undo 1"), join(1, false), leave(1, "undo 1")}},
        {"two windows are counted apart",
         {join(1, false), join(2, false), join(2, true), leave(1, "undo 1"), leave(2, std::nullopt),
          leave(2, "undo 2")}},
    };
    for (const auto& c : cases) {
        SharedReveals<int, std::string> book;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.op == Step::Join) {
                const bool joined = book.join(s.window);
                EXPECT_EQ(joined, s.joined) << c.label << ", step " << i;
                if (!joined) {
                    book.start(s.window, "undo " + std::to_string(s.window));
                }
            } else {
                EXPECT_EQ(book.leave(s.window), s.undone) << c.label << ", step " << i;
            }
        }
    }
}

}  // namespace
}  // namespace vellora::shell
