/*
 * Checks the platform-independent Wi-Fi rules on hand-made data, so no wireless adapter is needed.
 * The cases follow the path of the data: a raw entry becomes a WifiNetwork, the list is merged and
 * sorted, a row is judged for an action, and a network plus a key becomes a profile document. The
 * last cases cover waiting: a notice is matched against a WlanWait, the outcome goes into a
 * one-slot channel, and WlanWaitTable maps a numeric token to the wait so that a late callback
 * finds nothing. Small builders supply defaults that the cases then alter.
 */
#include "quick_devices/wifi.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vellora::quick_devices {
namespace {

// Two interfaces that differ in the first field alone, enough to tell which copy of a network
// survived or whose notice arrived.
const Guid kWlan1{1, 0, 0, {}};
const Guid kWlan2{2, 0, 0, {}};

// The length comes from the view, so zero bytes inside an SSID are kept. The caller must not pass
// more bytes than the SSID array holds.
WifiSsid ssid_of(std::string_view bytes) {
    WifiSsid s;
    s.length = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(s.bytes.data(), bytes.data(), bytes.size());
    return s;
}

// The defaults describe a row that can be joined with a passphrase: WPA2-PSK with CCMP, secured,
// connectable, on kWlan1 and not yet saved. Cases that need something else override one argument
// or change the returned copy.
WifiNetwork network(std::string_view ssid, std::uint32_t auth = kAuthRsnaPsk,
                    std::uint32_t cipher = kCipherCcmp, bool security = true) {
    WifiNetwork n;
    n.name = std::string(ssid);
    n.ssid = ssid_of(ssid);
    n.interface_guid = kWlan1;
    n.auth_algorithm = auth;
    n.cipher_algorithm = cipher;
    n.security_enabled = security;
    n.connectable = true;
    return n;
}

// Reduces a list to its names in order, with a star after those that have a saved profile, so one
// comparison checks order, merging and which copy was kept.
std::vector<std::string> names(const std::vector<WifiNetwork>& list) {
    std::vector<std::string> out;
    for (const auto& n : list) {
        out.push_back(n.name + (n.profile_name.empty() ? "" : "*"));
    }
    return out;
}

TEST(WifiEntries, OnlyVisibleInfrastructureNetworksAreListed) {
    WlanEntryFacts entry;
    entry.bss_type = 1;
    entry.ssid_length = 4;
    // 0xFF cannot occur in valid UTF-8. The shown name must repair it, while the SSID must keep
    // the raw byte, since that is what identifies the network.
    std::memcpy(entry.ssid.data(), "Ho\xFFm", 4);
    entry.profile_name = u"Saved";
    // Padding to 256 units imitates a fixed-size array, where the text is shorter than its
    // storage. Without the cut at the first zero, the profile name would carry the leftover "ed"
    // and the padding.
    entry.profile_name.resize(256, u'\0');
    entry.profile_name[2] = u'\0';  // the name ends at its first zero unit
    entry.flags = 0x3;
    entry.signal_quality = 77;
    const auto n = wifi_network_from_entry(entry, kWlan2);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->name, "Ho\xEF\xBF\xBDm");  // the bad byte shows as U+FFFD
    EXPECT_EQ(n->ssid.view(), std::string_view("Ho\xFFm", 4));
    EXPECT_EQ(n->profile_name, "Sa");
    EXPECT_TRUE(n->connected);
    EXPECT_EQ(n->interface_guid, kWlan2);
    EXPECT_EQ(n->signal_quality, 77U);

    WlanEntryFacts unpaired = entry;
    // A high surrogate with no partner has no UTF-8 form, so it must become U+FFFD while the "x"
    // after it survives.
    unpaired.profile_name = std::u16string(1, char16_t{0xD800}) + u"x";
    EXPECT_EQ(wifi_network_from_entry(unpaired, kWlan1)->profile_name, "\xEF\xBF\xBDx");

    struct Case {
        std::uint32_t bss;
        std::uint32_t length;
    };
    // Each case spoils one fact of the good entry above: a length of 0 or 33 falls outside the 1
    // to 32 bytes of an SSID, and the other two have a network type other than 1.
    for (const Case c : {Case{1, 0}, Case{1, 33}, Case{2, 4}, Case{3, 4}}) {
        WlanEntryFacts e = entry;
        e.bss_type = c.bss;
        e.ssid_length = c.length;
        EXPECT_FALSE(wifi_network_from_entry(e, kWlan1)) << c.bss << " " << c.length;
    }
}

