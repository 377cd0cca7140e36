/*
 * Finds classic and Low Energy Bluetooth devices with two system queries that run side by side,
 * turns the results into ordered rows, and carries out the system calls for pairing and connecting
 * one of them. Small hand-written COM objects pass the wanted property names to each query. For a
 * connection, run_bluetooth_connect is given a WinrtConnectBackend, which keeps the opened device,
 * the session request and the session in its members, so the opening steps must succeed before the
 * steps that read their state. Paired audio devices are woken separately, by walking from a Core
 * Audio endpoint to the device behind it.
 */
#include <windows.h>

#include "quick_devices/bluetooth_win.hpp"

#include <devicetopology.h>
#include <mmdeviceapi.h>
#include <propvarutil.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <memory>
#include <new>

#include "base/utf.hpp"
#include "platform/winrt_signature.hpp"

namespace vellora::quick_devices {
namespace {

namespace abi = platform::devices_abi;
namespace bt = platform::bluetooth_abi;
using platform::winrt::AsyncOutcome;
using platform::winrt::Hstring;
using platform::winrt::IAsyncInfo;

// AsyncStatus values.
constexpr INT32 kAsyncStarted = 0;
constexpr INT32 kAsyncCompleted = 1;

// The endpoint's container: {8C7ED206-3F8A-4827-B3AB-AE9E1FAEFC6C}, 2.
constexpr PROPERTYKEY kDeviceContainerId = {
    {0x8C7ED206, 0x3F8A, 0x4827, {0xB3, 0xAB, 0xAE, 0x9E, 0x1F, 0xAE, 0xFC, 0x6C}}, 2};
// The Bluetooth audio property set; property 0 asks the device for a one-shot reconnect.
constexpr GUID kBluetoothAudioProperties = {
    0x7FA06C40, 0xB8F6, 0x4C7E, {0x85, 0x56, 0xE8, 0xC3, 0x3A, 0x12, 0xE5, 0x4D}};
constexpr ULONG kOneShotReconnect = 0;
constexpr ULONG kPropertyGet = 0x1;
// Unplugged endpoints are included because a device that still has to be reconnected need not have
// an active endpoint.
constexpr DWORD kRenderActiveOrUnplugged = DEVICE_STATE_ACTIVE | DEVICE_STATE_UNPLUGGED;

// Interfaces such as an iterable of strings have no fixed IID in the Windows Runtime; it is
// derived from the signature text. The signature must therefore match exactly, or the system will
// ask the list objects for an IID they do not answer to.
Result<GUID> iid_of(std::string_view signature) {
    VELLORA_ASSIGN_OR_RETURN(const Guid id, platform::winrt::parameterized_iid(signature));
    return platform::winrt::to_windows_guid(id);
}

Result<GUID> string_iterable_iid() {
    return iid_of(
        platform::winrt::pinterface_signature(platform::winrt::kIterableGeneric, {"string"}));
}

Result<GUID> string_iterator_iid() {
    return iid_of(platform::winrt::pinterface_signature(abi::kIteratorGeneric, {"string"}));
}

using Names = std::vector<std::wstring>;

// Follows the COM rule for returned arrays: the memory comes from CoTaskMemAlloc and the caller
// frees it. When the allocation fails the count is set to 0, so the caller sees an empty list
// along with the error.
HRESULT copy_iids(const GUID& own, ULONG* count, IID** iids) {
    if (count == nullptr || iids == nullptr) {
        return E_POINTER;
    }
    *iids = static_cast<IID*>(CoTaskMemAlloc(sizeof(IID)));
    if (*iids == nullptr) {
        *count = 0;
        return E_OUTOFMEMORY;
    }
    **iids = own;
    *count = 1;
    return S_OK;
}

// Creates a new string that the receiver owns and must delete. An empty text succeeds with a null
// HSTRING, which is how the Windows Runtime represents the empty string, so a null result is not a
// failure here.
HRESULT make_string(const std::wstring& text, HSTRING* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    return WindowsCreateString(text.data(), static_cast<UINT32>(text.size()), out);
}

// The shared part of the two list objects: reference counting and the identity interfaces.
// The objects never change after they are made, so any thread may use them.
template <class Interface>
class AgileObject : public Interface {
  public:
    // The argument is the computed IID of the interface the object implements. QueryInterface
    // compares against it and GetIids reports it.
    explicit AgileObject(const GUID& own) : own_(own) {}
    // Must stay virtual: Release deletes through this base class, and the derived objects have a
    // shared list of names to let go.
    virtual ~AgileObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        // The same pointer is returned for each accepted IID, which keeps COM identity intact: two
        // queries for IUnknown compare equal. Answering to IAgileObject tells COM that the object
        // may be called from other apartments without a proxy.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, abi::IID_IInspectableIdentity) ||
            IsEqualIID(iid, abi::IID_IAgileObject) || IsEqualIID(iid, own_)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because refs_ no longer exists once the object has
        // deleted itself. Reading the member again for the return value would touch freed memory.
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) override {
        return copy_iids(own_, count, iids);
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) override {
        // The null HSTRING given back is an empty class name, and the call still succeeds.
        if (name == nullptr) {
            return E_POINTER;
        }
        *name = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override {
        if (level == nullptr) {
            return E_POINTER;
        }
        *level = BaseTrust;
        return S_OK;
    }

  private:
    GUID own_;
    // Starts at 1, the reference of whoever created the object. That is why First hands out a new
    // iterator without AddRef and string_iterable attaches the pointer; an additional AddRef in
    // either place would leak the object.
    std::atomic<ULONG> refs_{1};
};

// A cursor over a list shared with the iterable that made it. The position runs from 0 to the
// number of names, and the position equal to that number means the end has been passed.
class StringIterator final : public AgileObject<abi::IStringIterator> {
  public:
    StringIterator(const GUID& own, std::shared_ptr<const Names> names)
        : AgileObject(own), names_(std::move(names)) {}

