#include "main/run_main.hpp"

#include <fstream>

namespace vellora::main {

namespace {

bool is_qr_image(const std::vector<std::uint8_t>& b) {
    static constexpr std::uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::equal(std::begin(kPng), std::end(kPng), b.begin())) {
        return true;
    }
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        return true;
    }
    return b.size() >= 3 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F';
}

json::Value failed_report(const std::string& error) {
    return json::Value::object(
        {{"passed", json::Value::boolean(false)}, {"error", json::Value::string(error)}});
}

// Check modes 1, 2 and 4: the report value written compact with sorted keys.
std::uint8_t finish_check(const std::filesystem::path& report, const json::Value& value) {
    if (!write_report_file(report, json::to_compact(value, json::KeyOrder::Sorted)).ok()) {
        return 1;
    }
    return check_report_status(value);
}

json::Value value_or_failure(Result<json::Value> r) {
    return r.ok() ? std::move(r).value() : failed_report(r.error().text());
}

}  // namespace

Error mode_not_built(std::string_view mode) {
    return Error(kENotImpl, std::string(mode) + " is not available in this build");
}

std::uint8_t check_report_status(const json::Value& report) {
    const json::Value* passed = report.find("passed");
    return passed != nullptr && passed->as_bool() == true ? 0 : 1;
}

Result<void> write_report_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return Error::message_only("cannot create the report file");
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        return Error::message_only("cannot write the report file");
    }
    return {};
}

json::Value login_check_report(const std::optional<LoginCheckEvent>& first) {
    if (first && first->is_image) {
        const bool image = is_qr_image(first->image);
        return json::Value::object({{"passed", json::Value::boolean(image)},
                                    {"qr_image_received", json::Value::boolean(image)}});
    }
    if (first && first->error) {
        return failed_report(*first->error);
    }
    return failed_report("未收到登录二维码。");
}

json::Value run_login_check(const std::filesystem::path& folder, const ModeRunners& modes) {
    if (!modes.start_login_job) {
        return failed_report(mode_not_built("the QR login").text());
    }
    auto job = modes.start_login_job(folder);
    if (!job.ok()) {
        return failed_report(job.error().text());
    }
    LoginCheckEvent first;
    const RecvStatus status = job->events.recv_for(first, modes.login_wait);
    json::Value report = login_check_report(
        status == RecvStatus::Value ? std::optional(std::move(first)) : std::nullopt);
    // The login is never carried to its end and nothing waits for the worker.
    if (job->cancel) {
        job->cancel->store(true);
    }
    job->events.reset();
    return report;
}

std::uint8_t run_main_with(const std::vector<std::u16string>& args, const ModeRunners& modes) {
    auto parsed = parse_command_line(args);
    if (!parsed.ok()) {
        return 1;  // silent: nothing printed, shown or written
    }
    const RunOptions& o = *parsed;

    if (o.lighting_check != LightingCheckMode::None) {
        if (!o.report) {
            return 1;
        }
        const int mode = o.lighting_check == LightingCheckMode::Check ? 0 : 1;
        Result<json::Value> r = modes.lighting_self_test
                                    ? modes.lighting_self_test(mode)
                                    : Result<json::Value>(mode_not_built("the lighting self-test"));
        return finish_check(*o.report, value_or_failure(std::move(r)));
    }
    if (o.login_check) {
        if (!o.report) {
            return 1;
        }
        return finish_check(*o.report, run_login_check(o.report->parent_path(), modes));
    }
    if (o.restore_taskbar) {
        return modes.request_taskbar_restore && modes.request_taskbar_restore() ? 0 : 1;
    }
    if (o.verify_wifi) {
        if (!o.report) {
            return 1;
        }
        Result<json::Value> r = modes.verify_saved_wifi
                                    ? modes.verify_saved_wifi()
                                    : Result<json::Value>(mode_not_built("the Wi-Fi check"));
        return finish_check(*o.report, value_or_failure(std::move(r)));
    }
    if (o.guard_pid) {
        if (!modes.run_taskbar_guard) {
            return 1;
        }
        return modes.run_taskbar_guard(*o.guard_pid, o.guard_ready_event.value_or(std::string()));
    }

    Result<std::string> run =
        modes.run_app ? modes.run_app(o) : Result<std::string>(mode_not_built("the application"));
    if (!run.ok()) {
        if (o.report) {
            (void)write_report_file(*o.report, run.error().text());
        } else if (o.app && !o.background && !o.quit && modes.show_error_box) {
            const Error& e = run.error();
            modes.show_error_box(e.message().empty() ? e.text() : e.message());
        }
        return 1;
    }
    if (o.report) {
        return write_report_file(*o.report, *run).ok() ? 0 : 1;
    }
    return 0;
}

}  // namespace vellora::main