TEST(WifiList, DuplicatesKeepTheBestCopyAndTheListIsOrdered) {
    std::vector<WifiNetwork> list;
    // Returns a reference into the vector so a case can adjust the row just added. The next add
    // may reallocate the storage, so the reference must be used before then.
    auto add = [&](std::string_view ssid, std::uint32_t quality, const Guid& guid) -> auto& {
        WifiNetwork n = network(ssid);
        n.signal_quality = quality;
        n.interface_guid = guid;
        list.push_back(n);
        return list.back();
    };
    add("Cafe", 90, kWlan1);
    add("Cafe", 40, kWlan2).profile_name = "Cafe";  // saved beats stronger
    add("Office", 30, kWlan1);
    add("Office", 60, kWlan2).connected = true;  // connected beats everything
    add("Lab", 50, kWlan1).connectable = false;
    add("Lab", 20, kWlan2);                              // connectable beats stronger
    // Rows merge when SSID, authentication and security flag agree. The six "Open" and "Lab" style
    // duplicates aside, the four additions named "Open" here leave three rows, as the last one
    // joins the second.
    add("Open", 50, kWlan1).auth_algorithm = kAuthOpen;  // another authentication: its own row
    add("Open", 50, kWlan2);
    WifiNetwork& unsecured = add("Open", 50, kWlan1);
    unsecured.security_enabled = false;                      // another security flag: its own row
    add("Open", 80, kWlan2).cipher_algorithm = kCipherTkip;  // only the cipher differs: a copy

    // Ten rows shrink to six. Office leads with a signal of 60 because it is connected, and the
    // rest follow by falling signal: 80, 50, 50, 40, 20. Being saved decides which Cafe copy stays
    // but does not lift it above stronger networks.
    arrange_wifi_networks(list);
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"Office", "Open", "Open", "Open", "Cafe*", "Lab"}));
    EXPECT_EQ(list[0].interface_guid, kWlan2);
    EXPECT_EQ(list[1].signal_quality, 80U);  // the stronger copy won among equals
    EXPECT_EQ(list[1].interface_guid, kWlan2);
    EXPECT_TRUE(list[5].connectable);
}

TEST(WifiList, EqualSignalsSortByLowercaseNameKeepingTheFirstOrderOnTies) {
    std::vector<WifiNetwork> list;
    // The names differ in their bytes even where they differ just in case, so none of the six
    // merge. The accented pair needs lowercasing beyond ASCII: compared by raw bytes, "É" would
    // come before "é".
    for (const char* name : {"beta", "Alpha", "ÉCOLE", "école", "alpha", "ALPHA"}) {
        WifiNetwork n = network(name);
        n.signal_quality = 50;
        list.push_back(n);
    }
    list[4].profile_name = "p";      // saved "alpha" goes before its case twins
    list[5].connectable = false;     // unconnectable "ALPHA" after them
    list[3].profile_name = "école";  // saved "école" before "ÉCOLE"
    arrange_wifi_networks(list);
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"alpha*", "Alpha", "ALPHA", "beta", "école*", "ÉCOLE"}));
}

TEST(WifiRules, WhichRowsOfferAnAction) {
    struct Case {
        std::uint32_t auth;
        std::uint32_t cipher;
        bool security;
        bool offered;
    };
    // An open network needs no cipher and no security flag. The two pre-shared key kinds take TKIP
    // or CCMP, SAE takes CCMP alone, and other authentications are refused. A refused row is
    // mostly one change away from an accepted one, so it shows which condition failed.
    const Case cases[] = {
        {kAuthOpen, kCipherNone, false, true},
        {kAuthOpen, kCipherNone, true, false},
        {kAuthOpen, kCipherCcmp, false, false},
        {kAuthWpaPsk, kCipherTkip, true, true},
        {kAuthWpaPsk, kCipherCcmp, true, true},
        {kAuthWpaPsk, kCipherCcmp, false, false},
        {kAuthRsnaPsk, kCipherTkip, true, true},
        {kAuthRsnaPsk, kCipherCcmp, true, true},
        {kAuthRsnaPsk, kCipherNone, true, false},
        {kAuthRsnaPsk, 1, true, false},
        {kAuthWpa3Sae, kCipherCcmp, true, true},
        {kAuthWpa3Sae, kCipherTkip, true, false},
        {3, kCipherCcmp, true, false},
        {6, kCipherCcmp, true, false},
        {8, kCipherCcmp, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.auth) + "/" + std::to_string(c.cipher) + "/" +
                     std::to_string(c.security));
        WifiNetwork n = network("Net", c.auth, c.cipher, c.security);
        EXPECT_EQ(wifi_network_connectable(n), c.offered);
        // The next steps run for accepted and refused securities alike, so they show precedence:
        // an unconnectable row offers nothing, being connected overrides that, and a saved profile
        // overrides an unsupported security.
        n.connectable = false;
        EXPECT_FALSE(wifi_network_connectable(n));
        n.connected = true;  // the connected row always offers its disconnection
        EXPECT_TRUE(wifi_network_connectable(n));
        n.connected = false;
        n.connectable = true;
        n.profile_name = "Net";  // a saved profile knows its own security
        EXPECT_TRUE(wifi_network_connectable(n));
    }
}

