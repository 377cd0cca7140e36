#include "main/lighting_modes.hpp"

#include <variant>

#include "base/detached_thread.hpp"
#include "lighting/auth/login.hpp"
#include "lighting/self_test.hpp"

namespace vellora::main {
namespace {

LoginCheckEvent to_check_event(lighting::LoginEvent event) {
    LoginCheckEvent out;
    if (auto* image = std::get_if<lighting::LoginQrImage>(&event)) {
        out.is_image = true;
        out.image = std::move(image->bytes);
    } else {
        out.error = std::move(std::get<lighting::LoginFinished>(event).error);
    }
    return out;
}

}  // namespace

Result<json::Value> run_lighting_check_mode(int mode) {
    return lighting::run_lighting_self_test(mode);
}

Result<LoginCheckJob> start_lighting_login_check(const std::filesystem::path& folder) {
    // Two events fit, so the worker never blocks on a listener that has gone.
    auto [tx, rx] = make_channel<LoginCheckEvent>(2);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    lighting::LoginEventSink sink = [tx = std::move(tx)](lighting::LoginEvent event) mutable {
        return tx.try_send(to_check_event(std::move(event)));
    };
    if (!start_detached_thread([folder, cancel, s = std::move(sink)]() mutable {
            lighting::qr_login_job(lighting::system_lighting_platform(), folder, std::move(s),
                                   cancel);
        })) {
        return Error(kEFail, "cannot start the login worker");
    }
    return LoginCheckJob{std::move(rx), std::move(cancel)};
}

}  // namespace vellora::main
