/*
 * Turns raw WLAN entries into networks, arranges them for display, writes a temporary profile for
 * a network without a saved one, and decides which notifications end a wait. An entry is filtered
 * and converted first; the resulting list is then sorted, de-duplicated and sorted again. The
 * security mapping is shared: it decides both whether an unsaved network can be acted on and what
 * its profile says. The profile's plain name is kept beside the document because a completion
 * notice is later matched against it. Only the wait table holds state across calls, guarded by its
 * mutex.
 */
#include "quick_devices/wifi.hpp"

#include <algorithm>
#include <cstring>

#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::quick_devices {
namespace {

// Both the cut applied to a profile name and the number of units copied out of connection data, so
// the two must stay equal.
constexpr std::size_t kProfileNameUnits = 256;
constexpr std::uint32_t kBssInfrastructure = 1;
constexpr std::uint32_t kEntryConnected = 0x1;

// Without a zero unit, find returns npos and substr keeps the whole field, so a name filling all
// 256 units needs no terminator.
std::string profile_name_text(std::u16string_view units) {
    units = units.substr(0, std::min(units.size(), kProfileNameUnits));
    const std::size_t end = units.find(u'\0');
    return utf16_to_utf8_lossy(units.substr(0, end));
}

// Covers the C0 range, DEL and the C1 range. It takes a code point, not a byte, since C1
// characters occupy two bytes in UTF-8.
bool is_control(char32_t cp) {
    return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
}

bool is_hex_digit(std::uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}

// Exactly 64 hexadecimal digits. A pass phrase stops at 63 characters, so no key can satisfy both
// tests.
bool is_network_key(std::string_view key) {
    return key.size() == 64 && std::all_of(key.begin(), key.end(), [](char c) {
               return is_hex_digit(static_cast<std::uint8_t>(c));
           });
}

// Between 8 and 63 printable ASCII characters. The cast makes bytes from 0x80 up compare as large
// values, so non-ASCII text is refused; an empty key fails on length.
bool is_pass_phrase(std::string_view key) {
    return key.size() >= 8 && key.size() <= 63 && std::all_of(key.begin(), key.end(), [](char c) {
               const auto b = static_cast<std::uint8_t>(c);
               return b >= 0x20 && b <= 0x7E;
           });
}

void append(SecretBuffer& out, std::string_view text) {
    out.append(text);
}

}  // namespace

// The length check comes before anything is copied, so an accepted network has an SSID of 1 to 32
// bytes.
std::optional<WifiNetwork> wifi_network_from_entry(const WlanEntryFacts& entry,
                                                   const Guid& interface_guid) {
    if (entry.bss_type != kBssInfrastructure || entry.ssid_length < 1 || entry.ssid_length > 32) {
        return std::nullopt;
    }
    WifiNetwork n;
    n.ssid.length = entry.ssid_length;
    n.ssid.bytes = entry.ssid;
    // The text form passes through lossy conversions and may differ from the SSID bytes.
    // Comparisons and the profile's hex element therefore use the raw bytes, not this name.
    n.name = utf16_to_utf8_lossy(utf8_to_utf16_lossy(n.ssid.view()));
    n.profile_name = profile_name_text(entry.profile_name);
    n.interface_guid = interface_guid;
    n.signal_quality = entry.signal_quality;
    n.auth_algorithm = entry.auth_algorithm;
    n.cipher_algorithm = entry.cipher_algorithm;
    n.security_enabled = entry.security_enabled;
    n.connected = (entry.flags & kEntryConnected) != 0;
    n.connectable = entry.connectable;
    return n;
}