TEST(WifiRules, ConnectedInMatchesInterfaceProfileAndSsid) {
    WifiNetwork home = network("Home");
    home.profile_name = "Home";
    WifiNetwork seen = home;
    seen.connected = true;
    seen.signal_quality = 12;  // the rest of the entry does not matter
    EXPECT_TRUE(network_connected_in({seen}, home));
    // Each of the four decoys misses one condition: interface, profile, SSID, or being connected
    // at all. If the match ignored one of them, its decoy would make the combined check below
    // return true.
    WifiNetwork other_if = seen;
    other_if.interface_guid = kWlan2;
    WifiNetwork other_profile = seen;
    other_profile.profile_name = "Home 2";
    WifiNetwork other_ssid = seen;
    other_ssid.ssid = ssid_of("Home5");
    WifiNetwork idle = home;
    EXPECT_FALSE(network_connected_in({other_if, other_profile, other_ssid, idle}, home));
    EXPECT_FALSE(network_connected_in({}, home));
}

// Turns a refusal into a plain string so both results can be compared alike. The text is copied
// out because the profile and its buffer end with this function.
std::string profile_xml(const WifiNetwork& n, std::string_view key) {
    const auto p = build_temporary_profile(n, SecretBuffer(key));
    return p ? std::string(p->xml.view()) : "(refused)";
}

// The fixed parts of the expected document. The profile name and the hex SSID go between kHead and
// kMiddle, and the authentication name follows kMiddle.
const std::string kHead =
    "<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"><name>";
const std::string kMiddle =
    "</hex></SSID></SSIDConfig><connectionType>ESS</connectionType><connectionMode>manual"
    "</connectionMode><MSM><security><authEncryption><authentication>";

