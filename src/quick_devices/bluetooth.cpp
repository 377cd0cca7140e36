/*
 * Decides which found Bluetooth devices are listed, in what order, and how an attempt to connect
 * one proceeds. Device facts become rows, rows are sorted and merged into display indexes, and a
 * chosen row is then paired if needed and connected by the classic or the Low Energy path. The
 * backend makes the system calls, while the waits between checks and the deadlines run on the
 * `Clock` passed in. Expected endings come back as a `ConnectReport`; an error result is kept for
 * calls that failed.
 */
#include "quick_devices/bluetooth.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::quick_devices {
namespace {

// Zero-width characters such as U+200B aren't in the set, so a name made of them doesn't count as
// blank.
bool is_white_space(char32_t cp) noexcept {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

// `row` points into the caller's vector, which must stay unchanged while the order is worked out.
// The lowercase name is stored so that the sorts don't compute it at each comparison.
struct Keyed {
    std::size_t index;
    const BluetoothRow* row;
    std::string name_key;
};

// A row with a container never matches one without, even when their ids are equal. Two rows that
// both have a container are compared by it alone, so the classic and Low Energy entries of one
// device match despite different ids.
bool same_device(const BluetoothRow& a, const BluetoothRow& b) {
    const bool a_zero = is_zero_guid(a.container_id);
    if (a_zero != is_zero_guid(b.container_id)) {
        return false;
    }
    return a_zero ? a.id == b.id : a.container_id == b.container_id;
}

}  // namespace

// Empty text is blank. Text that can't be decoded as UTF-8 is not, so a device with a damaged name
// still gets listed.
bool is_blank_name(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        std::size_t len = 0;
        if (!decode_utf8_at(text, i, cp, len) || !is_white_space(cp)) {
            return false;
        }
        i += len;
    }
    return true;
}

bool is_zero_guid(const Guid& id) noexcept {
    return id == Guid{};
}

std::optional<BluetoothRow> bluetooth_row(const BluetoothDeviceFacts& facts) {
    if (!facts.has_pairing) {
        return std::nullopt;
    }
    const std::string name = facts.name.value_or(std::string());
    if (is_blank_name(name)) {
        return std::nullopt;
    }
    // An unreadable value counts as no: a device whose paired and can-pair states are both unknown
    // is dropped, while one known to be paired is kept whatever `can_pair` says.
    const bool paired = facts.paired.value_or(false);
    if (!paired && !facts.can_pair.value_or(false)) {
        return std::nullopt;
    }
    if (!facts.id) {
        return std::nullopt;
    }
    BluetoothRow row;
    row.name = name;
    row.id = *facts.id;
    // A missing container becomes the zero GUID, which makes `same_device` fall back to comparing
    // ids.
    row.container_id = facts.container_id.value_or(Guid{});
    row.paired = paired;
    row.connected = facts.connected.value_or(false);
    row.low_energy = facts.low_energy;
    return row;
}

std::vector<std::size_t> bluetooth_list_order(const std::vector<BluetoothRow>& rows) {
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        keyed.push_back({i, &rows[i], unicode_lower(rows[i].name)});
    }
    // This order decides which duplicate survives, as the loop below keeps the first row of each
    // device. Swapping `a` and `b` in the tie puts true first for connected and paired;
    // `low_energy` isn't swapped, so classic leads. If a headset's classic row is idle but its Low
    // Energy row is connected, the Low Energy row is kept.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(b.row->connected, b.row->paired, a.row->low_energy, a.name_key) <
               std::tie(a.row->connected, a.row->paired, b.row->low_energy, b.name_key);
    });
    std::vector<Keyed> kept;
    kept.reserve(keyed.size());
    for (Keyed& k : keyed) {
        const bool seen = std::any_of(kept.begin(), kept.end(),
                                      [&](const Keyed& e) { return same_device(*e.row, *k.row); });
        if (!seen) {
            kept.push_back(std::move(k));
        }
    }
    // Sorts again without `low_energy`, so that both kinds mix by name within each group instead
    // of classic devices all coming first.
    std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(b.row->connected, b.row->paired, a.name_key) <
               std::tie(a.row->connected, a.row->paired, b.name_key);
    });
    std::vector<std::size_t> order;
    order.reserve(kept.size());
    for (const Keyed& k : kept) {
        order.push_back(k.index);
    }
    return order;
}

bool await_device_query(const std::function<Result<RequestState>()>& state, Clock& clock,
                        Instant deadline, Duration poll) {
    Result<RequestState> now = state();
    // The state is read once before the loop and again after each pause, ahead of the clock. A
    // query that finishes during the last pause therefore still counts, and the wait can run past
    // the deadline by about one `poll`.
    while (now.ok() && now.value() == RequestState::started && clock.now() < deadline) {
        clock.sleep_for(poll);
        now = state();
    }
    return now.ok() && now.value() == RequestState::completed;
}

std::string_view connect_outcome_text(ConnectOutcome outcome) {
    switch (outcome) {
        case ConnectOutcome::pairing_cancelled:
            return "已取消配对。";
        case ConnectOutcome::pairing_failed:
            return "配对未完成，请确认设备仍在配对模式。";
        case ConnectOutcome::connected:
            return "已连接。";
        case ConnectOutcome::reconnect_pending:
            return "已请求连接，设备还未响应。";
        case ConnectOutcome::wake_on_device:
            return "设备已配对。请在设备端唤醒并发起连接。";
        case ConnectOutcome::no_response:
            return "设备未响应连接请求。";
        case ConnectOutcome::device_must_initiate:
            return "已配对，此设备需在设备端发起连接。";
    }
    // Reached only by a value outside the enum, since each listed ending returns above.
    return kConnectFailedText;
}

