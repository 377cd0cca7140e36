/*
 * Connects the panel's workers to the real Windows services. Most calls forward straight to the
 * device modules; radio access, Bluetooth and the app catalogue need extra steps here. A radio
 * request is made on the calling thread, packed into a stream and unpacked on the worker that
 * waits for it. Listing Bluetooth devices stores their entries so that a later connect can find
 * the device object behind a plain row, and a mutex guards that store because several workers may
 * call at once.
 */
#include <windows.h>

#include "quick_controls/panel_workers_win.hpp"

#include <objbase.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/channel.hpp"
#include "base/com_win.hpp"
#include "lighting/storage.hpp"
#include "platform/win/radios_abi_win.hpp"
#include "platform/win/winrt_win.hpp"
#include "quick_controls/panel_workers_threads.hpp"
#include "quick_controls/quick_controls_win.hpp"
#include "quick_devices/bluetooth_win.hpp"
#include "quick_devices/night_light_win.hpp"
#include "quick_devices/radios_win.hpp"
#include "quick_devices/volume_win.hpp"
#include "quick_devices/wifi_win.hpp"
#include "shell/pin_catalog/catalog_win.hpp"

namespace vellora::quick_controls {
namespace {

namespace radios_abi = platform::radios_abi;
using RadioAccessOperation = platform::winrt::IAsyncOperation<INT32>;

// IAsyncOperation<Windows.Devices.Radios.RadioAccessStatus>, the parameterised interface's IID.
constexpr GUID kIidRadioAccessOperation{
    0x21FB30EF, 0x072F, 0x502C, {0x98, 0x98, 0xD0, 0xC3, 0xB2, 0xCD, 0x9A, 0xC5}};

// The access request made on the UI thread, marshalled for the worker that waits for it. An
// operation that is agile arrives as itself; any other reaches its own apartment through a proxy.
class MarshalledRadioAccess final : public RadioAccessRequest {
  public:
    // Takes over the caller's reference to the stream without adding one.
    explicit MarshalledRadioAccess(IStream* stream) : stream_(stream) {}
    // A copy would hold the same stream and release it a second time.
    MarshalledRadioAccess(const MarshalledRadioAccess&) = delete;
    MarshalledRadioAccess& operator=(const MarshalledRadioAccess&) = delete;
    ~MarshalledRadioAccess() override {
        // The stream is still here only when nobody awaited the request. The marshalled data
        // inside holds its own reference to the operation, so it must be released before the
        // stream; releasing the stream alone would leak that reference.
        if (stream_ != nullptr) {
            CoReleaseMarshalData(stream_);
            stream_->Release();
        }
    }

    Result<std::int32_t> await() override {
        // The member is emptied before anything else, so the destructor cannot release the stream
        // again. This makes the wait one-shot: a second call finds null and returns E_POINTER.
        IStream* stream = std::exchange(stream_, nullptr);
        if (stream == nullptr) {
            return com_error(E_POINTER);
        }
        ComPtr<RadioAccessOperation> operation;
        // Releases the stream whatever the outcome.
        HRESULT hr =
            CoGetInterfaceAndReleaseStream(stream, kIidRadioAccessOperation, operation.put_void());
        if (FAILED(hr) || !operation) {
            return com_error(hr);
        }
        const platform::winrt::AsyncWait wait = platform::winrt::wait_for_async(
            operation.get(), quick_devices::kRadioAccessLimit, std::chrono::milliseconds(20));
        // GetResults may be called only on a completed operation, so a wait that ended in any
        // other way returns its error first.
        if (!wait.completed()) {
            return quick_devices::async_wait_error(wait);
        }
        INT32 status = 0;
        hr = operation->GetResults(&status);
        if (FAILED(hr)) {
            return com_error(hr);
        }
        return status;
    }

  private:
    IStream* stream_ = nullptr;
};

class SystemDeviceServices final : public DeviceServices {
  public:
    Result<quick_devices::RadioStates> read_radio_states() override {
        return quick_devices::read_radio_states();
    }

    // Each step that fails returns null, which the radio toggle later treats as access not
    // granted. The local reference to the operation ends with this method; the marshalled one in
    // the stream keeps it reachable for the worker.
    std::unique_ptr<RadioAccessRequest> request_radio_access() override {
        auto statics = platform::winrt::activation_factory_as<radios_abi::IRadioStatics>(
            radios_abi::kRadioClass, radios_abi::IID_IRadioStatics);
        if (!statics) {
            return nullptr;
        }
        ComPtr<RadioAccessOperation> operation;
        HRESULT hr = (*statics)->RequestAccessAsync(operation.put());
        if (FAILED(hr) || !operation) {
            return nullptr;
        }
        IStream* stream = nullptr;
        // Has to run on the thread that obtained the operation. A raw pointer must not simply be
        // carried into another apartment, so the worker gets its own valid pointer from the
        // stream.
        hr = CoMarshalInterThreadInterfaceInStream(kIidRadioAccessOperation, operation.get(),
                                                   &stream);
        if (FAILED(hr) || stream == nullptr) {
            return nullptr;
        }
        return std::make_unique<MarshalledRadioAccess>(stream);
    }

    Result<bool> set_radio_state(quick_devices::RadioKind kind, bool on,
                                 std::int32_t access_status) override {
        return quick_devices::set_radio_state(kind, on, access_status);
    }

    Result<quick_devices::VolumeState> read_master_volume() override {
        return quick_devices::read_master_volume();
    }