TEST(WifiProfile, DocumentForEachSecurityAndKeyKind) {
    // Exactly 64 hex digits in mixed case: one more than the longest passphrase, so it is taken as
    // a raw key, and its letters must reach the document unchanged.
    const std::string hex64 = "0123456789abcdefABCDEF0123456789abcdef0123456789ABCDEF0123456789";
    EXPECT_EQ(profile_xml(network("Cafe", kAuthRsnaPsk, kCipherCcmp), hex64),
              kHead + "Cafe</name><SSIDConfig><SSID><hex>43616665" + kMiddle +
                  "WPA2PSK</authentication><encryption>AES</encryption><useOneX>false</useOneX>"
                  "</authEncryption><sharedKey><keyType>networkKey</keyType><protected>false"
                  "</protected><keyMaterial>" +
                  hex64 + "</keyMaterial></sharedKey></security></MSM></WLANProfile>");
    // An open network has no sharedKey element, and the key passed in must leave no trace. The
    // SSID bytes of "Free" are 46 72 65 65.
    EXPECT_EQ(profile_xml(network("Free", kAuthOpen, kCipherNone, false), "ignored key"),
              kHead + "Free</name><SSIDConfig><SSID><hex>46726565" + kMiddle +
                  "open</authentication><encryption>none</encryption><useOneX>false</useOneX>"
                  "</authEncryption></security></MSM></WLANProfile>");

    struct Case {
        std::uint32_t auth;
        std::uint32_t cipher;
        std::string key;
        const char* fragment;  // nullptr: refused
    };
    // A passphrase has 8 to 63 printable ASCII characters, spaces included, so the accepted keys
    // sit on both limits. 64 characters pass if they are all hex digits and the network is not
    // SAE. The key with a zero byte is built with an explicit length, as the literal alone would
    // stop at "pass", which is refused for being short instead.
    const Case cases[] = {
        {kAuthWpaPsk, kCipherTkip, "password", "WPAPSK</authentication><encryption>TKIP<"},
        {kAuthWpaPsk, kCipherCcmp, "password", "WPAPSK</authentication><encryption>AES<"},
        {kAuthRsnaPsk, kCipherTkip, "password", "WPA2PSK</authentication><encryption>TKIP<"},
        {kAuthWpa3Sae, kCipherCcmp, "password", "WPA3SAE</authentication><encryption>AES<"},
        {kAuthRsnaPsk, kCipherCcmp, std::string(63, '~'), "<keyType>passPhrase<"},
        {kAuthRsnaPsk, kCipherCcmp, " 1234567", "<keyType>passPhrase<"},
        {kAuthRsnaPsk, kCipherCcmp, "1234567", nullptr},             // too short
        {kAuthRsnaPsk, kCipherCcmp, std::string(64, 'x'), nullptr},  // too long, not hex
        {kAuthRsnaPsk, kCipherCcmp, std::string(65, 'a'), nullptr},
        {kAuthRsnaPsk, kCipherCcmp, "pass\tword", nullptr},
        {kAuthRsnaPsk, kCipherCcmp, "passwörd", nullptr},
        {kAuthRsnaPsk, kCipherCcmp, std::string("pass\0word", 9), nullptr},
        {kAuthRsnaPsk, kCipherCcmp, "", nullptr},
        {kAuthWpa3Sae, kCipherCcmp, hex64, nullptr},  // no raw keys for SAE
        {kAuthOpen, kCipherCcmp, "password", nullptr},
        {8, kCipherCcmp, "password", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The network is secured by default, so the open case with CCMP is refused for its
        // security even though its key would do for the others.
        const std::string xml = profile_xml(network("N", c.auth, c.cipher), c.key);
        if (c.fragment == nullptr) {
            EXPECT_EQ(xml, "(refused)");
        } else {
            EXPECT_NE(xml.find(c.fragment), std::string::npos) << xml;
        }
    }
}

TEST(WifiProfile, HostileNamesAndKeysCannotChangeTheDocument) {
    // The name and the key both try to close their own element. The key has 18 characters, so it
    // passes the length rule and reaches the escaping step.
    WifiNetwork n = network("a&b</name><x y='1'>\"");
    const auto p =
        build_temporary_profile(n, SecretBuffer(std::string_view("k</keyMaterial>&'\"")));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, n.name);  // the connection reports the name unescaped
    const std::string xml(p->xml.view());
    EXPECT_NE(xml.find("<name>a&amp;b&lt;/name&gt;&lt;x y=&apos;1&apos;&gt;&quot;</name>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<keyMaterial>k&lt;/keyMaterial&gt;&amp;&apos;&quot;</keyMaterial>"),
              std::string::npos)
        << xml;
    // Every markup character left is the template's own.
    const std::string plain = profile_xml(network("ab"), "password");
    // Compared with a harmless profile of the same security and key kind, an equal number of "<"
    // means that no element was added. The two quotes left are those around the namespace value.
    EXPECT_EQ(std::count(xml.begin(), xml.end(), '<'), std::count(plain.begin(), plain.end(), '<'));
    EXPECT_EQ(std::count(xml.begin(), xml.end(), '"'), 2);
}

TEST(WifiProfile, NamesThatDoNotReadAsNamesUseTheSsidInHex) {
    struct Case {
        std::string name;
        const char* profile;
    };
    // The hex form is used when the name is nothing but white space or holds a control character,
    // and it spells out the raw SSID bytes: "Ho", tab, "me" gives 48 6F 09 6D 65.
    const Case cases[] = {
        {"Home", "Home"},
        {"    ", "20202020"},
        {"\xE3\x80\x80 ", "E3808020"},  // ideographic space and space
        {"Ho\tme", "486F096D65"},
        {"Ho\xC2\x85me", "486FC2856D65"},  // NEL, a C1 control
        {"Ho\x7Fme", "486F7F6D65"},
        {"  Café  ", "  Café  "},  // surrounding space is kept when there is a name inside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(temporary_profile_name(network(c.name)), c.profile) << c.name;
    }
    EXPECT_EQ(ssid_hex(ssid_of("Home")), "486F6D65");
    // A view made from a bare literal ends at its first zero byte, so this SSID has length 0. The
    // next line gives the length and keeps the three bytes.
    EXPECT_EQ(ssid_hex(ssid_of("\x00\xFF\x0A")), "");
    EXPECT_EQ(ssid_hex(ssid_of(std::string_view("\x00\xFF\x0A", 3))), "00FF0A");
}