    HRESULT STDMETHODCALLTYPE get_Current(HSTRING* current) override {
        // The output is cleared first so that it holds null even when the position is past the
        // end. A null pointer is not rejected here but in make_string, so past the end the bounds
        // error is returned instead of E_POINTER.
        if (current != nullptr) {
            *current = nullptr;
        }
        const std::size_t at = at_.load();
        if (at >= names_->size()) {
            return abi::kEBounds;
        }
        return make_string((*names_)[at], current);
    }
    HRESULT STDMETHODCALLTYPE get_HasCurrent(::boolean* has_current) override {
        if (has_current == nullptr) {
            return E_POINTER;
        }
        *has_current = at_.load() < names_->size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveNext(::boolean* has_current) override {
        if (has_current == nullptr) {
            return E_POINTER;
        }
        // The position stops at the end instead of growing. With two names, the first call moves 0
        // to 1 and reports true, the second moves 1 to 2 and reports false, and further calls stay
        // at 2 and report false.
        std::size_t at = at_.load();
        if (at < names_->size()) {
            at = ++at_;
        }
        *has_current = at < names_->size();
        return S_OK;
    }
    // Copies names from the current position onward and moves past them. With three names,
    // position 1 and a capacity of 5, it writes two strings, sets actual to 2 and leaves the
    // position at 3. At the end it succeeds with actual 0. A null array is accepted only together
    // with a capacity of 0.
    HRESULT STDMETHODCALLTYPE GetMany(UINT32 capacity, HSTRING* items, UINT32* actual) override {
        if (actual == nullptr || (items == nullptr && capacity > 0)) {
            return E_POINTER;
        }
        *actual = 0;
        std::size_t at = at_.load();
        while (*actual < capacity && at < names_->size()) {
            if (const HRESULT hr = make_string((*names_)[at], &items[*actual]); FAILED(hr)) {
                // The caller gets either the whole batch or nothing: strings already made are
                // deleted, since with actual back at 0 the caller would not know to free them.
                for (UINT32 i = 0; i < *actual; ++i) {
                    WindowsDeleteString(items[i]);
                }
                *actual = 0;
                return hr;
            }
            ++*actual;
            ++at;
        }
        // Stored only after the whole batch succeeded, so a failed call leaves the position alone
        // and a retry begins at the same name.
        at_ = at;
        return S_OK;
    }

  private:
    std::shared_ptr<const Names> names_;
    std::atomic<std::size_t> at_{0};
};

class StringIterable final : public AgileObject<abi::IStringIterable> {
  public:
    // Takes the iterator's IID ready-made, so that First has nothing left to derive and can fail
    // only on a null argument or lack of memory.
    StringIterable(const GUID& own, const GUID& iterator, std::shared_ptr<const Names> names)
        : AgileObject(own), iterator_(iterator), names_(std::move(names)) {}

