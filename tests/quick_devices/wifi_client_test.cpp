/*
 * Runs the Wi-Fi operations and the saved-network check against two fakes instead of a real
 * adapter. FakeWlan stands below the operations: it answers calls, raises notifications while an
 * operation starts and logs the order of requests. FakeWifi stands above them and models only
 * which network is joined, so the check's decisions can be tested alone. The last test joins both
 * layers. The logs matter as much as the results, because a wait has to be registered before its
 * operation starts and removed before the session closes.
 */
#include "quick_devices/wifi_client.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vellora::quick_devices {
namespace {

using namespace std::chrono_literals;

// The two interfaces differ in data1 alone, which is also the key into FakeWlan::entries and the
// number shown in its log.
const Guid kWlan1{1, 0, 0, {}};
const Guid kWlan2{2, 0, 0, {}};

// Waits that never see their notification end after this, so a lost outcome costs little.
const WifiWaitLimits kShortLimits{30ms, 30ms, 30ms};

// Builds a secured, connectable infrastructure network, which tests then spoil one field at a
// time. An empty profile means the network is not saved. The SSID is copied without a length
// check, so it must fit the fixed array in WlanEntryFacts.
WlanEntryFacts entry(std::string_view ssid, std::u16string_view profile = {},
                     std::uint32_t quality = 50) {
    WlanEntryFacts e;
    e.bss_type = 1;
    e.ssid_length = static_cast<std::uint32_t>(ssid.size());
    std::memcpy(e.ssid.data(), ssid.data(), ssid.size());
    e.profile_name = std::u16string(profile);
    e.signal_quality = quality;
    e.auth_algorithm = kAuthRsnaPsk;
    e.cipher_algorithm = kCipherCcmp;
    e.security_enabled = true;
    e.connectable = true;
    return e;
}

// Lays out a notification payload by hand: the profile name as UTF-16 from byte 4 and the reason
// at its own offset. "Home" fills bytes 4 to 11, and the zeros already there terminate it. A name
// must be short enough to leave that terminator in place.
std::vector<std::uint8_t> connection_data(std::u16string_view profile, std::uint32_t reason) {
    std::vector<std::uint8_t> data(kConnectionDataMinSize, 0);
    std::memcpy(data.data() + 4, profile.data(), profile.size() * 2);
    std::memcpy(data.data() + kConnectionReasonOffset, &reason, 4);
    return data;
}

// The system as the operations see it: what each call answers, which notifications each started
// operation raises, and a log of what was asked in which order.
struct FakeWlan final : WlanBackend {
    bool opens = true;
    // Nullopt means the query itself failed; an empty vector means it worked and found no
    // interface.
    std::optional<std::vector<Guid>> interfaces = std::vector<Guid>{kWlan1};
    // Nullopt stands for a failed read. An interface without an entry here behaves the same way,
    // since operator[] creates an empty optional.
    std::map<std::uint32_t, std::optional<std::vector<WlanEntryFacts>>> entries;  // by data1
    bool registers = true;
    bool starts = true;  // scan, connect and disconnect calls succeed
    struct Raised {
        std::uint32_t code;
        std::vector<std::uint8_t> data;
    };
    // The whole list is delivered for every started operation, whatever its kind, so each wait has
    // to pick out its own notification.
    std::vector<Raised> raised;  // delivered, in order, while an operation starts
    std::vector<std::string> log;
    // Stays empty until connect is called, which lets a test prove that a network was refused
    // before the system was asked.
    std::optional<WlanConnectRequest> request;
    // Must be back at 0 after each operation; anything else is a leaked session.
    int sessions_open = 0;