TEST(WifiProfile, Utf16CopyIsZeroTerminatedAndRepairsBadBytes) {
    // Seven units are expected: one for "a", one for the accented letter, a surrogate pair for the
    // emoji, one replacement for 0xFF, one for "z" and the terminator.
    const SecretBuffer b = utf16z_secret("a\xC3\xA9\xF0\x9F\x98\x80\xFFz");
    std::u16string units(b.size() / 2, u'\0');
    // The secret buffer holds plain bytes, so they are copied into real char16_t storage before
    // being read as text.
    std::memcpy(units.data(), b.data(), b.size());
    EXPECT_EQ(units, std::u16string(u"a\u00E9\U0001F600\uFFFDz") + u'\0');
    // Even an empty text yields its terminator, one unit of two bytes.
    EXPECT_EQ(utf16z_secret("").size(), 2U);
}

// Builds the bytes of a connection notice: a 256-unit, zero-padded name at offset 4 and the reason
// at its own offset. The 0xCC filler makes a read from a wrong place visible. Below the minimum
// size nothing but filler is written, so such data must be rejected by its length.
std::vector<std::uint8_t> connection_data(std::u16string_view profile, std::uint32_t reason,
                                          std::size_t size = kConnectionDataMinSize) {
    std::vector<std::uint8_t> data(size, 0xCC);
    if (size >= kConnectionDataMinSize) {
        std::memset(data.data() + 4, 0, 512);
        std::memcpy(data.data() + 4, profile.data(), profile.size() * 2);
        std::memcpy(data.data() + kConnectionReasonOffset, &reason, 4);
    }
    return data;
}

TEST(WifiNotices, WhichNotificationsSettleAWait) {
    const auto ok_home = connection_data(u"Home", 0);
    const auto bad_home = connection_data(u"Home", 0x28002);
    const auto ok_cafe = connection_data(u"Café", 0);
    const auto short_home = connection_data(u"Home", 0, kConnectionDataMinSize - 1);
    const std::vector<std::uint8_t> none;
    struct Case {
        const char* what;
        WlanWaitMode mode;
        // No expected profile means that the wait is for a disconnection.
        std::optional<std::string> expected;
        std::uint32_t source;
        std::uint32_t code;
        const Guid* guid;
        const std::vector<std::uint8_t>* data;
        // No value means that the notice does not settle the wait, which goes on; false settles it
        // as a failure.
        std::optional<bool> outcome;
    };
    const std::optional<std::string> home = "Home";
    const std::optional<std::string> disconnect;
    // Source 8 and the wait's own interface are required throughout. Codes 7 and 8 end a scan as
    // done or failed, 10 ends a join according to its reason, where zero means success, and 21
    // ends a disconnection. A drop seen while joining stays unsettled, so the join can still
    // report its own result.
    const Case cases[] = {
        {"scan done", WlanWaitMode::Scan, disconnect, 8, 7, &kWlan1, &none, true},
        {"scan failed", WlanWaitMode::Scan, disconnect, 8, 8, &kWlan1, &none, false},
        {"scan, other code", WlanWaitMode::Scan, disconnect, 8, 10, &kWlan1, &ok_home, {}},
        {"other interface", WlanWaitMode::Scan, disconnect, 8, 7, &kWlan2, &none, {}},
        {"other source", WlanWaitMode::Scan, disconnect, 4, 7, &kWlan1, &none, {}},
        {"joined", WlanWaitMode::Connection, home, 8, 10, &kWlan1, &ok_home, true},
        {"refused", WlanWaitMode::Connection, home, 8, 10, &kWlan1, &bad_home, false},
        {"other profile", WlanWaitMode::Connection, home, 8, 10, &kWlan1, &ok_cafe, {}},
        {"short data", WlanWaitMode::Connection, home, 8, 10, &kWlan1, &short_home, {}},
        {"no data", WlanWaitMode::Connection, home, 8, 10, &kWlan1, &none, {}},
        {"joined elsewhere", WlanWaitMode::Connection, home, 8, 10, &kWlan2, &ok_home, {}},
        {"dropped while joining", WlanWaitMode::Connection, home, 8, 21, &kWlan1, &none, {}},
        {"dropped", WlanWaitMode::Connection, disconnect, 8, 21, &kWlan1, &none, true},
        {"joined while dropping",
         WlanWaitMode::Connection,
         disconnect,
         8,
         10,
         &kWlan1,
         &ok_home,
         {}},
        {"scan during drop", WlanWaitMode::Connection, disconnect, 8, 7, &kWlan1, &none, {}},
    };
    for (const Case& c : cases) {
        WlanWait wait;
        wait.mode = c.mode;
        wait.expected_profile = c.expected;
        wait.interface_guid = kWlan1;
        const WlanNotice notice{c.source, c.code, *c.guid, *c.data};
        EXPECT_EQ(wlan_notice_outcome(wait, notice), c.outcome) << c.what;
    }
    // The notice carries the name in UTF-16 and the wait holds UTF-8, so a name with an accent
    // matches only if one is converted before comparing.
    WlanWait cafe;
    cafe.mode = WlanWaitMode::Connection;
    cafe.expected_profile = "Café";
    cafe.interface_guid = kWlan1;
    EXPECT_EQ(wlan_notice_outcome(cafe, {8, 10, kWlan1, ok_cafe}), true);
}

