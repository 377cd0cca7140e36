/*
 * Exercises the Bluetooth and radio calls against the real system interfaces, with checks loose
 * enough to pass on a machine that has neither. The first tests need no hardware: they walk a
 * string list through its iterator, turn unfinished waits into error codes and round-trip a GUID.
 * The fixture tests then run with a runtime scope open and accept an error or an absent result.
 * What they pin down is that no call reports a success it could not have reached.
 */
#include "quick_devices/bluetooth_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/utf.hpp"
#include "quick_devices/radios_win.hpp"

namespace vellora::quick_devices {
namespace {

namespace abi = platform::devices_abi;

// Published ids of IIterable<String> and IIterator<String>: the system asks the list for them.
constexpr GUID kStringIterable{
    0xE2FCC7C1, 0x3BFC, 0x5A0B, {0xB2, 0xB0, 0x72, 0xE7, 0x69, 0xD1, 0xCB, 0x7E}};
constexpr GUID kStringIterator{
    0x8C304EBB, 0x6615, 0x50A4, {0x88, 0x29, 0x87, 0x9E, 0xCD, 0x44, 0x32, 0x36}};

// Puts the raw handle into a wrapper through its out-pointer, so the wrapper owns it from here on.
// The caller must not use or pass the same handle again.
std::string take(HSTRING s) {
    platform::winrt::Hstring owned;
    *owned.put() = s;
    return owned.utf8();
}

TEST(BluetoothWin, PropertyNamesReachTheSystemAsAnIterableOfStrings) {
    const auto iterable = string_iterable({"System.Devices.Aep.IsConnected", "名字", ""});
    ASSERT_TRUE(iterable.ok());
    ComPtr<IUnknown> asked;
    EXPECT_EQ(iterable.value()->QueryInterface(kStringIterable, asked.put_void()), S_OK);
    EXPECT_EQ(iterable.value()->QueryInterface(abi::IID_IInspectableIdentity, asked.put_void()),
              S_OK);
    EXPECT_EQ(iterable.value()->QueryInterface(abi::IID_IAgileObject, asked.put_void()), S_OK);
    // The list is not its own iterator: a caller has to go through First, which is what lets two
    // walks keep separate positions.
    EXPECT_EQ(iterable.value()->QueryInterface(kStringIterator, asked.put_void()), E_NOINTERFACE);

    // Two passes: each First starts over.
    for (int pass = 0; pass < 2; ++pass) {
        ComPtr<abi::IStringIterator> it;
        ASSERT_EQ(iterable.value()->First(it.put()), S_OK);
        EXPECT_EQ(it->QueryInterface(kStringIterator, asked.put_void()), S_OK);
        std::vector<std::string> seen;
        ::boolean has = 0;
        // HasCurrent seeds the flag and MoveNext then overwrites it, so the loop would also cope
        // with a list that starts out empty. For three strings MoveNext gives true, true, false.
        ASSERT_EQ(it->get_HasCurrent(&has), S_OK);
        while (has) {
            HSTRING current = nullptr;
            ASSERT_EQ(it->get_Current(&current), S_OK);
            seen.push_back(take(current));
            ASSERT_EQ(it->MoveNext(&has), S_OK);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"System.Devices.Aep.IsConnected", "名字", ""}));
        // Past the end the two calls differ: reading is an out-of-bounds error, while moving on
        // still succeeds and just reports that nothing is there.
        HSTRING past = nullptr;
        EXPECT_EQ(it->get_Current(&past), abi::kEBounds);
        EXPECT_EQ(it->MoveNext(&has), S_OK);
        EXPECT_FALSE(has);
    }

    // GetMany hands out what fits and moves on.
    ComPtr<abi::IStringIterator> it;
    ASSERT_EQ(iterable.value()->First(it.put()), S_OK);
    HSTRING items[2] = {};
    UINT32 actual = 0;
    // Three strings in batches of two come out as 2, 1 and 0; running out is a success with a
    // count of zero.
    ASSERT_EQ(it->GetMany(2, items, &actual), S_OK);
    ASSERT_EQ(actual, 2u);
    EXPECT_EQ(take(items[0]), "System.Devices.Aep.IsConnected");
    EXPECT_EQ(take(items[1]), "名字");
    // Both handles of the first batch have been given to take by now, so the array can be reused.
    // After this call just items[0] is new, and items[1] must not be taken again.
    ASSERT_EQ(it->GetMany(2, items, &actual), S_OK);
    ASSERT_EQ(actual, 1u);
    EXPECT_EQ(take(items[0]), "");
    ASSERT_EQ(it->GetMany(2, items, &actual), S_OK);
    EXPECT_EQ(actual, 0u);
}

TEST(BluetoothWin, WaitsThatDoNotCompleteAreFailures) {
    using platform::winrt::AsyncOutcome;
    using platform::winrt::AsyncWait;
    // The S_OK stored beside a timeout or a cancellation must not leak out as the result: the
    // outcome picks the code. A failed wait instead passes on the code it carries.
    EXPECT_EQ(async_wait_error(AsyncWait{AsyncOutcome::timed_out, S_OK}).hresult(),
              static_cast<HResult>(HRESULT_FROM_WIN32(ERROR_TIMEOUT)));
    EXPECT_EQ(async_wait_error(AsyncWait{AsyncOutcome::canceled, S_OK}).hresult(),
              static_cast<HResult>(HRESULT_FROM_WIN32(ERROR_CANCELLED)));
    EXPECT_EQ(async_wait_error(AsyncWait{AsyncOutcome::failed, E_ACCESSDENIED}).hresult(),
              static_cast<HResult>(E_ACCESSDENIED));
    // A failure without a code still is one: the fixed failure value.
    EXPECT_EQ(async_wait_error(AsyncWait{AsyncOutcome::failed, S_OK}).hresult(), kFailureHresult);
}