    struct Session final : WlanSession {
        FakeWlan& wlan;
        // Set only between a successful registration and its removal.
        std::shared_ptr<WlanWait> wait;
        explicit Session(FakeWlan& w) : wlan(w) { ++wlan.sessions_open; }
        ~Session() override {
            // A registration that outlived its session could still be notified, so the order is
            // enforced here for every test that opens one.
            EXPECT_FALSE(wait) << "a session closed with its registration in place";
            --wlan.sessions_open;
            wlan.log.push_back("close");
        }
        std::optional<std::vector<Guid>> interfaces() override { return wlan.interfaces; }
        bool register_wait(const std::shared_ptr<WlanWait>& w) override {
            // Logged even when registration fails, so the log shows attempts and not successes.
            wlan.log.push_back("register");
            if (wlan.registers) {
                wait = w;
            }
            return wlan.registers;
        }
        void unregister_wait() override {
            wlan.log.push_back("unregister");
            wait.reset();
        }
        // Notifications arrive before this call returns, the tightest timing a real service could
        // produce. Code that registered its wait only after starting would miss them. The wait is
        // dereferenced here, so an operation that raises something needs a registration first.
        bool start(const std::string& what, const Guid& guid) {
            wlan.log.push_back(what + " " + std::to_string(guid.data1));
            // A refused operation is logged but raises nothing, even if notifications are lined
            // up.
            if (!wlan.starts) {
                return false;
            }
            for (const Raised& r : wlan.raised) {
                deliver_wlan_notice(*wait, {kWlanSourceAcm, r.code, guid, r.data});
            }
            return true;
        }
        bool scan(const Guid& guid) override { return start("scan", guid); }
        bool disconnect(const Guid& guid) override { return start("disconnect", guid); }
        bool connect(const Guid& guid, const WlanConnectRequest& r) override {
            // Recorded before the outcome is known, so refused connects can be inspected too.
            wlan.request = WlanConnectRequest{r.mode, r.profile};
            return start("connect", guid);
        }
        std::optional<std::vector<WlanEntryFacts>> available_networks(const Guid& guid) override {
            wlan.log.push_back("read " + std::to_string(guid.data1));
            return wlan.entries[guid.data1];
        }
    };

    std::unique_ptr<WlanSession> open() override {
        log.push_back("open");
        // A failed open leaves "open" in the log without a matching "close", as no session was
        // made.
        return opens ? std::make_unique<Session>(*this) : nullptr;
    }