// Works in three passes: rank so the preferred copy of each network comes first, keep the first of
// each, then order the survivors for display. The first ranking must precede the de-duplication,
// or a weaker or unsaved copy could survive.
void arrange_wifi_networks(std::vector<WifiNetwork>& networks) {
    std::stable_sort(networks.begin(), networks.end(),
                     [](const WifiNetwork& a, const WifiNetwork& b) {
                         if (a.connected != b.connected) {
                             return a.connected;
                         }
                         // A saved profile outweighs signal: a saved copy at quality 40 is kept
                         // over an unsaved one at 90.
                         if (a.profile_name.empty() != b.profile_name.empty()) {
                             return !a.profile_name.empty();
                         }
                         if (a.connectable != b.connectable) {
                             return a.connectable;
                         }
                         return a.signal_quality > b.signal_quality;
                     });

    std::vector<WifiNetwork> unique;
    unique.reserve(networks.size());
    for (WifiNetwork& n : networks) {
        // The interface and the cipher are not compared, so the same network seen by two adapters
        // becomes one row, carrying the interface of the copy that ranked first.
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const WifiNetwork& u) {
            return u.ssid == n.ssid && u.auth_algorithm == n.auth_algorithm &&
                   u.security_enabled == n.security_enabled;
        });
        if (!seen) {
            unique.push_back(std::move(n));
        }
    }

    // Holds the lowercase name next to its network, so it is computed once per network and not in
    // every comparison of the sort.
    struct Keyed {
        std::string lower;
        WifiNetwork network;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(unique.size());
    for (WifiNetwork& n : unique) {
        // The name has to be read before the network is moved into the pair.
        std::string lower = unicode_lower(n.name);
        keyed.push_back({std::move(lower), std::move(n)});
    }
    // Saved and connectable no longer count here: they only chose between copies. Networks equal
    // in all three keys keep their order from the first ranking.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.network.connected != b.network.connected) {
            return a.network.connected;
        }
        if (a.network.signal_quality != b.network.signal_quality) {
            return a.network.signal_quality > b.network.signal_quality;
        }
        return a.lower < b.lower;
    });
    networks.clear();
    for (Keyed& k : keyed) {
        networks.push_back(std::move(k.network));
    }
}