    // Each call makes an independent iterator at the first name. It shares ownership of the names,
    // so it stays usable after the iterable is released.
    HRESULT STDMETHODCALLTYPE First(abi::IStringIterator** first) override {
        if (first == nullptr) {
            return E_POINTER;
        }
        *first = new (std::nothrow) StringIterator(iterator_, names_);
        return *first == nullptr ? E_OUTOFMEMORY : S_OK;
    }

  private:
    GUID iterator_;
    std::shared_ptr<const Names> names_;
};

// Reads the state through IAsyncInfo, the interface that Windows Runtime operations have in
// common, so one function serves device queries and session requests alike. It does not wait.
Result<INT32> async_status(IUnknown* operation) {
    ComPtr<IAsyncInfo> info;
    HRESULT hr = operation->QueryInterface(platform::winrt::IID_IAsyncInfo, info.put_void());
    if (FAILED(hr) || !info) {
        return com_error(hr);
    }
    INT32 status = kAsyncStarted;
    hr = info->get_Status(&status);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    return status;
}

// Status 0 is started and 1 is completed; the remaining values, 2 for canceled and 3 for error,
// both become ended_otherwise. Results may be fetched only after completed.
RequestState request_state(INT32 status) {
    if (status == kAsyncStarted) {
        return RequestState::started;
    }
    return status == kAsyncCompleted ? RequestState::completed : RequestState::ended_otherwise;
}

// Only asks for cancellation: it does not wait for the operation to stop, and failures are ignored
// because the callers have already given up on the result.
void cancel_async(IUnknown* operation) {
    ComPtr<IAsyncInfo> info;
    if (SUCCEEDED(operation->QueryInterface(platform::winrt::IID_IAsyncInfo, info.put_void())) &&
        info) {
        info->Cancel();
    }
}

// Waits for the operation and takes its object; a wait that does not complete or a missing
// object is a failure.
template <class T>
Result<ComPtr<T>> await_object(platform::winrt::IAsyncOperation<T*>* operation,
                               std::chrono::milliseconds limit) {
    const platform::winrt::AsyncWait wait =
        platform::winrt::wait_for_async(operation, limit, std::chrono::milliseconds(20));
    // GetResults is valid only on a completed operation, so timeouts, cancellations and failures
    // have to leave here first.
    if (!wait.completed()) {
        return async_wait_error(wait);
    }
    ComPtr<T> result;
    const HRESULT hr = operation->GetResults(result.put());
    if (FAILED(hr) || !result) {
        return com_error(hr);
    }
    return result;
}

template <class T>
Result<ComPtr<T>> factory(const wchar_t* class_name, const GUID& iid) {
    return platform::winrt::activation_factory_as<T>(class_name, iid);
}

// Properties are looked up by name and arrive as boxed values, so each one is unwrapped through
// IPropertyValue. A missing key, an empty value or a value of another type gives nullopt, which
// keeps "not known" apart from a reported false. The conditions run left to right, and each
// depends on the one before it.
std::optional<bool> property_boolean(abi::IPropertyMapView* properties, std::string_view key) {
    ComPtr<IInspectable> value;
    ComPtr<abi::IPropertyValue> boxed;
    const Result<Hstring> name = Hstring::from_utf8(key);
    ::boolean flag = 0;
    if (properties == nullptr || !name.ok() ||
        FAILED(properties->Lookup(name.value().get(), value.put())) || !value ||
        FAILED(value->QueryInterface(abi::IID_IPropertyValue, boxed.put_void())) || !boxed ||
        FAILED(boxed->GetBoolean(&flag))) {
        return std::nullopt;
    }
    return flag != 0;
}

// Works like property_boolean for a GUID value. A failed lookup gives nullopt, not a zero GUID, so
// callers can tell a missing container from a reported one.
std::optional<Guid> property_guid(abi::IPropertyMapView* properties, std::string_view key) {
    ComPtr<IInspectable> value;
    ComPtr<abi::IPropertyValue> boxed;
    const Result<Hstring> name = Hstring::from_utf8(key);
    GUID id{};
    if (properties == nullptr || !name.ok() ||
        FAILED(properties->Lookup(name.value().get(), value.put())) || !value ||
        FAILED(value->QueryInterface(abi::IID_IPropertyValue, boxed.put_void())) || !boxed ||
        FAILED(boxed->GetGuid(&id))) {
        return std::nullopt;
    }
    return from_windows_guid(id);
}

// Reads each fact on its own, and a failed read leaves that fact at its default, so one missing
// property does not lose the device. Whether the facts suffice for a row is decided later by
// bluetooth_row.
BluetoothDeviceFacts read_facts(abi::IDeviceInformation* device, bool low_energy) {
    BluetoothDeviceFacts facts;
    facts.low_energy = low_energy;
    Hstring text;
    if (SUCCEEDED(device->get_Name(text.put()))) {
        facts.name = text.utf8();
    }
    ComPtr<abi::IDeviceInformation2> second;
    ComPtr<abi::IDeviceInformationPairing> pairing;
    if (SUCCEEDED(device->QueryInterface(abi::IID_IDeviceInformation2, second.put_void())) &&
        second && SUCCEEDED(second->get_Pairing(pairing.put())) && pairing) {
        // Set as soon as the pairing object exists, before the paired flag is read. If that read
        // fails, the device still counts as having pairing information and paired keeps its
        // default.
        facts.has_pairing = true;
        ::boolean flag = 0;
        if (SUCCEEDED(pairing->get_IsPaired(&flag))) {
            facts.paired = flag != 0;
        }
    }
    if (SUCCEEDED(device->get_Id(text.put()))) {
        facts.id = text.utf8();
    }
    ComPtr<abi::IPropertyMapView> properties;
    if (SUCCEEDED(device->get_Properties(properties.put())) && properties) {
        facts.connected = property_boolean(properties.get(), kIsConnectedProperty);
        facts.container_id = property_guid(properties.get(), kContainerIdProperty);
        facts.can_pair = property_boolean(properties.get(), kCanPairProperty);
    }
    return facts;
}

// Waits (sharing `deadline` with the other query) and gathers the query's devices; a query
// that fails or is still running at the deadline is cancelled and adds nothing.
void gather(const BluetoothQuery& query, Instant deadline, std::vector<BluetoothEntry>& found) {
    // Handed to await_device_query as the way to look at the operation's state; a failure to read
    // the status is passed on as an error instead of being taken for a state.
    const auto state = [&]() -> Result<RequestState> {
        VELLORA_ASSIGN_OR_RETURN(const INT32 status, async_status(query.operation.get()));
        return request_state(status);
    };
    if (!await_device_query(state, system_clock(), deadline)) {
        cancel_async(query.operation.get());
        return;
    }
    ComPtr<abi::IDeviceInformationCollection> devices;
    UINT32 size = 0;
    if (FAILED(query.operation->GetResults(devices.put())) || !devices ||
        FAILED(devices->get_Size(&size))) {
        return;
    }
    for (UINT32 i = 0; i < size; ++i) {
        ComPtr<abi::IDeviceInformation> device;
        // An entry that cannot be fetched is skipped and the rest of the collection is still read.
        if (FAILED(devices->GetAt(i, device.put())) || !device) {
            continue;
        }
        if (std::optional<BluetoothRow> row =
                bluetooth_row(read_facts(device.get(), query.low_energy))) {
            BluetoothEntry entry;
            // Assigns only the BluetoothRow part of the entry. The device object is moved in
            // afterwards, once read_facts is done with it, because pairing later needs that same
            // object.
            static_cast<BluetoothRow&>(entry) = std::move(*row);
            entry.device_information = std::move(device);
            found.push_back(std::move(entry));
        }
    }
}

// The system side of a connection attempt for one entry.
class WinrtConnectBackend final : public BluetoothConnectBackend {
  public:
    // Keeps a reference to the entry and not a copy, so the entry must outlive the backend.
    explicit WinrtConnectBackend(const BluetoothEntry& entry) : entry_(entry) {}
    // A session that was not taken out is closed here, so an attempt that ends early does not go
    // on holding the connection.
    ~WinrtConnectBackend() override { close_session(); }

