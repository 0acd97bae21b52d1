// cfgstored: the service that owns the setting tree of the device.
#include <clocale>
#include <cstdio>

#include "base/boundary.h"
#include "base/text.h"
#include "cfgstore/client/error_log.h"
#include "cfgstore/daemon/device_files.h"
#include "cfgstore/daemon/installation.h"
#include "cfgstore/daemon/log.h"
#include "cfgstore/daemon/options.h"
#include "cfgstore/daemon/ports.h"
#include "cfgstore/tree/error_log.h"
#include "hostutil/service_host.h"

namespace vemo::cfgstore {
namespace {

struct StoreService : icservice_descA {
    std::shared_ptr<Store> store;
    const DeviceFiles& files;
    int port;
};

void service_main(icservice_descA* record) {
    const auto& service = static_cast<StoreService&>(*record);
    xplogInf(kLogName, L"Starting service cfgstored");
    service.files.create_action_folder();
    serve_ports(service.store, service.port, [record] {
        const int control = record->last_control;
        return control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN;
    });
}

void load(Store& store, DeviceFiles& files, const Options& options) {
    const auto [lock, tree] = store.lock();
    files.load_definition_file(tree);
    if (!options.reset_defaults) {
        files.load_profile(tree, Layer::local);
        files.load_profile(tree, Layer::group);
        set_instance_layers(tree);
    }
    link_instances(tree);
    renumber_instances(tree, TemplateScope::all, store.counted_instances());
    if (options.skip_repairs) return;

    remove_stale_templates(tree);
    if (add_missing_uuids(tree, [&files] { return files.new_guid(); }) > 0) store.write_profiles(tree);
}

int run_service(const Options& options) {
    const std::optional<Configuration> configuration = read_configuration(options);
    if (!configuration) {
        xplogErrA("Error: Could not read config file, exiting ...\n");
        return -1;
    }
    DeviceFiles files(configuration->paths);
    const auto store = std::make_shared<Store>(files, options.emergency);
    load(*store, files, options);

    const auto entry = [](icservice_descA* record) { guarded([record] { service_main(record); }); };
    StoreService service{{0, kServiceName, entry}, store, files, configuration->port};
    icservice_runA(&service);
    store->close();
    return 1;
}

void prepare_process() {
    xplogProcessName = kServiceName;
    set_error_log([](const char* message) { xplogErrA("%s", message); });
    cfg::error_log = [](const std::string& message) { xplogErrA("%s", message.c_str()); };
    if (!std::setlocale(LC_CTYPE, "en_US.UTF-8") && !std::setlocale(LC_CTYPE, ""))
        xplogErrA("Error: Cannot set locale.\n");
}

int store_main(std::span<wchar_t*> arguments) try {
    prepare_process();
    if (!arguments.empty() && equals_nocase(arguments[0], L"-install")) return install_service();
    if (!arguments.empty() && equals_nocase(arguments[0], L"-uninstall")) return uninstall_service();
    const std::optional<Options> options = parse_options(arguments);
    return options ? run_service(*options) : 0;
} catch (const std::bad_alloc&) {
    std::fputs("Error: Not enough memory.\n", stderr);
    xplogErrA("Error: Not enough memory.\n");
    return -1;
}

}  // namespace
}  // namespace vemo::cfgstore

int wmain(int argc, wchar_t** argv) { return vemo::cfgstore::store_main({argv + 1, argv + argc}); }