    Result<void> toggle_master_mute() override { return quick_devices::toggle_master_mute(); }

    std::uint8_t read_night_light() override { return quick_devices::night_light_enabled(); }

    bool set_night_light(bool on) override { return quick_devices::set_night_light(on); }

    std::optional<std::string> connected_wifi_name() override {
        return quick_devices::connected_wifi_name();
    }

    std::vector<quick_devices::WifiNetwork> list_wifi_networks(bool scan) override {
        return quick_devices::list_wifi_networks(scan);
    }

    bool connect_wifi_network(const quick_devices::WifiNetwork& network,
                              const SecretBuffer& key) override {
        return quick_devices::connect_wifi_network(network, key);
    }

    // Builds the plain rows and the keyed entries side by side, then swaps the new map in as a
    // whole, so a connect running at the same time sees either the old list or the new one and
    // never a mixture.
    std::vector<quick_devices::BluetoothRow> list_bluetooth_devices() override {
        std::vector<quick_devices::BluetoothEntry> entries =
            quick_devices::list_bluetooth_devices();
        std::vector<quick_devices::BluetoothRow> rows;
        std::map<std::string, quick_devices::BluetoothEntry> listed;
        for (auto& entry : entries) {
            // The row is copied out before the next line moves the entry away; in the other order
            // it would copy emptied fields.
            rows.push_back(static_cast<const quick_devices::BluetoothRow&>(entry));
            // If two entries share an id, the later one wins in the map, while both remain as
            // rows.
            listed.insert_or_assign(entry.id, std::move(entry));
        }
        std::map<std::string, quick_devices::BluetoothEntry> previous;
        {
            std::lock_guard lock(mutex_);
            // The old entries are moved out under the lock but destroyed after it is released, so
            // letting go of device objects does not hold up another worker.
            previous = std::exchange(bluetooth_, std::move(listed));
        }
        return rows;  // `previous` lets go of the older device objects here, in the apartment
    }

    Result<BluetoothConnectReply> connect_bluetooth_device(
        const quick_devices::BluetoothRow& row) override {
        quick_devices::BluetoothEntry entry;
        {
            std::lock_guard lock(mutex_);
            if (auto it = bluetooth_.find(row.id); it != bluetooth_.end()) {
                // Copied, not referenced: the lock ends before the slow connection attempt, and a
                // new listing may replace the map meanwhile. The copy keeps the entry valid until
                // the attempt is over.
                entry = it->second;
            }
        }
        // A row the last list did not hold is tried as it is; without its device object a
        // device that still needs pairing fails with the ordinary failure text.
        static_cast<quick_devices::BluetoothRow&>(entry) = row;
        // A failure returns from here, and device_action then supplies the general failure text.
        VELLORA_ASSIGN_OR_RETURN(quick_devices::BluetoothConnection connection,
                                 quick_devices::connect_bluetooth_device(entry));
        BluetoothConnectReply reply;
        reply.text = std::move(connection.text);
        // Without a session the reply's connection stays null and there is nothing to keep.
        // Otherwise the session moves to the heap behind a void pointer, whose deleter casts back
        // to the real type so that its destructor runs.
        if (connection.session) {
            reply.connection = std::shared_ptr<void>(
                new quick_devices::GattSession(std::move(connection.session)),
                [](void* session) { delete static_cast<quick_devices::GattSession*>(session); });
        }
        return reply;
    }

    Result<std::vector<quick_devices::OutputDevice>> list_output_devices() override {
        return quick_devices::list_output_devices();
    }

    Result<bool> set_default_output_device(const std::string& id) override {
        return quick_devices::set_default_output_device(id);
    }

    std::optional<std::vector<appearance::App>> running_catalog_apps() override {
        auto [sender, receiver] = make_channel<shell::RunningCatalogReply>(1);
        // Called directly on this worker thread, not started as another job. The try_recv below
        // does not wait, so the reply must already be in the channel when this call returns; the
        // single slot is enough to hold it.
        shell::catalog_with_running_job(0, std::move(sender));
        shell::RunningCatalogReply reply;
        if (receiver.try_recv(reply) != RecvStatus::Value) {
            return std::nullopt;
        }
        return std::move(reply.apps);
    }

  private:
    std::mutex mutex_;
    // The entries of the latest listing by device id, empty until the first one. Read or replace
    // it only while holding the mutex.
    std::map<std::string, quick_devices::BluetoothEntry> bluetooth_;
};

}  // namespace

std::shared_ptr<DeviceServices> make_system_device_services() {
    return std::make_shared<SystemDeviceServices>();
}

// Each call creates its own services, so two sets of workers do not share a Bluetooth list.
// Platform and clock stay null here, which selects the system's own, and the lighting folder is
// looked up anew on every use.
std::shared_ptr<PanelWorkers> make_panel_workers(lighting::RecipeOwnerToken recipe_owner) {
    PanelWorkerSetup setup;
    setup.devices = make_system_device_services();
    setup.lighting_folder = [] { return lighting::lighting_dir(); };
    setup.recipe_owner = std::move(recipe_owner);
    return make_thread_panel_workers(std::move(setup));
}

std::shared_ptr<PanelWorkers> make_panel_workers() {
    // The new token goes straight to the workers and the caller keeps no copy. Use the other
    // overload when recipe animations must follow a token the caller holds.
    return make_panel_workers(lighting::make_recipe_owner());
}

}  // namespace vellora::quick_controls