    // Turns the recorded profile bytes back into text. For "Home" there are 10 bytes, so 5 units,
    // and the last must be the terminator, which is then removed. Call it only after a connect has
    // been recorded.
    std::string request_text() const {
        std::u16string units(request->profile.size() / 2, u'\0');
        std::memcpy(units.data(), request->profile.data(), request->profile.size());
        EXPECT_EQ(units.back(), u'\0');
        units.pop_back();
        return std::string(units.begin(), units.end());  // the tests use ASCII only
    }
};

using Log = std::vector<std::string>;

TEST(WifiListing, ScansEachInterfaceAndReadsWhateverTheScanGave) {
    struct Case {
        const char* what;
        bool registers;
        bool starts;
        std::vector<FakeWlan::Raised> raised;
        Log log;
    };
    // One interface is finished, registration removed and networks read, before the next begins.
    // The same log is expected whether the scan completes, fails, times out or is refused, because
    // the list is read regardless.
    const Log registered = {"open",     "register", "scan 1",     "unregister", "read 1",
                            "register", "scan 2",   "unregister", "read 2",     "close"};
    const Case cases[] = {
        {"scan completes", true, true, {{kAcmScanComplete, {}}}, registered},
        {"scan fails", true, true, {{kAcmScanFail, {}}}, registered},
        {"scan times out", true, true, {}, registered},
        {"scan refused", true, false, {}, registered},
        {"no registration",
         false,
         true,
         {},
         {"open", "register", "read 1", "register", "read 2", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWlan wlan;
        wlan.interfaces = std::vector<Guid>{kWlan1, kWlan2};
        // Cafe is visible on both interfaces, at quality 30 here and 90 on the second. It must be
        // listed once, with the stronger interface.
        wlan.entries[1] =
            std::vector<WlanEntryFacts>{entry("Cafe", {}, 30), entry("Home", u"Home")};
        wlan.entries[2] = std::vector<WlanEntryFacts>{entry("Cafe", {}, 90)};
        wlan.registers = c.registers;
        wlan.starts = c.starts;
        wlan.raised = c.raised;
        // With nothing raised, each interface's scan runs into the 30 ms limit, so the short
        // limits keep that case quick.
        const auto list = list_wifi_networks(wlan, true, kShortLimits);
        EXPECT_EQ(wlan.log, c.log);
        ASSERT_EQ(list.size(), 2U);
        EXPECT_EQ(list[0].name, "Cafe");
        EXPECT_EQ(list[0].interface_guid, kWlan2);
        EXPECT_EQ(list[1].profile_name, "Home");
        EXPECT_EQ(wlan.sessions_open, 0);
    }
}

TEST(WifiListing, UnusableServiceOrInterfacesGiveWhatCanBeRead) {
    FakeWlan closed;
    closed.opens = false;
    EXPECT_TRUE(list_wifi_networks(closed, true).empty());
    EXPECT_EQ(connected_wifi_name(closed), std::nullopt);

    FakeWlan no_interfaces;
    no_interfaces.interfaces = std::nullopt;
    EXPECT_TRUE(list_wifi_networks(no_interfaces, true).empty());
    // Compared before the fake is used again, since its log keeps growing across calls.
    EXPECT_EQ(no_interfaces.log, (Log{"open", "close"}));
    no_interfaces.interfaces = std::vector<Guid>{};
    EXPECT_TRUE(list_wifi_networks(no_interfaces, true).empty());

    FakeWlan one_broken;
    one_broken.interfaces = std::vector<Guid>{kWlan1, kWlan2};
    one_broken.entries[1] = std::nullopt;
    WlanEntryFacts joined = entry("Office", u"Office");
    joined.flags = 1;
    // An empty SSID is a hidden network; together with the ad hoc one it must vanish, leaving two
    // of the four entries.
    WlanEntryFacts hidden = entry("");
    WlanEntryFacts adhoc = entry("Peer");
    adhoc.bss_type = 2;
    one_broken.entries[2] = std::vector<WlanEntryFacts>{hidden, adhoc, entry("Lab"), joined};
    const auto list = list_wifi_networks(one_broken, false);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].name, "Office");
    EXPECT_EQ(list[1].name, "Lab");
    // Without a scan no wait is registered at all. This has to be checked before
    // connected_wifi_name, which opens a session of its own and adds to the log.
    EXPECT_EQ(one_broken.log, (Log{"open", "read 1", "read 2", "close"}));
    EXPECT_EQ(connected_wifi_name(one_broken), "Office");
}

// Takes the SSID and profile through the real conversion, so the tests use the same values a
// listing would give. The optional is dereferenced unchecked, so the entry must be one the
// conversion accepts.
WifiNetwork listed(std::string_view ssid, std::u16string_view profile = {}) {
    return *wifi_network_from_entry(entry(ssid, profile), kWlan1);
}

// Asking to connect to a network that is already connected means disconnecting it.
TEST(WifiConnecting, DisconnectingTheConnectedNetworkWaitsForTheDrop) {
    WifiNetwork office = listed("Office", u"Office");
    office.connected = true;
    struct Case {
        const char* what;
        bool starts;
        std::vector<FakeWlan::Raised> raised;
        bool result;
        Log log;
    };
    const Log waited = {"open", "register", "disconnect 1", "unregister", "close"};
    // A completed connection does not count as a drop, so the second case waits until its limit
    // and fails. In the third the drop is lined up but never delivered, because the start is
    // refused.
    const Case cases[] = {
        {"dropped", true, {{kAcmDisconnected, {}}}, true, waited},
        {"not confirmed",
         true,
         {{kAcmConnectionComplete, connection_data(u"Office", 0)}},
         false,
         waited},
        {"refused", false, {{kAcmDisconnected, {}}}, false, waited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWlan wlan;
        wlan.starts = c.starts;
        wlan.raised = c.raised;
        EXPECT_EQ(connect_wifi_network(wlan, office, SecretBuffer(), kShortLimits), c.result);
        EXPECT_EQ(wlan.log, c.log);
    }
    FakeWlan unregistered;
    unregistered.registers = false;
    // Unlike a scan, a disconnect is not even attempted without a registration, since its outcome
    // could not be confirmed.
    EXPECT_FALSE(connect_wifi_network(unregistered, office, SecretBuffer()));
    EXPECT_EQ(unregistered.log, (Log{"open", "register", "close"}));
}

TEST(WifiConnecting, SavedProfileIsJoinedByNameAndConfirmedForThatProfile) {
    const WifiNetwork home = listed("Home", u"Home");
    struct Case {
        const char* what;
        std::vector<FakeWlan::Raised> raised;
        bool result;
    };
    // Success needs both the right profile name and a reason of 0. A notification for another
    // profile neither confirms the join nor ends the wait, so ours may still follow it.
    const Case cases[] = {
        {"joined", {{kAcmConnectionComplete, connection_data(u"Home", 0)}}, true},
        {"refused at once", {{kAcmConnectionComplete, connection_data(u"Home", 0x48002)}}, false},
        {"another profile joined", {{kAcmConnectionComplete, connection_data(u"Cafe", 0)}}, false},
        {"another first, then ours",
         {{kAcmConnectionComplete, connection_data(u"Cafe", 0)},
          {kAcmConnectionComplete, connection_data(u"Home", 0)}},
         true},
        {"no word", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWlan wlan;
        wlan.raised = c.raised;
        // The key is ignored for a saved profile, however unfit it is.
        EXPECT_EQ(
            connect_wifi_network(wlan, home, SecretBuffer(std::string_view("x")), kShortLimits),
            c.result);
        // Expected in every case: even a failed or timed-out join removes its registration before
        // closing.
        EXPECT_EQ(wlan.log, (Log{"open", "register", "connect 1", "unregister", "close"}));
        ASSERT_TRUE(wlan.request);
        EXPECT_EQ(wlan.request->mode, WlanConnectionMode::SavedProfile);
        EXPECT_EQ(wlan.request_text(), "Home");
    }
}

TEST(WifiConnecting, NewNetworkGetsATemporaryProfileOrIsRefusedWithoutAsking) {
    // The ampersand here and the angle brackets in the key would break the profile XML if they
    // were not escaped.
    WifiNetwork cafe = listed("A&B");
    FakeWlan wlan;
    wlan.raised = {{kAcmConnectionComplete, connection_data(u"A&B", 0)}};
    // The default limits are fine here, because the confirmation arrives while the connect starts.
    EXPECT_TRUE(connect_wifi_network(wlan, cafe, SecretBuffer(std::string_view("pa<ss>word"))));
    ASSERT_TRUE(wlan.request);
    EXPECT_EQ(wlan.request->mode, WlanConnectionMode::TemporaryProfile);
    const std::string xml = wlan.request_text();
    EXPECT_NE(xml.find("<name>A&amp;B</name>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<keyMaterial>pa&lt;ss&gt;word</keyMaterial>"), std::string::npos) << xml;

    WifiNetwork unreachable = cafe;
    unreachable.connectable = false;
    WifiNetwork unsupported = cafe;
    unsupported.auth_algorithm = 8;
    struct Case {
        const char* what;
        const WifiNetwork* network;
        std::string key;
        Log log;
    };
    // The first two cases fail on the key: seven characters, and one outside ASCII. The last two
    // use a key of acceptable length, so only the network itself can be the cause.
    const Case cases[] = {
        {"short key", &cafe, "1234567", {"open", "close"}},
        {"non-ASCII key", &cafe, "pässword", {"open", "close"}},
        {"not connectable", &unreachable, "password", {"open", "close"}},
        {"unsupported security", &unsupported, "password", {"open", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWlan refused;
        EXPECT_FALSE(connect_wifi_network(refused, *c.network, SecretBuffer(c.key)));
        // The refusal comes after the session is opened but before a wait is registered.
        EXPECT_EQ(refused.log, c.log);
        EXPECT_FALSE(refused.request);
    }
    FakeWlan closed;
    closed.opens = false;
    EXPECT_FALSE(connect_wifi_network(closed, cafe, SecretBuffer(std::string_view("password"))));
}

// A small world for the saved-Wi-Fi check: networks in range, which one is joined, and which
// joins the system refuses.
struct FakeWifi final : WifiOperations {
    std::vector<WifiNetwork> range;
    // Index into range, empty when nothing is joined.
    std::optional<std::size_t> joined;
    std::vector<std::string> refused;  // profile names whose joins fail (a wrong password)
    bool drops = true;                 // disconnections succeed
    bool reports_drop = true;          // a successful drop is confirmed
    std::vector<std::string> log;

    std::vector<WifiNetwork> list(bool scan) override {
        log.push_back(scan ? "scan" : "list");
        std::vector<WifiNetwork> out = range;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Computed on the copy at each call, so a network handed out earlier keeps its old
            // flag, like a snapshot. An empty joined equals no index.
            out[i].connected = joined == i;
        }
        return out;
    }
    bool connect(const WifiNetwork& network, const SecretBuffer& key) override {
        // The check works with saved profiles only, so it has no key to pass on.
        EXPECT_TRUE(key.empty());
        // The caller's snapshot decides between drop and join, not the current value of joined.
        // Passing an outdated network therefore takes the wrong branch.
        if (network.connected) {
            log.push_back("drop " + network.profile_name);
            if (drops) {
                joined.reset();
            }
            // With drops set and reports_drop cleared, the network is gone although the call
            // reports failure.
            return drops && reports_drop;
        }
        log.push_back("join " + network.profile_name);
        joined.reset();  // a join attempt leaves the current network first
        for (std::size_t i = 0; i < range.size(); ++i) {
            if (range[i].profile_name == network.profile_name &&
                std::find(refused.begin(), refused.end(), network.profile_name) == refused.end()) {
                joined = i;
                return true;
            }
        }
        // A refused join also ends here, with nothing joined, so the check cannot count on still
        // having the old network after a failed attempt.
        return false;
    }
};

// A network whose profile has the same name as its SSID. Widening character by character is right
// for ASCII names only.
WifiNetwork saved(std::string_view name, const Guid& guid = kWlan1) {
    WifiNetwork n =
        *wifi_network_from_entry(entry(name, std::u16string(name.begin(), name.end())), guid);
    return n;
}

TEST(WifiCheck, WithoutASavedConnectionNothingIsTouched) {
    FakeWifi nothing;
    FakeWifi unsaved;
    // Joined, but without a profile: the check could not get it back after leaving, so it must not
    // leave.
    unsaved.range = {listed("Cafe")};
    unsaved.joined = 0;
    for (FakeWifi* wifi : {&nothing, &unsaved}) {
        const json::Value report = verify_saved_wifi(*wifi);
        EXPECT_EQ(json::to_compact(report, json::KeyOrder::Sorted),
                  R"({"passed":false,"reason":"未找到当前正在使用的已保存 Wi-Fi 配置。"})");
        EXPECT_EQ(wifi->log, (Log{"scan"}));
    }
}

std::string report_text(FakeWifi& wifi) {
    return json::to_compact(verify_saved_wifi(wifi), json::KeyOrder::Sorted);
}

// Builds the expected text with keys in alphabetical order, matching the sorted output. Passing is
// derived as through and restored, so a run that connected but lost the original network counts as
// failed.
std::string report(bool through, bool disconnected, bool restored, bool switched) {
    const auto b = [](bool v) { return v ? "true" : "false"; };
    return std::string("{\"connected_through_dock\":") + b(through) +
           ",\"original_disconnected\":" + b(disconnected) +
           ",\"original_restored\":" + b(restored) + ",\"passed\":" + b(through && restored) +
           ",\"switched_network\":" + b(switched) + "}";
}

TEST(WifiCheck, SwitchesToAnotherSavedNetworkAndAlwaysGivesTheOriginalBack) {
    struct Case {
        const char* what;
        std::vector<std::string> refused;
        std::string report;
        Log log;
    };
    // In the first case Cafe is joined, then Home again. A refused Cafe leaves nothing joined, yet
    // Home must still come back, giving restored without through. With Home refused, the check
    // tries it twice before giving up.
    const Case cases[] = {
        {"switch works",
         {},
         report(true, false, true, true),
         {"scan", "join Cafe", "list", "list", "join Home", "list"}},
        {"wrong password for the other network",
         {"Cafe"},
         report(false, false, true, true),
         {"scan", "join Cafe", "list", "join Home", "list"}},
        {"original cannot be restored",
         {"Home"},
         report(true, false, false, true),
         {"scan", "join Cafe", "list", "list", "join Home", "list", "join Home", "list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWifi wifi;
        WifiNetwork other_interface = saved("Lab", kWlan2);
        WifiNetwork out_of_reach = saved("Gym");
        out_of_reach.connectable = false;
        // Lab is on another interface and Gym is not connectable, so both must be passed over for
        // Cafe, although it comes last.
        wifi.range = {saved("Home"), other_interface, out_of_reach, saved("Cafe")};
        wifi.joined = 0;
        wifi.refused = c.refused;
        EXPECT_EQ(report_text(wifi), c.report);
        EXPECT_EQ(wifi.log, c.log);
    }
}

TEST(WifiCheck, AloneInRangeTheOriginalIsDroppedAndRejoined) {
    struct Case {
        const char* what;
        bool drops;
        bool reports_drop;
        std::vector<std::string> refused;
        std::string report;
        Log log;
    };
    // A refused drop leaves Home joined, so one listing settles it and no join follows. An
    // unconfirmed drop did happen, so the listing, not the return value, has to trigger the join.
    // In the last case Home is tried three times and stays lost.
    const Case cases[] = {
        {"drop and rejoin",
         true,
         true,
         {},
         report(true, true, true, false),
         {"scan", "drop Home", "list", "join Home", "list", "list"}},
        {"drop refused",
         false,
         false,
         {},
         report(false, false, true, false),
         {"scan", "drop Home", "list"}},
        {"drop unconfirmed but done",
         true,
         false,
         {},
         report(false, false, true, false),
         {"scan", "drop Home", "list", "join Home", "list"}},
        {"rejoin and restore fail",
         true,
         true,
         {"Home"},
         report(false, true, false, false),
         {"scan", "drop Home", "list", "join Home", "list", "join Home", "list", "join Home",
          "list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWifi wifi;
        // Neither other network qualifies, as Cafe has no profile and Lab is on the second
        // interface. That leaves dropping and rejoining Home as the only possible trial.
        wifi.range = {saved("Home"), listed("Cafe"), saved("Lab", kWlan2)};
        wifi.joined = 0;
        wifi.drops = c.drops;
        wifi.reports_drop = c.reports_drop;
        wifi.refused = c.refused;
        EXPECT_EQ(report_text(wifi), c.report);
        EXPECT_EQ(wifi.log, c.log);
    }
}

TEST(WifiCheck, RunsOverTheBackendAndEndsWithTheOriginalJoined) {
    // The whole chain through the WLAN operations: the fake confirms every step.
    FakeWlan wlan;
    WlanEntryFacts home = entry("Home", u"Home", 80);
    home.flags = 1;
    wlan.entries[1] = std::vector<WlanEntryFacts>{home};
    // All three are raised for every operation, so this also shows that a scan, a drop and a join
    // each react to their own kind.
    wlan.raised = {{kAcmScanComplete, {}},
                   {kAcmDisconnected, {}},
                   {kAcmConnectionComplete, connection_data(u"Home", 0)}};
    // Passes everything to the real operations and afterwards updates the fake's network list,
    // which would otherwise show Home as connected forever.
    struct Joining final : WifiOperations {
        WlanWifiOperations inner;
        FakeWlan& wlan;
        Joining(FakeWlan& w) : inner(w, kShortLimits), wlan(w) {}
        std::vector<WifiNetwork> list(bool scan) override { return inner.list(scan); }
        bool connect(const WifiNetwork& n, const SecretBuffer& key) override {
            // The flag in n dates from before the call: a connected network has now been dropped
            // and any other has been joined, which gives the new flag below.
            const bool ok = inner.connect(n, key);
            // The system's list follows the connection state the notifications announced.
            (*wlan.entries[1])[0].flags = n.connected ? 0 : 1;
            return ok;
        }
    } wifi(wlan);
    EXPECT_EQ(json::to_compact(verify_saved_wifi(wifi), json::KeyOrder::Sorted),
              report(true, true, true, false));
    // Confirms from the fake's own state, not just the report, that Home ended up joined.
    EXPECT_EQ((*wlan.entries[1])[0].flags, 1U);
    EXPECT_EQ(wlan.sessions_open, 0);
}

}  // namespace
}  // namespace vellora::quick_devices