// A device that is already paired goes on like a newly paired one. Statuses other than the three
// known values count as a failure.
PairingStep pairing_step(std::int32_t status) noexcept {
    if (status == kPairingPaired || status == kPairingAlreadyPaired) {
        return PairingStep::proceed;
    }
    return status == kPairingCanceled ? PairingStep::cancelled : PairingStep::failed;
}

namespace {

ConnectReport ending(ConnectOutcome outcome, bool keeps_session = false) {
    return ConnectReport{outcome, keeps_session};
}

Result<ConnectReport> connect_classic(const BluetoothRow& row, BluetoothConnectBackend& backend,
                                      Clock& clock, const ConnectTiming& timing) {
    VELLORA_ASSIGN_OR_RETURN(const bool connected, backend.open_classic());
    if (connected) {
        return ending(ConnectOutcome::connected);
    }
    // An error here ends the same way as a refused request, with advice to wake the device, and
    // isn't passed on as the other calls' errors are.
    const Result<bool> requested = backend.reconnect_audio(row.container_id);
    if (!requested.ok() || !requested.value()) {
        return ending(ConnectOutcome::wake_on_device);
    }
    // The pause comes before each check, giving the device time to react. The default timing waits
    // 20 * 500 ms = 10 s, plus the time the checks take.
    for (int i = 0; i < timing.classic_checks; ++i) {
        clock.sleep_for(timing.classic_check_pause);
        VELLORA_ASSIGN_OR_RETURN(const bool now_connected, backend.classic_connected());
        if (now_connected) {
            return ending(ConnectOutcome::connected);
        }
    }
    return ending(ConnectOutcome::reconnect_pending);
}

// Everything after the session request, so that one place closes a session an error leaves.
Result<ConnectReport> hold_session(BluetoothConnectBackend& backend, Clock& clock,
                                   const ConnectTiming& timing, Instant deadline) {
    for (;;) {
        VELLORA_ASSIGN_OR_RETURN(const RequestState state, backend.session_request_state());
        // The state is looked at before the deadline decides anything, so a request that has
        // completed is used even if time has just run out. One still running or ended otherwise is
        // cancelled.
        if (state != RequestState::started || clock.now() >= deadline) {
            if (state != RequestState::completed) {
                backend.cancel_session_request();
                return ending(ConnectOutcome::no_response);
            }
            break;
        }
        clock.sleep_for(timing.session_request_poll);
    }
    VELLORA_ASSIGN_OR_RETURN(const bool can_maintain, backend.take_session());
    if (!can_maintain) {
        backend.close_session();
        return ending(ConnectOutcome::device_must_initiate);
    }
    // Has to follow `take_session`, and is asked only of a session that can maintain a connection.
    VELLORA_TRY(backend.maintain_session());
    for (;;) {
        VELLORA_ASSIGN_OR_RETURN(const bool active, backend.session_active());
        if (active) {
            return ending(ConnectOutcome::connected, true);
        }
        // Same deadline as the request above: if creating the session took 11 of the 12 seconds,
        // about one is left for it to become active. Activity is checked first, so at least one
        // look is made.
        if (clock.now() >= deadline) {
            backend.close_session();
            return ending(ConnectOutcome::no_response);
        }
        clock.sleep_for(timing.session_status_poll);
    }
}

Result<ConnectReport> connect_low_energy(BluetoothConnectBackend& backend, Clock& clock,
                                         const ConnectTiming& timing) {
    VELLORA_ASSIGN_OR_RETURN(const bool connected, backend.open_low_energy());
    if (connected) {
        return ending(ConnectOutcome::connected);
    }
    // Counted from after the device was fetched, so a slow fetch doesn't shorten the session's
    // time.
    const Instant deadline = clock.now() + timing.session_limit;
    VELLORA_TRY(backend.request_session());
    Result<ConnectReport> report = hold_session(backend, clock, timing, deadline);
    // Errors leave `hold_session` without closing anything, so it is done here. Its normal endings
    // have already cancelled or closed, or hand the open session to the caller, and must not be
    // closed again.
    if (!report.ok()) {
        backend.close_session();
    }
    return report;
}

}  // namespace

Result<ConnectReport> run_bluetooth_connect(const BluetoothRow& row,
                                            BluetoothConnectBackend& backend, Clock& clock,
                                            const ConnectTiming& timing) {
    if (!row.paired) {
        // An error from the pairing call is returned as an error; only a status that came back can
        // end as cancelled or failed.
        VELLORA_ASSIGN_OR_RETURN(const std::int32_t status, backend.pair());
        switch (pairing_step(status)) {
            case PairingStep::proceed:
                break;
            case PairingStep::cancelled:
                return ending(ConnectOutcome::pairing_cancelled);
            case PairingStep::failed:
                return ending(ConnectOutcome::pairing_failed);
        }
    }
    return row.low_energy ? connect_low_energy(backend, clock, timing)
                          : connect_classic(row, backend, clock, timing);
}

}  // namespace vellora::quick_devices