    // Moves the session out, so the destructor finds nothing to close and the connection passes to
    // the caller.
    GattSession take_kept_session() { return std::move(session_); }

    // Starts pairing through the device object found by the query and blocks until it ends or
    // kBluetoothPairingLimit, two minutes, has passed. The value returned is the system's pairing
    // status as a number: success of this call means that an answer arrived, not that the devices
    // are now paired.
    Result<std::int32_t> pair() override {
        if (!entry_.device_information) {
            return com_error(S_OK);
        }
        VELLORA_ASSIGN_OR_RETURN(const ComPtr<abi::IDeviceInformation2> second,
                                 entry_.device_information.query<abi::IDeviceInformation2>(
                                     abi::IID_IDeviceInformation2));
        ComPtr<abi::IDeviceInformationPairing> pairing;
        HRESULT hr = second->get_Pairing(pairing.put());
        if (FAILED(hr) || !pairing) {
            return com_error(hr);
        }
        ComPtr<platform::winrt::IAsyncOperation<abi::IDevicePairingResult*>> operation;
        hr = pairing->PairAsync(operation.put());
        if (FAILED(hr) || !operation) {
            return com_error(hr);
        }
        VELLORA_ASSIGN_OR_RETURN(const ComPtr<abi::IDevicePairingResult> result,
                                 await_object(operation.get(), kBluetoothPairingLimit));
        INT32 status = 0;
        hr = result->get_Status(&status);
        if (FAILED(hr)) {
            return com_error(hr);
        }
        return status;
    }