// Yields a value only for combinations a temporary profile can express. Open requires no cipher at
// all; a secured network needs TKIP or CCMP together with one of the three listed authentication
// codes. Everything else gives nothing, which also stops build_temporary_profile.
std::optional<WifiSecurity> wifi_security_for(const WifiNetwork& n) {
    const std::uint32_t auth = n.auth_algorithm;
    const std::uint32_t cipher = n.cipher_algorithm;
    if (!n.security_enabled) {
        if (auth == kAuthOpen && cipher == kCipherNone) {
            return WifiSecurity{"open", "none"};
        }
        return std::nullopt;
    }
    const char* encryption = cipher == kCipherTkip   ? "TKIP"
                             : cipher == kCipherCcmp ? "AES"
                                                     : nullptr;
    if (encryption == nullptr) {
        return std::nullopt;
    }
    switch (auth) {
        case kAuthWpaPsk:
            return WifiSecurity{"WPAPSK", encryption};
        case kAuthRsnaPsk:
            return WifiSecurity{"WPA2PSK", encryption};
        case kAuthWpa3Sae:
            // SAE is described with CCMP only; SAE with TKIP gives nothing, although the other two
            // authentications accept either cipher.
            if (cipher == kCipherCcmp) {
                return WifiSecurity{"WPA3SAE", encryption};
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// A connected row qualifies at once because its action is to disconnect. Otherwise the system must
// call it connectable, and it needs a saved profile or security that a temporary one can describe.
bool wifi_network_connectable(const WifiNetwork& network) {
    if (network.connected) {
        return true;
    }
    if (!network.connectable) {
        return false;
    }
    return !network.profile_name.empty() || wifi_security_for(network).has_value();
}

// The profile name must match exactly, so a network captured without a profile is not found once
// the list shows it with one.
bool network_connected_in(const std::vector<WifiNetwork>& networks, const WifiNetwork& network) {
    return std::any_of(networks.begin(), networks.end(), [&](const WifiNetwork& n) {
        return n.connected && n.interface_guid == network.interface_guid &&
               n.profile_name == network.profile_name && n.ssid == network.ssid;
    });
}

std::string ssid_hex(const WifiSsid& ssid) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : ssid.view()) {
        // Where char is signed, a byte such as 0xC3 would be negative and index outside the
        // digits; as unsigned it gives "C3".
        const auto b = static_cast<std::uint8_t>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

// Falls back to hexadecimal when the name contains a control character or is nothing but white
// space. An SSID of two spaces, for example, is named "2020".
std::string temporary_profile_name(const WifiNetwork& network) {
    const std::string_view name = network.name;
    bool has_control = false;
    for (std::size_t i = 0; i < name.size();) {
        // The call advances i; the loop header has no step of its own.
        if (is_control(next_code_point(name, i))) {
            has_control = true;
            break;
        }
    }
    if (has_control || trim_unicode_white_space(name).empty()) {
        return ssid_hex(network.ssid);
    }
    return network.name;
}

// Copies unescaped stretches in one piece: copied marks where the pending stretch begins. For a<b
// it appends "a", then "&lt;", then the remaining "b" after the loop.
void append_xml_escaped(SecretBuffer& out, std::string_view text) {
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&apos;";
                break;
            default:
                // Continues the for loop, leaving the character in the pending stretch.
                continue;
        }
        out.append(text.substr(copied, i - copied));
        out.append(std::string_view(entity));
        copied = i + 1;
    }
    out.append(text.substr(copied));
}

// The key is examined only for a secured network; an open one ignores it and gets no shared key
// section.
std::optional<TemporaryProfile> build_temporary_profile(const WifiNetwork& network,
                                                        const SecretBuffer& key) {
    const std::optional<WifiSecurity> security = wifi_security_for(network);
    if (!security) {
        return std::nullopt;
    }
    const char* key_type = nullptr;
    if (network.security_enabled) {
        // With SAE, 64 hexadecimal digits are not taken as a network key, and they are too long
        // for a pass phrase, so such a key yields no profile.
        if (is_network_key(key.view()) && network.auth_algorithm != kAuthWpa3Sae) {
            key_type = "networkKey";
        } else if (is_pass_phrase(key.view())) {
            key_type = "passPhrase";
        } else {
            return std::nullopt;
        }
    }

    TemporaryProfile profile;
    profile.name = temporary_profile_name(network);
    SecretBuffer& xml = profile.xml;
    // Six is the length of "&quot;" and "&apos;", the longest form one byte of the name or key can
    // grow to.
    xml.reserve(512 + 6 * (profile.name.size() + key.size()));
    append(xml,
           "<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"><name>");
    append_xml_escaped(xml, profile.name);
    append(xml, "</name><SSIDConfig><SSID><hex>");
    // The hex form carries the exact SSID bytes, so the profile identifies the network even if its
    // displayed name lost some of them.
    append(xml, ssid_hex(network.ssid));
    append(xml,
           "</hex></SSID></SSIDConfig><connectionType>ESS</connectionType><connectionMode>manual"
           "</connectionMode><MSM><security><authEncryption><authentication>");
    append(xml, security->authentication);
    append(xml, "</authentication><encryption>");
    append(xml, security->encryption);
    append(xml, "</encryption><useOneX>false</useOneX></authEncryption>");
    if (key_type != nullptr) {
        append(xml, "<sharedKey><keyType>");
        append(xml, key_type);
        append(xml, "</keyType><protected>false</protected><keyMaterial>");
        // The escaped key is written straight into the wiped document, never into a copy.
        append_xml_escaped(xml, key.view());
        append(xml, "</keyMaterial></sharedKey>");
    }
    append(xml, "</security></MSM></WLANProfile>");
    return profile;
}

SecretBuffer utf16z_secret(std::string_view utf8) {
    SecretBuffer out;
    // One UTF-8 byte never produces more than one UTF-16 unit (four bytes make two), so this
    // reservation, with one unit for the terminator, holds the whole result.
    out.reserve((utf8.size() + 1) * sizeof(char16_t));
    const auto put = [&](char16_t unit) { out.append(&unit, sizeof unit); };
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        std::size_t len = 0;
        if (!decode_utf8_at(utf8, i, cp, len)) {
            cp = 0xFFFD;
            // Moving on by one byte after a failed decode guarantees progress and retries at the
            // next byte.
            len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits a code point above the BMP into a surrogate pair: U+1F600 leaves 0xF600,
            // whose upper bits give 0xD83D and lower ten bits 0xDE00.
            put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    put(u'\0');
    return out;
}

// Nothing means keep waiting, while false means the operation failed. Notices from another source
// or interface are ignored before the mode is looked at.
std::optional<bool> wlan_notice_outcome(const WlanWait& wait, const WlanNotice& notice) {
    if (notice.source != kWlanSourceAcm || !(notice.interface_guid == wait.interface_guid)) {
        return std::nullopt;
    }
    if (wait.mode == WlanWaitMode::Scan) {
        if (notice.code == kAcmScanComplete) {
            return true;
        }
        if (notice.code == kAcmScanFail) {
            return false;
        }
        return std::nullopt;
    }
    // Without an expected profile, only a disconnection settles the wait, and only as true; a
    // disconnection that never happens has to end by the waiter's time limit.
    if (!wait.expected_profile) {
        return notice.code == kAcmDisconnected ? std::optional(true) : std::nullopt;
    }
    // This size check covers both copies below: the name ends at byte 516 and the reason code at
    // 564, within the 568 required.
    if (notice.code != kAcmConnectionComplete || notice.data.size() < kConnectionDataMinSize) {
        return std::nullopt;
    }
    std::u16string units(kProfileNameUnits, u'\0');
    // Skips the 32-bit mode in front of the name. Copying avoids reading the byte span through a
    // char16_t pointer it may not be aligned for.
    std::memcpy(units.data(), notice.data.data() + 4, kProfileNameUnits * sizeof(char16_t));
    // A completion for some other profile on the same interface leaves the wait open.
    if (profile_name_text(units) != *wait.expected_profile) {
        return std::nullopt;
    }
    std::uint32_t reason = 0;
    std::memcpy(&reason, notice.data.data() + kConnectionReasonOffset, sizeof reason);
    // A non-zero reason settles the wait as failed straight away, without using up the time limit.
    return reason == 0;
}

void deliver_wlan_notice(WlanWait& wait, const WlanNotice& notice) {
    if (const std::optional<bool> outcome = wlan_notice_outcome(wait, notice)) {
        (void)wait.outcome.try_send(*outcome);
    }
}

// Tokens count up from 1 and are not handed out again after removal, so a late callback cannot
// reach a newer wait by its old token.
std::uintptr_t WlanWaitTable::add(std::shared_ptr<WlanWait> wait) {
    std::lock_guard lock(mutex_);
    const std::uintptr_t token = next_++;
    waits_.emplace(token, std::move(wait));
    return token;
}

void WlanWaitTable::remove(std::uintptr_t token) {
    // Declared outside the locked block so that, if this is the last reference, the wait is
    // destroyed after the mutex is released. An unknown token is ignored.
    std::shared_ptr<WlanWait> gone;
    {
        std::lock_guard lock(mutex_);
        const auto it = waits_.find(token);
        if (it == waits_.end()) {
            return;
        }
        gone = std::move(it->second);
        waits_.erase(it);
    }
}

void WlanWaitTable::deliver(std::uintptr_t token, const WlanNotice& notice) {
    std::shared_ptr<WlanWait> wait;
    {
        std::lock_guard lock(mutex_);
        const auto it = waits_.find(token);
        if (it == waits_.end()) {
            return;
        }
        // Takes a reference under the lock and delivers after releasing it, so a concurrent remove
        // neither blocks on the delivery nor destroys the wait during it.
        wait = it->second;
    }
    deliver_wlan_notice(*wait, notice);
}

}  // namespace vellora::quick_devices
