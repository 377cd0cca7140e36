/*
 * Moves the panel's blocking jobs onto detached threads, each owning its input and the sending end
 * of its reply. Device jobs share one runner that enters the apartment, borrows the services and
 * sends the result, while lighting jobs hand their sender on to a job function. The remaining
 * calls, such as the folder lookup, the saved-account check and the controller refresh, run
 * directly on the caller's thread. Threads take copies of what they need from the setup and never
 * refer back to the workers object, so a job may outlast it.
 */
#include "quick_controls/panel_workers_threads.hpp"

#include <string>
#include <system_error>
#include <utility>

#include "base/detached_thread.hpp"
#include "lighting/auth/login.hpp"
#include "lighting/controls/lamp_controller.hpp"
#include "lighting/lamp_jobs.hpp"
#include "quick_controls/panel_lamp_workers.hpp"

namespace vellora::quick_controls {
namespace {

// Runs `work(services)` on a detached thread inside the multithreaded apartment and sends what
// it returns. The thread's own reference to the services ends before the apartment does, so
// system objects they hold are never released outside it. Without an apartment nothing is sent
// and the panel sees the channel close.
template <typename T, typename Work>
void run_device_job(const std::shared_ptr<DeviceServices>& devices, Sender<T> reply, Work work) {
    (void)start_detached_thread(
        [held = devices, reply = std::move(reply), work = std::move(work)]() mutable {
            // Declared first so that it is destroyed last, after every local below it.
            lighting::WorkerApartment apartment;
            if (!apartment.ok()) {
                return;
            }
            // Moved out of the capture into a local because captures live until the closure itself
            // is destroyed, which is after the apartment has been left.
            std::shared_ptr<DeviceServices> services = std::move(held);
            auto result = work(*services);
            // Released before the send, so by the time the panel reacts to the answer this thread
            // no longer holds the services.
            services.reset();
            // An empty result sends nothing; the sender then goes away with the closure and the
            // channel closes. The result of the send is ignored because a panel that has stopped
            // listening needs no answer.
            if (result) {
                (void)reply.try_send(T(std::move(*result)));
            }
        },
        "panel device job");
}

// The setup does not change once the constructor is done; the methods only read or copy from it.
class ThreadPanelWorkers final : public PanelWorkers {
  public:
    explicit ThreadPanelWorkers(PanelWorkerSetup setup) : setup_(std::move(setup)) {
        // The power job dereferences the clock without a test, so a null pointer has to be
        // replaced here.
        if (setup_.clock == nullptr) {
            setup_.clock = &system_clock();
        }
    }

    void run_device_refresh(Sender<DeviceStatus> reply) override {
        // The runner tests its result as an optional, so a snapshot that always exists is wrapped
        // in one.
        run_device_job(setup_.devices, std::move(reply), [](DeviceServices& devices) {
            return std::optional<DeviceStatus>(device_refresh(devices));
        });
    }

    void run_list_job(QuickPage page, Sender<ActionResult> reply) override {
        // A page without a list, or an unreadable app catalogue, yields none here, and the panel
        // gets a closed channel instead of an empty list.
        run_device_job(setup_.devices, std::move(reply),
                       [page](DeviceServices& devices) { return list_page_rows(devices, page); });
    }

    void run_radio_toggle(std::uint32_t bit, std::uint8_t shown, QuickPage page,
                          Sender<ActionResult> reply) override {
        // Asked here, on the caller's thread, as the system wants; answered on the worker.
        std::shared_ptr<RadioAccessRequest> access;
        // A bit that names no radio raises no access request, so the user is not prompted for
        // nothing. The job still starts and answers with a failed outcome, which keeps the slot
        // from ending without a reply.
        if (radio_kind_for_bit(bit)) {
            access = setup_.devices->request_radio_access();
        }
        // The closure owns the request, which keeps it alive for the whole wait on the worker. The
        // pointer passed on is null when no request was made.
        run_device_job(setup_.devices, std::move(reply),
                       [access = std::move(access), bit, shown, page](DeviceServices& devices) {
                           return std::optional<action_result::Outcome>(
                               radio_toggle(devices, access.get(), bit, shown, page));
                       });
    }

    void run_mute_toggle(Sender<ActionResult> reply) override {
        run_device_job(setup_.devices, std::move(reply), [](DeviceServices& devices) {
            return std::optional<action_result::Mute>(mute_toggle(devices));
        });
    }

    void run_night_light_toggle(std::uint8_t shown_before, Sender<ActionResult> reply) override {
        run_device_job(setup_.devices, std::move(reply), [shown_before](DeviceServices& devices) {
            return std::optional<action_result::NightLight>(
                night_light_toggle(devices, shown_before));
        });
    }

    void run_device_action(QuickPage page, PanelRow row, SecretBuffer password,
                           Sender<ActionResult> reply) override {
        // The lambda is mutable because the password is wiped in place: the buffer moved in here
        // is the one that device_action clears.
        run_device_job(setup_.devices, std::move(reply),
                       [page, row = std::move(row),
                        password = std::move(password)](DeviceServices& devices) mutable {
                           return device_action(devices, page, row, password);
                       });
    }