    Result<bool> open_classic() override {
        VELLORA_ASSIGN_OR_RETURN(const auto statics,
                                 factory<bt::IBluetoothDeviceStatics>(
                                     bt::kBluetoothDeviceClass, bt::IID_IBluetoothDeviceStatics));
        VELLORA_ASSIGN_OR_RETURN(const Hstring id, Hstring::from_utf8(entry_.id));
        ComPtr<platform::winrt::IAsyncOperation<bt::IBluetoothDevice*>> operation;
        const HRESULT hr = statics->FromIdAsync(id.get(), operation.put());
        if (FAILED(hr) || !operation) {
            return com_error(hr);
        }
        // The device object is kept in a member because classic_connected reads the connection
        // status from it on later calls.
        VELLORA_ASSIGN_OR_RETURN(classic_, await_object(operation.get(), kBluetoothFetchLimit));
        return classic_connected();
    }

    // Can be called repeatedly to follow the connection. Without a device from open_classic it
    // gives an error and not false.
    Result<bool> classic_connected() override {
        INT32 status = 0;
        const HRESULT hr = classic_ ? classic_->get_ConnectionStatus(&status) : E_POINTER;
        if (FAILED(hr)) {
            return com_error(hr);
        }
        return status == bt::kConnectionConnected;
    }

    Result<bool> reconnect_audio(const Guid& container) override {
        return reconnect_bluetooth_audio(container);
    }

    // Fetches the device and reports whether it is connected already. The object stays in
    // low_energy_, which request_session needs, so this step has to come first.
    Result<bool> open_low_energy() override {
        VELLORA_ASSIGN_OR_RETURN(const auto statics, factory<bt::IBluetoothLEDeviceStatics>(
                                                         bt::kBluetoothLEDeviceClass,
                                                         bt::IID_IBluetoothLEDeviceStatics));
        VELLORA_ASSIGN_OR_RETURN(const Hstring id, Hstring::from_utf8(entry_.id));
        ComPtr<platform::winrt::IAsyncOperation<bt::IBluetoothLEDevice*>> operation;
        HRESULT hr = statics->FromIdAsync(id.get(), operation.put());
        if (FAILED(hr) || !operation) {
            return com_error(hr);
        }
        VELLORA_ASSIGN_OR_RETURN(low_energy_, await_object(operation.get(), kBluetoothFetchLimit));
        INT32 status = 0;
        hr = low_energy_->get_ConnectionStatus(&status);
        if (FAILED(hr)) {
            return com_error(hr);
        }
        return status == bt::kConnectionConnected;
    }

