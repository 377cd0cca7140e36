/*
 * Checks Bluetooth handling from raw device facts to a finished connection attempt. bluetooth_row
 * turns facts into a row or drops them, bluetooth_list_order merges duplicates and sorts what
 * remains, await_device_query limits the wait for a search, and run_bluetooth_connect pairs, opens
 * and wakes a device through a backend. A scripted backend and query stand in for the system. They
 * share a ManualClock with the code under test, so time passes only when that code waits, and
 * durations can be compared exactly without real delays.
 */
#include "quick_devices/bluetooth.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vellora::quick_devices {
namespace {

// Two different container ids. The values carry no meaning beyond being unequal to each other and
// to Guid{}, which marks a device without a container.
constexpr Guid kHeadset{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr Guid kKeyboard{0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};

// The baseline that is listed. can_pair is false, so the device stays in the list because of
// paired alone, and clearing paired is enough to drop it.
BluetoothDeviceFacts listable(std::string name) {
    BluetoothDeviceFacts f;
    f.name = std::move(name);
    f.has_pairing = true;
    f.paired = true;
    f.can_pair = false;
    f.id = "id";
    return f;
}

TEST(BluetoothRows, KeepsOnlyDevicesTheUserCanActOn) {
    const auto base = listable("Headset");
    struct Case {
        const char* what;
        BluetoothDeviceFacts facts;
        bool listed;
    };
    std::vector<Case> cases;
    cases.push_back({"paired", base, true});
    // f is reset to base before most cases, so each one differs from the listed baseline by a
    // single fact. push_back copies it, so later changes leave earlier cases alone.
    auto f = base;
    f.has_pairing = false;
    cases.push_back({"no pairing information", f, false});
    f = base;
    f.name = "   ";
    cases.push_back({"name of spaces", f, false});
    f = base;
    f.name = "\u3000\t";
    cases.push_back({"name of ideographic space and tab", f, false});
    f = base;
    f.name.reset();
    cases.push_back({"unreadable name", f, false});
    f = base;
    f.paired = false;
    cases.push_back({"unpaired, cannot pair", f, false});
    // f is still the unpaired device of the case above; only the ability to pair changes, which
    // brings it back into the list.
    f.can_pair = true;
    cases.push_back({"unpaired, can pair", f, true});
    f.can_pair.reset();
    cases.push_back({"unpaired, pairing ability unreadable", f, false});
    f = base;
    f.paired.reset();
    // Needed because the baseline cannot pair: with paired unreadable and can_pair false the
    // device would be dropped, and the case could not tell unreadable from unpaired.
    f.can_pair = true;
    cases.push_back({"paired flag unreadable counts as unpaired", f, true});
    f = base;
    f.id.reset();
    cases.push_back({"unreadable id", f, false});
    for (const Case& c : cases) {
        EXPECT_EQ(bluetooth_row(c.facts).has_value(), c.listed) << c.what;
    }
}

TEST(BluetoothRows, CarriesTheFactsAndDefaultsWhatIsMissing) {
    auto f = listable(" Keys ");
    f.id = "BTHLE#1";
    f.low_energy = true;
    const auto bare = bluetooth_row(f);
    ASSERT_TRUE(bare.has_value());
    // Container and connected were never set and fall back to Guid{} and false. The name keeps its
    // outer spaces: blankness is tested on it, but it is not trimmed.
    EXPECT_EQ(*bare, (BluetoothRow{" Keys ", "BTHLE#1", Guid{}, true, false, true}));

    f.connected = true;
    f.container_id = kKeyboard;
    EXPECT_EQ(*bluetooth_row(f), (BluetoothRow{" Keys ", "BTHLE#1", kKeyboard, true, true, true}));
}

TEST(BluetoothRows, BlankMeansOnlyWhiteSpace) {
    EXPECT_TRUE(is_blank_name(""));
    // The no-break space and the em space take several bytes each in UTF-8, so a check byte by
    // byte for ASCII spaces would not be enough.
    EXPECT_TRUE(is_blank_name(" \t\r\n\u00a0\u2003"));
    EXPECT_FALSE(is_blank_name(" a "));
    EXPECT_FALSE(is_blank_name("耳机"));
    EXPECT_FALSE(is_blank_name(" \xff "));  // not text at all: not blank either
}

BluetoothRow row(std::string name, std::string id, Guid container, bool paired, bool connected,
                 bool low_energy) {
    return BluetoothRow{std::move(name), std::move(id), container, paired, connected, low_energy};
}

// bluetooth_list_order returns indexes into rows, not rows. Turning them into ids makes both the
// order and the surviving duplicate visible in one comparison, and at() throws on an index out of
// range.
std::vector<std::string> listed_ids(const std::vector<BluetoothRow>& rows) {
    std::vector<std::string> ids;
    for (std::size_t i : bluetooth_list_order(rows)) {
        ids.push_back(rows.at(i).id);
    }
    return ids;
}

TEST(BluetoothList, OneDeviceFoundByBothQueriesIsListedOnce) {
    using Ids = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<BluetoothRow> rows;
        Ids expected;
    };
    // Two entries are one device when both have the same container, or when neither has one and
    // the ids match. Of the two, connected beats unconnected, then paired beats unpaired, then
    // classic beats Low Energy. The first case puts the Low Energy entry in front, so simply
    // keeping the first one found would fail.
    const Case cases[] = {
        {"same container: the classic entry wins",
         {row("Buds", "le", kHeadset, true, false, true),
          row("Buds", "classic", kHeadset, true, false, false)},
         Ids{"classic"}},
        {"the connected Low Energy entry beats an unconnected classic one",
         {row("Buds", "classic", kHeadset, true, false, false),
          row("Buds", "le", kHeadset, true, true, true)},
         Ids{"le"}},
        {"the paired Low Energy entry beats an unpaired classic one",
         {row("Buds", "classic", kHeadset, false, false, false),
          row("Buds", "le", kHeadset, true, false, true)},
         Ids{"le"}},
        {"without containers, equal ids are one device",
         {row("Pen", "same", Guid{}, true, false, true),
          row("Pen", "same", Guid{}, true, false, false)},
         Ids{"same"}},
        {"without containers, different ids are different devices",
         {row("Pen", "a", Guid{}, true, false, false), row("Pen", "b", Guid{}, true, false, false)},
         Ids{"a", "b"}},
        {"a container and no container never match, even with one id",
         {row("Pen", "x", kHeadset, true, false, false),
          row("Pen", "x", Guid{}, true, false, false)},
         Ids{"x", "x"}},
        {"different containers with one name are different devices",
         {row("Twin", "1", kHeadset, true, false, false),
          row("Twin", "2", kKeyboard, true, false, false)},
         Ids{"1", "2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed_ids(c.rows), c.expected) << c.what;
    }
}

TEST(BluetoothList, ConnectedThenPairedThenByNameIgnoringCase) {
    // No container and different ids, so nothing is merged and only the sorting is tested. "apple"
    // would lead by name but is unpaired and comes last, and "Mouse" leads because it is
    // connected. "Ähre" follows "zebra": names are compared by character code, where ä lies after
    // z, not by the alphabet of a language.
    const std::vector<BluetoothRow> rows = {
        row("apple", "unpaired-apple", Guid{}, false, false, false),
        row("zebra", "paired-zebra", Guid{}, true, false, false),
        row("Mouse", "connected-mouse", Guid{}, true, true, true),
        row("Banana", "paired-banana-le", Guid{}, true, false, true),
        row("banana", "paired-banana", Guid{}, true, false, false),
        row("Ähre", "paired-ahre", Guid{}, true, false, false),
    };
    // Low Energy before classic only decides which duplicate stays; in the list, names with equal
    // lowercase forms keep the order the first pass gave them (classic first).
    EXPECT_EQ(listed_ids(rows),
              (std::vector<std::string>{"connected-mouse", "paired-banana", "paired-banana-le",
                                        "paired-zebra", "paired-ahre", "unpaired-apple"}));
}

TEST(BluetoothList, EmptyStaysEmpty) {
    EXPECT_TRUE(bluetooth_list_order({}).empty());
}

// A query that completes `after` its start, or never; `broken` makes its state unreadable.
struct FakeQuery {
    // A reference to the clock that the waiting code moves on, so the query sees time pass between
    // two looks.
    ManualClock& clock;
    Instant started;
    // Counted from started, not from the first look. Empty means that the query never ends.
    std::optional<Duration> after;
    RequestState end = RequestState::completed;
    bool broken = false;
    // Counts the calls. Tests pass the query through std::ref, since a copy would keep the count
    // to itself.
    int looks = 0;
    Result<RequestState> operator()() {
        ++looks;
        if (broken) {
            return Error(kEFail);
        }
        // The moment itself counts, so a query set to finish at the deadline is finished when
        // looked at exactly then.
        if (after && clock.now() - started >= *after) {
            return end;
        }
        return RequestState::started;
    }
};

TEST(BluetoothQueries, ShareOneDeadline) {
    using std::chrono::seconds;
    ManualClock clock;
    const Instant start = clock.now();
    // One fixed point in time for both queries. Giving each its own limit would let the two waits
    // add up to twice kBluetoothQueryLimit.
    const Instant deadline = start + kBluetoothQueryLimit;
    FakeQuery classic{clock, start, seconds(4)};
    FakeQuery low_energy{clock, start, seconds(30)};
    // The classic query ends after 4 of the 10 seconds, which leaves 6 for the next one. That one
    // would need 30, so it is given up with the clock at exactly 10 seconds.
    EXPECT_TRUE(await_device_query(std::ref(classic), clock, deadline));
    EXPECT_EQ(clock.now() - start, seconds(4));
    // The Low Energy query only gets what is left of the ten seconds, then is given up.
    EXPECT_FALSE(await_device_query(std::ref(low_energy), clock, deadline));
    EXPECT_EQ(clock.now() - start, kBluetoothQueryLimit);

    // Already past the deadline: one look, no wait.
    FakeQuery late{clock, start, seconds(30)};
    EXPECT_FALSE(await_device_query(std::ref(late), clock, deadline));
    EXPECT_EQ(late.looks, 1);
    EXPECT_EQ(clock.now() - start, kBluetoothQueryLimit);
}

TEST(BluetoothQueries, OnlyACompletedQueryCounts) {
    using std::chrono::seconds;
    const struct {
        const char* what;
        std::optional<Duration> after;
        RequestState end;
        bool broken;
        bool taken;
    } cases[] = {
        {"completed", seconds(1), RequestState::completed, false, true},
        {"failed or cancelled", seconds(1), RequestState::ended_otherwise, false, false},
        {"state unreadable", std::nullopt, RequestState::completed, true, false},
        {"completed just at the deadline", kBluetoothQueryLimit, RequestState::completed, false,
         true},
    };
    for (const auto& c : cases) {
        // A new clock per case, so started and the deadline are both measured from the same
        // untouched moment.
        ManualClock clock;
        FakeQuery query{clock, clock.now(), c.after, c.end, c.broken};
        EXPECT_EQ(await_device_query(std::ref(query), clock, clock.now() + kBluetoothQueryLimit),
                  c.taken)
            << c.what;
    }
}

TEST(BluetoothOutcomes, EachEndingHasItsText) {
    const struct {
        ConnectOutcome outcome;
        const char* text;
    } cases[] = {
        {ConnectOutcome::pairing_cancelled, "已取消配对。"},
        {ConnectOutcome::pairing_failed, "配对未完成，请确认设备仍在配对模式。"},
        {ConnectOutcome::connected, "已连接。"},
        {ConnectOutcome::reconnect_pending, "已请求连接，设备还未响应。"},
        {ConnectOutcome::wake_on_device, "设备已配对。请在设备端唤醒并发起连接。"},
        {ConnectOutcome::no_response, "设备未响应连接请求。"},
        {ConnectOutcome::device_must_initiate, "已配对，此设备需在设备端发起连接。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connect_outcome_text(c.outcome), c.text);
    }
}

TEST(BluetoothOutcomes, PairingStatusesDecideWhetherToConnect) {
    const struct {
        std::int32_t status;
        PairingStep step;
    } cases[] = {
        {0, PairingStep::proceed}, {3, PairingStep::proceed}, {14, PairingStep::cancelled},
        {1, PairingStep::failed},  {2, PairingStep::failed},  {19, PairingStep::failed},
        {-1, PairingStep::failed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pairing_step(c.status), c.step) << c.status;
    }
}

// A backend that answers from a script and writes down each call.
class ScriptedBackend final : public BluetoothConnectBackend {
  public:
    explicit ScriptedBackend(ManualClock& clock) : clock_(clock) {}

    // The defaults describe a device that pairs, is not connected and has no audio endpoint, whose
    // session request succeeds but never turns active. A test changes only what its case is about.
    Result<std::int32_t> pairing = kPairingPaired;
    Result<bool> classic_open = false;
    std::deque<Result<bool>> classic_reads;  // then: not connected
    Result<bool> audio = false;
    Result<bool> le_open = false;
    Result<void> request = Result<void>();
    // The session request completes after this long; none: it never does.
    std::optional<Duration> request_takes = std::chrono::milliseconds(500);
    RequestState request_end = RequestState::completed;
    Result<bool> can_maintain = true;
    Result<void> maintain = Result<void>();
    // The session turns active after this long; none: it never does.
    std::optional<Duration> active_after;
    // Takes precedence over active_after, so the status read fails from the first look.
    std::optional<Error> active_error;

    // Holds one-off calls and the classic_connected looks. session_request_state and
    // session_active are polled and stay out of it, so the expected lists do not depend on how
    // often the code looks.
    std::vector<std::string> calls;
    Guid audio_container;
    bool session_open = false;

    Result<std::int32_t> pair() override { return log("pair", pairing); }
    Result<bool> open_classic() override { return log("open_classic", classic_open); }
    Result<bool> classic_connected() override {
        calls.push_back("classic_connected");
        if (classic_reads.empty()) {
            return false;
        }
        // One scripted answer is used up per look; once they run out, the device stays unconnected
        // for good.
        Result<bool> r = classic_reads.front();
        classic_reads.pop_front();
        return r;
    }
    Result<bool> reconnect_audio(const Guid& container) override {
        audio_container = container;
        return log("reconnect_audio", audio);
    }
    Result<bool> open_low_energy() override { return log("open_low_energy", le_open); }
    Result<void> request_session() override {
        calls.push_back("request_session");
        // request_takes runs from this moment, and active_after later runs from take_session, so
        // the two delays add up.
        requested_at_ = clock_.now();
        return request;
    }
    Result<RequestState> session_request_state() override {
        if (request_takes && clock_.now() - requested_at_ >= *request_takes) {
            return request_end;
        }
        return RequestState::started;
    }
    void cancel_session_request() override { calls.push_back("cancel_session_request"); }
    Result<bool> take_session() override {
        calls.push_back("take_session");
        // The session counts as open as soon as it has been handed over, even if the answer is
        // that it cannot be maintained. Only an error leaves it closed. The caller therefore has
        // to close it after a false answer.
        session_open = can_maintain.ok();
        taken_at_ = clock_.now();
        return can_maintain;
    }
    Result<void> maintain_session() override {
        calls.push_back("maintain_session");
        return maintain;
    }
    Result<bool> session_active() override {
        if (active_error) {
            return *active_error;
        }
        return active_after.has_value() && clock_.now() - taken_at_ >= *active_after;
    }
    void close_session() override {
        calls.push_back("close_session");
        session_open = false;
    }

  private:
    // Notes the call and returns a copy of the scripted answer, which stays in place for a
    // repeated call.
    template <class T>
    Result<T> log(const char* name, const Result<T>& r) {
        calls.push_back(name);
        return r;
    }
    ManualClock& clock_;
    Instant requested_at_{};
    Instant taken_at_{};
};

using Calls = std::vector<std::string>;

const Error kBroken(static_cast<HResult>(0x8007048Fu));  // device not connected

// The rows are unpaired, so pair has to be the first call. The expected lists stop right after it
// for a cancellation, a failure and an error, which proves that the device was not opened.
TEST(BluetoothConnect, PairingComesFirstAndItsEndingsStopTheAttempt) {
    const struct {
        const char* what;
        Result<std::int32_t> pairing;
        std::optional<ConnectOutcome> outcome;  // none: the attempt fails with the error
        Calls calls;
    } cases[] = {
        {"cancelled by the user", kPairingCanceled, ConnectOutcome::pairing_cancelled, {"pair"}},
        {"failed", 19, ConnectOutcome::pairing_failed, {"pair"}},
        {"pairing call failed", kBroken, std::nullopt, {"pair"}},
        {"already paired goes on",
         kPairingAlreadyPaired,
         ConnectOutcome::connected,
         {"pair", "open_classic"}},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        ScriptedBackend backend(clock);
        backend.pairing = c.pairing;
        // Connected as soon as it is opened, so the case that goes on ends there without waking
        // anything.
        backend.classic_open = true;
        const auto report =
            run_bluetooth_connect(row("Buds", "id", kHeadset, false, false, false), backend, clock);
        ASSERT_EQ(report.ok(), c.outcome.has_value()) << c.what;
        if (c.outcome) {
            EXPECT_EQ(report.value().outcome, *c.outcome) << c.what;
        }
        EXPECT_EQ(backend.calls, c.calls) << c.what;
    }
}

TEST(BluetoothConnect, ClassicDeviceIsWokenThroughItsAudioEndpoint) {
    const struct {
        const char* what;
        Result<bool> open;
        Result<bool> audio;
        std::deque<Result<bool>> reads;
        std::optional<ConnectOutcome> outcome;
        std::size_t reads_made;
        Duration waited;
    } cases[] = {
        {"already connected: the audio endpoints stay untouched",
         true,
         false,
         {},
         ConnectOutcome::connected,
         0,
         Duration::zero()},
        {"no endpoint of the container (a keyboard)",
         false,
         false,
         {},
         ConnectOutcome::wake_on_device,
         0,
         Duration::zero()},
        {"the wake-up failed",
         false,
         Result<bool>(kBroken),
         {},
         ConnectOutcome::wake_on_device,
         0,
         Duration::zero()},
        {"connects on the third look",
         false,
         true,
         {false, false, true},
         ConnectOutcome::connected,
         3,
         std::chrono::milliseconds(1500)},
        {"never comes",
         false,
         true,
         {},
         ConnectOutcome::reconnect_pending,
         20,
         std::chrono::seconds(10)},
        {"a failed look fails the attempt",
         false,
         true,
         {false, Result<bool>(kBroken)},
         std::nullopt,
         2,
         std::chrono::seconds(1)},
        {"fetching the device failed",
         Result<bool>(kBroken),
         true,
         {},
         std::nullopt,
         0,
         Duration::zero()},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        const Instant start = clock.now();
        ScriptedBackend backend(clock);
        backend.classic_open = c.open;
        backend.audio = c.audio;
        backend.classic_reads = c.reads;
        const auto report =
            run_bluetooth_connect(row("Buds", "id", kHeadset, true, false, false), backend, clock);
        ASSERT_EQ(report.ok(), c.outcome.has_value()) << c.what;
        if (c.outcome) {
            // The second value is false throughout: a classic connection does not depend on a
            // session that must be kept open.
            EXPECT_EQ(report.value(), (ConnectReport{*c.outcome, false})) << c.what;
        }
        EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "classic_connected"),
                  static_cast<std::ptrdiff_t>(c.reads_made))
            << c.what;
        EXPECT_EQ(clock.now() - start, c.waited) << c.what;
        // The row is paired already, so pairing must be skipped.
        EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "pair"), 0) << c.what;
    }
    ManualClock clock;
    ScriptedBackend backend(clock);
    (void)run_bluetooth_connect(row("Buds", "id", kHeadset, true, false, false), backend, clock);
    // The backend finds the audio endpoint by container, so the row's own container has to reach
    // it. The default answer of no endpoint is enough, as the container is noted before answering.
    EXPECT_EQ(backend.audio_container, kHeadset);
}