TEST(BluetoothWin, GuidsCrossOverUnchanged) {
    const GUID id{0x8C7ED206, 0x3F8A, 0x4827, {0xB3, 0xAB, 0xAE, 0x9E, 0x1F, 0xAE, 0xFC, 0x6C}};
    EXPECT_TRUE(IsEqualGUID(platform::winrt::to_windows_guid(from_windows_guid(id)), id));
}

// Without Bluetooth or radio classes (as under Wine) every call ends with its absent result
// or an error, and within its limits.
class BluetoothWithoutRadios : public ::testing::Test {
  protected:
    // The test framework builds a new fixture object for each test, so the scope opens before the
    // body runs and closes after the body's own locals are gone.
    RoInitScope apartment_{false};
};

TEST_F(BluetoothWithoutRadios, ListingEndsWithinItsLimit) {
    // A steady clock cannot be set back or forward during the run. The five seconds on top of the
    // query limit leave room for work around the wait itself.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<BluetoothEntry> entries = list_bluetooth_devices();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              kBluetoothQueryLimit + std::chrono::seconds(5));
    // An empty list passes. Where devices do exist, each entry needs a name to show and the device
    // object that pairing goes through.
    for (const BluetoothEntry& e : entries) {
        EXPECT_FALSE(is_blank_name(e.name));
        EXPECT_TRUE(e.device_information);
    }
}

TEST_F(BluetoothWithoutRadios, QueriesStartOnlyWithASelector) {
    // A selector that failed to build is passed on as an error, and the query must answer with no
    // value instead of starting.
    EXPECT_FALSE(start_bluetooth_query(0, Result<platform::winrt::Hstring>(Error(kEFail))));
    // This fails just when a query starts although its selector cannot be built; with a good
    // selector, either answer is accepted.
    EXPECT_FALSE(start_bluetooth_query(1, bluetooth_selector(1)) && !bluetooth_selector(1).ok());
    EXPECT_FALSE(bluetooth_selector(2).ok());
    // Where the system takes a query, the flag follows the index and the operation runs.
    auto selector = platform::winrt::Hstring::from_utf8("System.Devices.Aep.ProtocolId:=\"{}\"");
    ASSERT_TRUE(selector.ok());
    const Result<platform::winrt::Hstring> given(std::move(selector).value());
    // No query at all is a valid answer here. If one starts, its operation may end in success,
    // failure or cancellation, as long as it ends within ten seconds.
    if (const std::optional<BluetoothQuery> query = start_bluetooth_query(1, given)) {
        EXPECT_TRUE(query->low_energy);
        EXPECT_TRUE(query->operation);
        EXPECT_NE(platform::winrt::wait_for_async(query->operation.get(), std::chrono::seconds(10))
                      .outcome,
                  platform::winrt::AsyncOutcome::timed_out);
    }
}

TEST_F(BluetoothWithoutRadios, ConnectingAnUnknownDeviceFails) {
    BluetoothEntry classic;
    classic.name = "Buds";
    classic.id = "Bluetooth#Bluetooth00:00:00:00:00:00-00:00:00:00:00:00";
    classic.paired = true;
    const auto classic_result = connect_bluetooth_device(classic);
    // An error passes, and so does a success with some other message; the one answer ruled out is
    // the text that claims a connection.
    EXPECT_FALSE(classic_result.ok() && classic_result.value().text == "已连接。");

    BluetoothEntry unpaired = classic;
    unpaired.paired = false;  // no device object to pair through
    EXPECT_FALSE(connect_bluetooth_device(unpaired).ok());

    BluetoothEntry low_energy = classic;
    low_energy.low_energy = true;
    const auto le_result = connect_bluetooth_device(low_energy);
    // The low energy path may report success for this device, but then it must not hand back a
    // session that somebody would have to close.
    if (le_result.ok()) {
        EXPECT_FALSE(le_result.value().session);
    }
    // Closing with no session must be harmless, so callers need no check of their own.
    close_gatt_session(nullptr);
}

TEST_F(BluetoothWithoutRadios, WakingAnAudioDeviceFindsNoEndpoint) {
    // The value is read without asking ok() first, so a default Guid has to give a successful
    // false. The made-up id below may give an error instead.
    EXPECT_FALSE(reconnect_bluetooth_audio(Guid{}).value());
    const Guid absent{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    const Result<bool> woken = reconnect_bluetooth_audio(absent);
    EXPECT_FALSE(woken.ok() && woken.value());
}

TEST_F(BluetoothWithoutRadios, RadiosReadAsAbsentAndSwitchesFail) {
    const Result<RadioStates> states = read_radio_states();
    if (states.ok()) {
        EXPECT_EQ(states.value(), (RadioStates{2, 2}));
    }
    // Access other than allowed is an ordinary false, not an error. With access allowed the switch
    // is really tried, and may then fail either way.
    const Result<bool> denied = set_radio_state(RadioKind::bluetooth, true, 2);
    ASSERT_TRUE(denied.ok());
    EXPECT_FALSE(denied.value());
    const Result<bool> allowed = set_radio_state(RadioKind::wifi, false, kRadioAccessAllowed);
    EXPECT_FALSE(allowed.ok() && allowed.value());
}

}  // namespace
}  // namespace vellora::quick_devices