    Result<void> request_session() override {
        if (!low_energy_) {
            return com_error(E_POINTER);
        }
        // The session is requested by device id, and that id is available only on a later version
        // of the device interface. The path is therefore from the device to IBluetoothLEDevice4,
        // to the id, to the session class.
        VELLORA_ASSIGN_OR_RETURN(
            const ComPtr<bt::IBluetoothLEDevice4> fourth,
            low_energy_.query<bt::IBluetoothLEDevice4>(bt::IID_IBluetoothLEDevice4));
        ComPtr<bt::IBluetoothDeviceId> device_id;
        HRESULT hr = fourth->get_BluetoothDeviceId(device_id.put());
        if (FAILED(hr) || !device_id) {
            return com_error(hr);
        }
        VELLORA_ASSIGN_OR_RETURN(
            const auto statics,
            factory<bt::IGattSessionStatics>(bt::kGattSessionClass, bt::IID_IGattSessionStatics));
        // Only starts the request and returns. Progress is read with session_request_state, and
        // take_session collects the result.
        hr = statics->FromDeviceIdAsync(device_id.get(), session_request_.put());
        if (FAILED(hr) || !session_request_) {
            return com_error(hr);
        }
        return {};
    }

    Result<RequestState> session_request_state() override {
        if (!session_request_) {
            return com_error(E_POINTER);
        }
        VELLORA_ASSIGN_OR_RETURN(const INT32 status, async_status(session_request_.get()));
        return request_state(status);
    }

    void cancel_session_request() override {
        if (session_request_) {
            cancel_async(session_request_.get());
        }
    }

    // Call this only after session_request_state has reported completed. False means that the
    // session exists but cannot maintain a connection; it then stays in session_ and is closed
    // with the backend unless it is taken out.
    Result<bool> take_session() override {
        if (!session_request_) {
            return com_error(E_POINTER);
        }
        HRESULT hr = session_request_->GetResults(session_.put());
        if (FAILED(hr) || !session_) {
            return com_error(hr);
        }
        ::boolean can_maintain = 0;
        hr = session_->get_CanMaintainConnection(&can_maintain);
        if (FAILED(hr)) {
            return com_error(hr);
        }
        return can_maintain != 0;
    }

    // Success means only that the setting was accepted; whether the session has become active is
    // read with session_active.
    Result<void> maintain_session() override {
        const HRESULT hr = session_ ? session_->put_MaintainConnection(1) : E_POINTER;
        if (FAILED(hr)) {
            return com_error(hr);
        }
        return {};
    }

    Result<bool> session_active() override {
        INT32 status = 0;
        const HRESULT hr = session_ ? session_->get_SessionStatus(&status) : E_POINTER;
        if (FAILED(hr)) {
            return com_error(hr);
        }
        return status == bt::kSessionActive;
    }

    void close_session() override {
        // The session is moved away as it is closed, so a second call, such as the destructor's
        // after an explicit close, does nothing.
        if (session_) {
            close_gatt_session(std::move(session_));
        }
    }