TEST(BluetoothConnect, LowEnergyDeviceIsHeldThroughAGattSession) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    struct Case {
        const char* what;
        std::optional<ConnectReport> report;  // none: the attempt fails with the error
        Duration waited;
        // Whether the attempt leaves the session open afterwards. Only a connection gained through
        // the session may do so; every other ending has to have closed it or never opened one.
        bool session_left_open;
        bool cancelled;
    };
    // A failed ASSERT returns from this lambda only, so the blocks that follow still run.
    auto run = [](const Case& c, ScriptedBackend& backend, ManualClock& clock) {
        const Instant start = clock.now();
        const auto report =
            run_bluetooth_connect(row("Band", "le", Guid{}, true, false, true), backend, clock);
        ASSERT_EQ(report.ok(), c.report.has_value()) << c.what;
        if (c.report) {
            EXPECT_EQ(report.value(), *c.report) << c.what;
        }
        EXPECT_EQ(clock.now() - start, c.waited) << c.what;
        EXPECT_EQ(backend.session_open, c.session_left_open) << c.what;
        EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "cancel_session_request"),
                  c.cancelled ? 1 : 0)
            << c.what;
    };
    {
        ManualClock clock;
        ScriptedBackend backend(clock);
        // A device that is connected when opened needs no session, so opening is the only call and
        // the report says that none is held.
        backend.le_open = true;
        run({"already connected",
             ConnectReport{ConnectOutcome::connected, false},
             {},
             false,
             false},
            backend, clock);
        EXPECT_EQ(backend.calls, (Calls{"open_low_energy"}));
    }
    {
        ManualClock clock;
        ScriptedBackend backend(clock);
        backend.active_after = seconds(3);
        // The request completes at 500 ms, the session is active 3 s later, seen on a 250 ms beat.
        run({"active after 3 s", ConnectReport{ConnectOutcome::connected, true},
             milliseconds(500) + seconds(3), true, false},
            backend, clock);
        // maintain_session comes after take_session, because there is nothing to maintain before.
        // The list has no close_session: closing here would give up the session that the report
        // says is held.
        EXPECT_EQ(backend.calls, (Calls{"open_low_energy", "request_session", "take_session",
                                        "maintain_session"}));
    }
    {
        ManualClock clock;
        ScriptedBackend backend(clock);
        // The 12 seconds include the 500 ms of the request; they are one limit for the whole
        // attempt, not a new one once the session is there. The session was opened on the way, so
        // the attempt has to close it.
        run({"never active", ConnectReport{ConnectOutcome::no_response, false}, seconds(12), false,
             false},
            backend, clock);
    }
    {
        ManualClock clock;
        ScriptedBackend backend(clock);
        // Without a time the request never completes. The attempt uses up its 12 seconds and
        // cancels the request, so that it is not left running.
        backend.request_takes.reset();
        run({"the session never comes", ConnectReport{ConnectOutcome::no_response, false},
             seconds(12), false, true},
            backend, clock);
    }
    {
        ManualClock clock;
        ScriptedBackend backend(clock);
        // A request that ends badly is not waited for any longer: the attempt stops at 500 ms
        // instead of 12 seconds. It counts as no response, not as an error, and
        // cancel_session_request is still called.
        backend.request_end = RequestState::ended_otherwise;
        run({"the session request fails", ConnectReport{ConnectOutcome::no_response, false},
             milliseconds(500), false, true},
            backend, clock);
    }
    {
        ManualClock clock;
        ScriptedBackend backend(clock);
        // A readable "no" is an outcome of its own, not an error. The session has been taken by
        // then, so closing it must be the last call.
        backend.can_maintain = false;
        run({"cannot maintain", ConnectReport{ConnectOutcome::device_must_initiate, false},
             milliseconds(500), false, false},
            backend, clock);
        EXPECT_EQ(backend.calls.back(), "close_session");
    }
    {
        ManualClock clock;
        ScriptedBackend backend(clock);
        // The error is passed on to the caller, but only after the session taken just before has
        // been closed.
        backend.maintain = Result<void>(kBroken);
        run({"maintaining fails: the session is closed", std::nullopt, milliseconds(500), false,
             false},
            backend, clock);
    }
    {
        ManualClock clock;
        ScriptedBackend backend(clock);
        // No time passes between taking the session and the first status read, so the failure
        // shows at 500 ms, when the request completes.
        backend.active_error = kBroken;
        run({"reading the status fails: the session is closed", std::nullopt, milliseconds(500),
             false, false},
            backend, clock);
    }
    {
        ManualClock clock;
        ScriptedBackend backend(clock);
        // Here the request cannot even be started, unlike the one above that ends badly. The
        // attempt fails with the error at once, with no wait, nothing to cancel and no session to
        // close.
        backend.request = Result<void>(kBroken);
        run({"no session can be asked for", std::nullopt, {}, false, false}, backend, clock);
    }
}

}  // namespace
}  // namespace vellora::quick_devices