    // The lighting jobs bypass the device runner: they use no DeviceServices, and the job function
    // receives the sender itself instead of returning a result to be sent.
    void run_lamp_read(LampJobArgument argument, Sender<lighting::LampResult> reply) override {
        (void)start_detached_thread(
            [argument = std::move(argument), reply = std::move(reply)]() mutable {
                lighting::read_lamp_job(std::move(argument.client), std::move(argument.lamp),
                                        std::move(reply));
            },
            "lamp read job");
    }

    void run_lamp_refresh(LampJobArgument argument, Sender<ActionResult> reply) override {
        (void)start_detached_thread(
            [argument = std::move(argument), reply = std::move(reply)]() mutable {
                lamp_refresh_job(std::move(argument), std::move(reply));
            },
            "lamp refresh job");
    }

    // The clock is captured as a plain pointer and used on the detached thread. Nothing here owns
    // it, so a clock given in the setup must outlive every power job started with it.
    void run_lamp_power(LampJobArgument argument, std::uint8_t requested,
                        Sender<ActionResult> reply) override {
        (void)start_detached_thread(
            [argument = std::move(argument), requested, reply = std::move(reply),
             clock = setup_.clock]() mutable {
                lighting_switch_job(std::move(argument), requested, std::move(reply), *clock);
            },
            "lamp power job");
    }

    // Takes the client directly instead of a LampJobArgument, since listing must also work when
    // there is no current lamp.
    void run_lamp_list(std::shared_ptr<lighting::SharedLightingClient> client,
                       std::optional<lighting::LampState> current,
                       Sender<ActionResult> reply) override {
        (void)start_detached_thread(
            [client = std::move(client), current = std::move(current),
             reply = std::move(reply)]() mutable {
                lamp_list_job(std::move(client), std::move(current), std::move(reply));
            },
            "lamp list job");
    }

    void run_seat_sensing(LampJobArgument argument, bool on, Sender<ActionResult> reply) override {
        (void)start_detached_thread(
            [argument = std::move(argument), on, reply = std::move(reply)]() mutable {
                lamp_seat_sensing_job(std::move(argument), on, std::move(reply));
            },
            "seat sensing job");
    }

    // Name and value are taken by value and moved in, as the thread may still be running after the
    // caller's own variables are gone.
    void run_set_property(LampJobArgument argument, std::string name, json::Value value,
                          Sender<ActionResult> reply) override {
        (void)start_detached_thread(
            [argument = std::move(argument), name = std::move(name), value = std::move(value),
             reply = std::move(reply)]() mutable {
                lamp_set_property_job(std::move(argument), std::move(name), std::move(value),
                                      std::move(reply));
            },
            "lamp property job");
    }

    // The recipe's owner is built from the token while the closure is being made, still on the
    // calling thread, so the worker never reads the setup.
    void run_apply_recipe(LampJobArgument argument, lighting::Recipe recipe,
                          Sender<ActionResult> reply) override {
        (void)start_detached_thread(
            [argument = std::move(argument), recipe = std::move(recipe),
             owner = lighting::RecipeOwner(setup_.recipe_owner),
             reply = std::move(reply)]() mutable {
                lamp_recipe_job(std::move(argument), std::move(recipe), std::move(owner),
                                std::move(reply));
            },
            "recipe job");
    }

    std::optional<lighting::QrLoginHandle> start_qr_login() override {
        auto folder = lighting_folder();
        if (!folder) {
            return std::nullopt;
        }
        const lighting::LightingPlatform& platform =
            setup_.platform != nullptr ? *setup_.platform : lighting::system_lighting_platform();
        // A failed start is reduced to none, so the caller cannot tell it from an unknown folder.
        auto handle = lighting::start_qr_login(platform, *folder);
        if (!handle) {
            return std::nullopt;
        }
        return std::move(*handle);
    }

    bool lighting_account_saved() override {
        auto folder = lighting_folder();
        if (!folder) {
            return false;
        }
        std::error_code error;
        // The link itself is examined, not its target, so a symbolic link named account.dat does
        // not count as saved. The error_code overload turns an unreadable folder into false
        // instead of an exception.
        const auto status = std::filesystem::symlink_status(*folder / "account.dat", error);
        return !error && status.type() == std::filesystem::file_type::regular;
    }

    std::uint64_t refresh_controller(lighting::LampController& controller, bool force) override {
        return lighting::refresh_lamp_controller(controller, force);
    }

    ControllerSource controller_source() override {
        // The lambda captures nothing, so the returned source stays usable after these workers are
        // destroyed.
        return [](const lighting::Device& device, const lighting::LampState* current) {
            return lighting::controller_for_lamp(device, current);
        };
    }

    std::optional<std::filesystem::path> lighting_folder() override {
        // Calling an empty std::function would throw, so a setup without a lookup is treated as an
        // unknown folder.
        return setup_.lighting_folder ? setup_.lighting_folder() : std::nullopt;
    }

    void cancel_recipe_run(std::string_view lamp_id) override {
        // The namespace is required: the unqualified name would find this method and recurse.
        lighting::cancel_recipe_run(lamp_id);
    }

  private:
    PanelWorkerSetup setup_;
};

}  // namespace

std::shared_ptr<PanelWorkers> make_thread_panel_workers(PanelWorkerSetup setup) {
    return std::make_shared<ThreadPanelWorkers>(std::move(setup));
}

}  // namespace vellora::quick_controls
