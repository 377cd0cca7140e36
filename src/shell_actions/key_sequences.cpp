/*
 * Turns a key list into press and release events: Win+D becomes Win down, D down, D up, Win up,
 * with Windows keys marked extended both times.
 */
#include "shell_actions/key_sequences.hpp"

namespace vellora::shell_actions {

std::vector<KeyEvent> key_events(std::span<const std::uint16_t> sequence) {
    auto extended = [](std::uint16_t vk) { return vk == kVkLeftWin || vk == kVkRightWin; };
    std::vector<KeyEvent> events;
    events.reserve(sequence.size() * 2);
    for (std::uint16_t vk : sequence) {
        events.push_back({vk, false, extended(vk)});
    }
    for (auto it = sequence.rbegin(); it != sequence.rend(); ++it) {
        events.push_back({*it, true, extended(*it)});
    }
    return events;
}

}  // namespace vellora::shell_actions
