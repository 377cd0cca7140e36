/*
 * Lists, joins and leaves Wi-Fi networks through a WLAN session, and runs a live check that
 * switches networks and puts the original back. Listing and connecting each open their own session
 * from the backend. Scans, connections and disconnections are asynchronous, so they share one
 * helper that registers a wait, starts the operation and blocks until a notice or the time limit.
 * The rules for entries, ordering, profiles and notices come from the Wi-Fi rules module. The live
 * check works through the operations interface and confirms its steps by reading the list again.
 */
#include "quick_devices/wifi_client.hpp"

#include <algorithm>
#include <utility>

namespace vellora::quick_devices {
namespace {

// Registers a wait, starts the operation and waits for its outcome. The registration is gone
// before the channel is dropped; a failed registration or start settles nothing and is false.
template <typename Start>
bool run_wait(WlanSession& session, WlanWaitMode mode, std::optional<std::string> expected,
              const Guid& interface_guid, std::chrono::milliseconds limit, Start start) {
    // Room for one value is enough, since the first outcome settles the wait.
    auto [sender, receiver] = make_channel<bool>(1);
    auto wait = std::make_shared<WlanWait>();
    wait->mode = mode;
    wait->expected_profile = std::move(expected);
    wait->interface_guid = interface_guid;
    wait->outcome = std::move(sender);
    // Registering before the start matters: a notice that arrives while the operation is still
    // being started would otherwise find no wait.
    if (!session.register_wait(wait)) {
        return false;
    }
    bool outcome = false;
    if (start()) {
        bool value = false;
        // True requires both a value received in time and that value being true; a timeout, a
        // closed channel and a reported failure look the same to the caller.
        outcome = receiver.recv_for(value, limit) == RecvStatus::Value && value;
    }
    session.unregister_wait();
    receiver.reset();
    return outcome;
}

}  // namespace

// Blocks while scanning, one interface after another. Failing to open a session or read the
// interfaces gives an empty list, which callers cannot tell from no networks in range.
std::vector<WifiNetwork> list_wifi_networks(WlanBackend& backend, bool scan,
                                            const WifiWaitLimits& limits) {
    std::vector<WifiNetwork> networks;
    const std::unique_ptr<WlanSession> session = backend.open();
    if (!session) {
        return networks;
    }
    std::optional<std::vector<Guid>> interfaces = session->interfaces();
    if (!interfaces) {
        return networks;
    }
    // With scanning on, each interface can take up to the full scan limit, so this cap also bounds
    // the total time spent waiting.
    if (interfaces->size() > kMaxWlanInterfaces) {
        interfaces->resize(kMaxWlanInterfaces);
    }
    for (const Guid& guid : *interfaces) {
        if (scan) {
            // A failed or timed-out scan still leaves the system's last list worth reading.
            (void)run_wait(*session, WlanWaitMode::Scan, std::nullopt, guid, limits.scan,
                           [&] { return session->scan(guid); });
        }
        const std::optional<std::vector<WlanEntryFacts>> entries =
            session->available_networks(guid);
        // An interface whose entries cannot be read is skipped, and the others are still listed.
        if (!entries) {
            continue;
        }
        // The cap applies to raw entries, before unsuitable ones are filtered out.
        const std::size_t used = std::min(entries->size(), kMaxWlanEntries);
        for (std::size_t i = 0; i < used; ++i) {
            if (std::optional<WifiNetwork> n = wifi_network_from_entry((*entries)[i], guid)) {
                networks.push_back(std::move(*n));
            }
        }
    }
    // Runs once over the networks of all interfaces together, which lets copies seen by different
    // adapters merge.
    arrange_wifi_networks(networks);
    return networks;
}

// Reads the current list without a scan. Connected networks are sorted first, strongest first, so
// with two adapters connected the stronger one's name is returned.
std::optional<std::string> connected_wifi_name(WlanBackend& backend) {
    const std::vector<WifiNetwork> networks = list_wifi_networks(backend, false);
    for (const WifiNetwork& n : networks) {
        if (n.connected) {
            return n.name;
        }
    }
    return std::nullopt;
}

// Acts as a toggle driven by the caller's snapshot: a network marked connected is disconnected,
// any other is joined. The key matters only when there is no saved profile.
bool connect_wifi_network(WlanBackend& backend, const WifiNetwork& network, const SecretBuffer& key,
                          const WifiWaitLimits& limits) {
    const std::unique_ptr<WlanSession> session = backend.open();
    if (!session) {
        return false;
    }
    const Guid& guid = network.interface_guid;
    if (network.connected) {
        // No expected profile means waiting for a disconnection on this interface.
        return run_wait(*session, WlanWaitMode::Connection, std::nullopt, guid, limits.disconnect,
                        [&] { return session->disconnect(guid); });
    }
    if (!network.connectable) {
        return false;
    }
    WlanConnectRequest request;
    std::string expected;
    if (!network.profile_name.empty()) {
        request.mode = WlanConnectionMode::SavedProfile;
        request.profile = utf16z_secret(network.profile_name);
        // Must be the name the completion notice will report, because a notice with another name
        // does not settle the wait.
        expected = network.profile_name;
    } else {
        std::optional<TemporaryProfile> profile = build_temporary_profile(network, key);
        if (!profile) {
            return false;
        }
        request.mode = WlanConnectionMode::TemporaryProfile;
        request.profile = utf16z_secret(profile->xml.view());
        expected = std::move(profile->name);
        // The document's UTF-8 form is wiped as the profile goes out of scope here.
    }
    // The lambda may hold the request by reference because run_wait calls it before returning.
    return run_wait(*session, WlanWaitMode::Connection, std::move(expected), guid, limits.connect,
                    [&] { return session->connect(guid, request); });
}

// Interrupts the user's connection while it runs. It joins another saved network on the same
// interface if there is one; otherwise it disconnects the original and joins it again.
json::Value verify_saved_wifi(WifiOperations& wifi) {
    const SecretBuffer no_key;
    std::vector<WifiNetwork> networks = wifi.list(true);
    // The original needs a saved profile because it must be rejoined later without a key.
    const auto original_it = std::find_if(networks.begin(), networks.end(), [](const auto& n) {
        return n.connected && !n.profile_name.empty();
    });
    if (original_it == networks.end()) {
        return json::Value::object({{"passed", json::Value::boolean(false)},
                                    {"reason", json::Value::string(kNoSavedWifiReason)}});
    }
    // A copy, so its connected flag can be cleared later without altering the list.
    WifiNetwork original = *original_it;
    // Staying on the same interface makes joining the alternative replace the original connection,
    // which is what the check is meant to exercise.
    const auto alternative_it = std::find_if(networks.begin(), networks.end(), [&](const auto& n) {
        return n.interface_guid == original.interface_guid && !n.connected &&
               !n.profile_name.empty() && n.connectable;
    });

    bool switched_network = false;
    bool original_disconnected = false;
    bool connected_through_dock = false;
    if (alternative_it != networks.end()) {
        const WifiNetwork alternative = *alternative_it;
        switched_network = true;
        original.connected = false;
        if (wifi.connect(alternative, no_key)) {
            // The call's success is not enough: a fresh list must also show the network connected.
            connected_through_dock = network_connected_in(wifi.list(false), alternative);
        }
    } else if (wifi.connect(original, no_key)) {
        // The original was still marked connected, so the call above asked for a disconnection.
        // The flag is cleared before the next call, which then asks to join.
        original_disconnected = !network_connected_in(wifi.list(false), original);
        original.connected = false;
        if (original_disconnected && wifi.connect(original, no_key)) {
            connected_through_dock = network_connected_in(wifi.list(false), original);
        }
    }
    // From here on a connect call for the original network joins it, whatever happened above.
    original.connected = false;

    // The user's connection is given back on every way out, with at most two attempts.
    bool original_restored = network_connected_in(wifi.list(false), original);
    // Runs zero times if the original is already back. Each attempt is judged by the list, not by
    // what connect returned.
    for (int attempt = 0; attempt < 2 && !original_restored; ++attempt) {
        (void)wifi.connect(original, no_key);
        original_restored = network_connected_in(wifi.list(false), original);
    }

    return json::Value::object(
        {{"connected_through_dock", json::Value::boolean(connected_through_dock)},
         {"original_disconnected", json::Value::boolean(original_disconnected)},
         {"original_restored", json::Value::boolean(original_restored)},
         {"passed", json::Value::boolean(connected_through_dock && original_restored)},
         {"switched_network", json::Value::boolean(switched_network)}});
}

}  // namespace vellora::quick_devices