TEST(WifiNotices, OnlyTheFirstOutcomeIsKeptAndLateOnesNeverBlock) {
    // A capacity of one lets the first outcome be stored before anyone reads it and leaves no room
    // for a second.
    auto [sender, receiver] = make_channel<bool>(1);
    WlanWait wait;
    wait.mode = WlanWaitMode::Scan;
    wait.interface_guid = kWlan1;
    wait.outcome = std::move(sender);
    deliver_wlan_notice(wait, {8, 8, kWlan1, {}});
    deliver_wlan_notice(wait, {8, 7, kWlan1, {}});  // the slot is taken: dropped
    // Starts as the opposite of the expected outcome, so a receive that wrote nothing would be
    // noticed.
    bool value = true;
    EXPECT_EQ(receiver.try_recv(value), RecvStatus::Value);
    EXPECT_FALSE(value);
    receiver.reset();
    deliver_wlan_notice(wait, {8, 7, kWlan1, {}});  // the waiter has gone: dropped
}

TEST(WifiNotices, TableKeepsAWaitAliveForCallbacksAndIgnoresLateOnes) {
    WlanWaitTable table;
    auto [sender, receiver] = make_channel<bool>(1);
    auto wait = std::make_shared<WlanWait>();
    wait->interface_guid = kWlan1;
    wait->outcome = std::move(sender);
    const std::uintptr_t token = table.add(wait);
    // The token travels as the callback's context pointer, where zero would be the same as null.
    EXPECT_NE(token, 0U);
    wait.reset();                                  // the table's reference is enough
    // This notice reports a failed scan. Had it reached the wait, false would have taken the slot
    // and the true below would be lost.
    table.deliver(token + 1, {8, 8, kWlan1, {}});  // an unknown token reaches nothing
    table.deliver(token, {8, 7, kWlan1, {}});
    bool value = false;
    EXPECT_EQ(receiver.try_recv(value), RecvStatus::Value);
    EXPECT_TRUE(value);
    // Removal drops the last reference and with it the sender, which the receiver sees as
    // Disconnected. The stored value was taken out first, so nothing else is pending.
    table.remove(token);
    EXPECT_EQ(receiver.try_recv(value), RecvStatus::Disconnected);  // the wait is gone
    table.deliver(token, {8, 7, kWlan1, {}});
    table.remove(token);

    // Callbacks racing the removal of their wait: none may touch a freed wait.
    for (int round = 0; round < 50; ++round) {
        auto [s, r] = make_channel<bool>(1);
        auto w = std::make_shared<WlanWait>();
        w->interface_guid = kWlan1;
        w->outcome = std::move(s);
        // Moving the pointer in leaves the table as sole owner, so remove can end the wait's life
        // while a delivery is running. A delivery must therefore hold its own reference while it
        // works.
        const std::uintptr_t t = table.add(std::move(w));
        std::thread callbacks([&table, t] {
            for (int i = 0; i < 200; ++i) {
                table.deliver(t, {8, 7, kWlan1, {}});
            }
        });
        table.remove(t);
        r.reset();
        // The thread uses the table by reference, so it must finish before the table can go out of
        // scope.
        callbacks.join();
    }
}

}  // namespace
}  // namespace vellora::quick_devices