  private:
    const BluetoothEntry& entry_;
    ComPtr<bt::IBluetoothDevice> classic_;
    ComPtr<bt::IBluetoothLEDevice> low_energy_;
    ComPtr<platform::winrt::IAsyncOperation<bt::IGattSession*>> session_request_;
    GattSession session_;
};

// Asks one endpoint's device to reconnect; true when the request went through.
bool wake_endpoint(IMMDeviceEnumerator* devices, IMMDevice* endpoint) {
    // The endpoint itself does not take the request. Its connector 0 leads to the other side of
    // the link, whose device id is looked up in the enumerator, and that device offers IKsControl.
    // A failure at any point on this path returns false.
    ComPtr<IDeviceTopology> topology;
    ComPtr<IConnector> connector;
    UniqueCoTaskString connected_to;
    if (FAILED(endpoint->Activate(__uuidof(IDeviceTopology), CLSCTX_ALL, nullptr,
                                  topology.put_void())) ||
        !topology || FAILED(topology->GetConnector(0, connector.put())) || !connector ||
        FAILED(connector->GetDeviceIdConnectedTo(connected_to.put())) ||
        connected_to.get() == nullptr) {
        return false;
    }
    ComPtr<IMMDevice> device;
    ComPtr<IKsControl> control;
    if (FAILED(devices->GetDevice(connected_to.get(), device.put())) || !device ||
        FAILED(device->Activate(__uuidof(IKsControl), CLSCTX_ALL, nullptr, control.put_void())) ||
        !control) {
        return false;
    }
    // The get request is itself the trigger, so no output buffer is passed and the returned size
    // is not used. Success means the driver accepted the request; the device may still be
    // reconnecting or out of reach.
    KSPROPERTY property{};
    property.Set = kBluetoothAudioProperties;
    property.Id = kOneShotReconnect;
    property.Flags = kPropertyGet;
    ULONG returned = 0;
    return SUCCEEDED(control->KsProperty(&property, sizeof(property), nullptr, 0, &returned));
}

// Endpoints of one physical device share its container id, which links an audio endpoint to a
// Bluetooth row. An endpoint whose id cannot be read or converted counts as not matching.
bool endpoint_in_container(IMMDevice* endpoint, const GUID& container) {
    ComPtr<IPropertyStore> store;
    UniquePropVariant value;
    GUID id{};
    return SUCCEEDED(endpoint->OpenPropertyStore(STGM_READ, store.put())) && store &&
           SUCCEEDED(store->GetValue(kDeviceContainerId, value.put())) &&
           SUCCEEDED(PropVariantToGUID(&value.get(), &id)) && IsEqualGUID(id, container);
}

}  // namespace

// Timeouts and cancellations get fixed codes: ERROR_TIMEOUT, 1460, becomes 0x800705B4 and
// ERROR_CANCELLED, 1223, becomes 0x800704C7. The other outcomes pass on the error stored in the
// wait.
Error async_wait_error(const platform::winrt::AsyncWait& wait) {
    switch (wait.outcome) {
        case AsyncOutcome::timed_out:
            return com_error(HRESULT_FROM_WIN32(ERROR_TIMEOUT));
        case AsyncOutcome::canceled:
            return com_error(HRESULT_FROM_WIN32(ERROR_CANCELLED));
        case AsyncOutcome::completed:
        case AsyncOutcome::failed:
            break;
    }
    return com_error(wait.error);
}

// The first three parts are copied as integers and the last eight bytes in order, so no byte
// swapping is involved.
Guid from_windows_guid(const GUID& id) noexcept {
    Guid g;
    g.data1 = id.Data1;
    g.data2 = id.Data2;
    g.data3 = id.Data3;
    std::copy(std::begin(id.Data4), std::end(id.Data4), g.data4.begin());
    return g;
}

Result<ComPtr<abi::IStringIterable>> string_iterable(const std::vector<std::string>& names) {
    VELLORA_ASSIGN_OR_RETURN(const GUID iterable, string_iterable_iid());
    VELLORA_ASSIGN_OR_RETURN(const GUID iterator, string_iterator_iid());
    // The names are converted once and then shared as a constant list by the iterable and its
    // iterators.
    auto wide = std::make_shared<Names>();
    for (const std::string& name : names) {
        wide->push_back(utf8_to_wide(name));
    }
    auto* object = new (std::nothrow) StringIterable(iterable, iterator, std::move(wide));
    if (object == nullptr) {
        return com_error(E_OUTOFMEMORY);
    }
    // Attaching takes over the reference the object was created with, so the count stays at 1.
    return ComPtr<abi::IStringIterable>::attach(object);
}

Result<Hstring> bluetooth_selector(std::size_t index) {
    Hstring selector;
    // Stays in place for an index other than 0 or 1, so such a call ends in an invalid-argument
    // error instead of an empty selector.
    HRESULT hr = E_INVALIDARG;
    if (index == 0) {
        VELLORA_ASSIGN_OR_RETURN(const auto statics,
                                 factory<bt::IBluetoothDeviceStatics>(
                                     bt::kBluetoothDeviceClass, bt::IID_IBluetoothDeviceStatics));
        hr = statics->GetDeviceSelector(selector.put());
    } else if (index == 1) {
        VELLORA_ASSIGN_OR_RETURN(const auto statics, factory<bt::IBluetoothLEDeviceStatics>(
                                                         bt::kBluetoothLEDeviceClass,
                                                         bt::IID_IBluetoothLEDeviceStatics));
        hr = statics->GetDeviceSelector(selector.put());
    }
    if (FAILED(hr)) {
        return com_error(hr);
    }
    return selector;
}

std::optional<BluetoothQuery> start_bluetooth_query(std::size_t index,
                                                    const Result<Hstring>& selector) {
    if (!selector.ok()) {
        return std::nullopt;
    }
    const auto statics = factory<abi::IDeviceInformationStatics>(
        abi::kDeviceInformationClass, abi::IID_IDeviceInformationStatics);
    // These are the same three keys that read_facts looks up. A key added there must be requested
    // here too, or its value may be missing from the results.
    const auto properties =
        string_iterable({std::string(kIsConnectedProperty), std::string(kContainerIdProperty),
                         std::string(kCanPairProperty)});
    if (!statics.ok() || !properties.ok()) {
        return std::nullopt;
    }
    BluetoothQuery query;
    query.low_energy = index == 1;
    if (FAILED(statics.value()->FindAllAsyncAqsFilterAndAdditionalProperties(
            selector.value().get(), properties.value().get(), query.operation.put())) ||
        !query.operation) {
        return std::nullopt;
    }
    return query;
}

std::vector<BluetoothEntry> list_bluetooth_devices() {
    std::array<std::optional<BluetoothQuery>, 2> queries;
    // Both queries are started before either is waited for, so they run at the same time. One that
    // could not start stays empty and is skipped below.
    for (std::size_t i = 0; i < queries.size(); ++i) {
        queries[i] = start_bluetooth_query(i, bluetooth_selector(i));
    }
    // One deadline covers both queries, so the waiting is bounded by a single kBluetoothQueryLimit
    // and not by two.
    const Instant deadline = system_clock().now() + kBluetoothQueryLimit;
    std::vector<BluetoothEntry> found;
    for (const std::optional<BluetoothQuery>& query : queries) {
        if (query) {
            gather(*query, deadline, found);
        }
    }
    // Copies only the row part of each entry, in the same order, so that the indexes returned by
    // bluetooth_list_order also fit the found list.
    std::vector<BluetoothRow> rows(found.begin(), found.end());
    std::vector<BluetoothEntry> listed;
    for (std::size_t i : bluetooth_list_order(rows)) {
        // Entries are moved out, so the order must name each index at most once; a repeated index
        // would yield an entry that has already been emptied.
        listed.push_back(std::move(found[i]));
    }
    return listed;
}

Result<BluetoothConnection> connect_bluetooth_device(const BluetoothEntry& entry) {
    WinrtConnectBackend backend(entry);
    VELLORA_ASSIGN_OR_RETURN(const ConnectReport report,
                             run_bluetooth_connect(entry, backend, system_clock()));
    BluetoothConnection connection;
    connection.text = std::string(report.text());
    // The session has to be taken before the backend goes out of scope, because its destructor
    // closes whatever it still holds. Without keeps_session, or when the attempt returns an error,
    // that closing is what ends the session.
    if (report.keeps_session) {
        connection.session = backend.take_kept_session();
    }
    return connection;
}

// Failing to reach the endpoint list is an error, while a problem with a single endpoint only
// moves on to the next. False therefore means that the list was read but no matching endpoint
// accepted the request.
Result<bool> reconnect_bluetooth_audio(const Guid& container) {
    if (is_zero_guid(container)) {
        return false;
    }
    ComPtr<IMMDeviceEnumerator> devices;
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                  __uuidof(IMMDeviceEnumerator), devices.put_void());
    if (FAILED(hr) || !devices) {
        return com_error(hr);
    }
    ComPtr<IMMDeviceCollection> endpoints;
    hr = devices->EnumAudioEndpoints(eRender, kRenderActiveOrUnplugged, endpoints.put());
    if (FAILED(hr) || !endpoints) {
        return com_error(hr);
    }
    UINT count = 0;
    hr = endpoints->GetCount(&count);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    const GUID wanted = platform::winrt::to_windows_guid(container);
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IMMDevice> endpoint;
        if (FAILED(endpoints->Item(i, endpoint.put())) || !endpoint ||
            !endpoint_in_container(endpoint.get(), wanted)) {
            continue;
        }
        // A container can have several endpoints, so the search goes on until one accepts the
        // request and then stops, leaving the others alone.
        if (wake_endpoint(devices.get(), endpoint.get())) {
            return true;
        }
    }
    return false;
}

// Takes the session by value, so the reference passed in is released on return. An empty session
// is accepted and ignored.
void close_gatt_session(GattSession session) {
    if (!session) {
        return;
    }
    // Maintaining is switched off before the close, so the system is no longer asked to hold the
    // connection even if the session offers no IClosable or closing it fails.
    session->put_MaintainConnection(0);
    ComPtr<bt::IClosable> closable;
    if (SUCCEEDED(session->QueryInterface(bt::IID_IClosable, closable.put_void())) && closable) {
        closable->Close();
    }
}

}  // namespace vellora::quick_devices
