#pragma once
// Reveals of one window shared by overlapping actions: the first action that needs the window
// shown makes the change (and remembers how to undo it), later ones only join, and only the
// last to leave undoes it. The caller serialises every call (one lock around the decision and
// the window change it leads to).

#include <map>
#include <optional>
#include <utility>

namespace vellora::shell {

template <typename Window, typename Undo>
class SharedReveals {
  public:
    // True when a reveal of the window is in progress; the caller's share is counted then.
    bool join(const Window& window) {
        const auto it = reveals_.find(window);
        if (it == reveals_.end()) {
            return false;
        }
        ++it->second.count;
        return true;
    }

    // The caller has revealed the window itself and holds the first share.
    void start(const Window& window, Undo undo) {
        reveals_.insert_or_assign(window, Entry{1, std::move(undo)});
    }

    // Ends one share; the undo when it was the last one, none otherwise (also for a window
    // that is not revealed, so a share can never be ended twice).
    std::optional<Undo> leave(const Window& window) {
        const auto it = reveals_.find(window);
        if (it == reveals_.end() || --it->second.count > 0) {
            return std::nullopt;
        }
        Undo undo = std::move(it->second.undo);
        reveals_.erase(it);
        return undo;
    }

  private:
    struct Entry {
        int count = 0;
        Undo undo;
    };
    std::map<Window, Entry> reveals_;
};

}  // namespace vellora::shell
