/*
 * Reads and switches the machine's radios by making Windows Runtime asynchronous calls and
 * blocking on each. Reading and switching both start from usable_radios, which fetches the list
 * and reads every entry; the rules in radios.hpp then fold the readings or pick the radios to ask.
 * Switching takes the access status as an argument and does not ask for it, so
 * request_radio_access has to run beforehand.
 */
#include <windows.h>

#include "quick_devices/radios_win.hpp"

#include <vector>

#include "base/com_win.hpp"
#include "platform/win/radios_abi_win.hpp"
#include "platform/win/winrt_win.hpp"
#include "quick_devices/bluetooth_win.hpp"

namespace vellora::quick_devices {
namespace {

namespace abi = platform::radios_abi;
using RadioList = platform::winrt::IVectorView<abi::IRadio*>;

Result<ComPtr<abi::IRadioStatics>> radio_statics() {
    return platform::winrt::activation_factory_as<abi::IRadioStatics>(abi::kRadioClass,
                                                                      abi::IID_IRadioStatics);
}

// Blocks until the operation completes or the limit passes. When T is an interface pointer, the
// value returned carries a reference that the caller must take over.
template <class T>
Result<T> await_value(platform::winrt::IAsyncOperation<T>* operation,
                      std::chrono::milliseconds limit) {
    const platform::winrt::AsyncWait wait =
        platform::winrt::wait_for_async(operation, limit, std::chrono::milliseconds(20));
    // Results may be fetched only from a completed operation, so a timeout or failure leaves here.
    if (!wait.completed()) {
        return async_wait_error(wait);
    }
    T value{};
    const HRESULT hr = operation->GetResults(&value);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    return value;
}

Result<ComPtr<RadioList>> all_radios() {
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<abi::IRadioStatics> statics, radio_statics());
    ComPtr<platform::winrt::IAsyncOperation<RadioList*>> operation;
    HRESULT hr = statics->GetRadiosAsync(operation.put());
    // The pointer is tested along with the result code, because it is dereferenced by the wait.
    if (FAILED(hr) || !operation) {
        return com_error(hr);
    }
    VELLORA_ASSIGN_OR_RETURN(RadioList* const raw, await_value(operation.get(), kRadioListLimit));
    // The raw pointer goes into a ComPtr at once, so the reference from GetResults is released on
    // every way out.
    ComPtr<RadioList> radios = ComPtr<RadioList>::attach(raw);
    if (!radios) {
        return com_error(S_OK);
    }
    return radios;
}

// Reads one radio's state, then (only for a usable one) its kind.
Result<std::optional<RadioReading>> read_radio(abi::IRadio* radio) {
    RadioReading reading;
    HRESULT hr = radio->get_State(&reading.state);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    // An empty optional means "skip this radio", which is different from an error: an error ends
    // the whole listing.
    if (!radio_usable(reading.state)) {
        return std::optional<RadioReading>();
    }
    hr = radio->get_Kind(&reading.kind);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    return std::optional<RadioReading>(reading);
}

// Keeps the interface beside its reading, so a switch can call the very radio that was judged.
struct Radio {
    ComPtr<abi::IRadio> radio;
    RadioReading reading;
};

Result<std::vector<Radio>> usable_radios() {
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<RadioList> list, all_radios());
    UINT32 size = 0;
    HRESULT hr = list->get_Size(&size);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    std::vector<Radio> radios;
    for (UINT32 i = 0; i < size; ++i) {
        ComPtr<abi::IRadio> radio;
        hr = list->GetAt(i, radio.put());
        // One entry that cannot be fetched fails the list; a partial list could show a kind as off
        // while its lit radio is missing.
        if (FAILED(hr) || !radio) {
            return com_error(hr);
        }
        VELLORA_ASSIGN_OR_RETURN(const std::optional<RadioReading> reading,
                                 read_radio(radio.get()));
        if (reading) {
            radios.push_back({std::move(radio), *reading});
        }
    }
    return radios;
}

}  // namespace

Result<RadioStates> read_radio_states() {
    VELLORA_ASSIGN_OR_RETURN(const std::vector<Radio> radios, usable_radios());
    std::vector<RadioReading> readings;
    for (const Radio& r : radios) {
        readings.push_back(r.reading);
    }
    return fold_radio_states(readings);
}

Result<std::int32_t> request_radio_access() {
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<abi::IRadioStatics> statics, radio_statics());
    ComPtr<platform::winrt::IAsyncOperation<INT32>> operation;
    const HRESULT hr = statics->RequestAccessAsync(operation.put());
    if (FAILED(hr) || !operation) {
        return com_error(hr);
    }
    return await_value(operation.get(), kRadioAccessLimit);
}

Result<bool> set_radio_state(RadioKind kind, bool on, std::int32_t access_status) {
    // Checked before any system call, so without access not even the list is fetched.
    if (!radio_switch_allowed(access_status)) {
        return false;
    }
    VELLORA_ASSIGN_OR_RETURN(const std::vector<Radio> radios, usable_radios());
    std::vector<std::int32_t> answers;
    // Radios are asked one after another, each with its own time limit: two of a kind can take up
    // to 20 seconds here, after the listing. An error ends the loop at once, and radios already
    // switched stay switched.
    for (const Radio& r : radios) {
        if (!radio_switch_target(r.reading, kind)) {
            continue;
        }
        ComPtr<platform::winrt::IAsyncOperation<INT32>> operation;
        const HRESULT hr = r.radio->SetStateAsync(wanted_radio_state(on), operation.put());
        if (FAILED(hr) || !operation) {
            return com_error(hr);
        }
        VELLORA_ASSIGN_OR_RETURN(const INT32 answer,
                                 await_value(operation.get(), kRadioSwitchLimit));
        answers.push_back(answer);
    }
    // A radio that refuses does not fail the call as long as another of its kind accepted.
    return radio_switch_succeeded(answers);
}

}  // namespace vellora::quick_devices
