// Installing and updating drivers from INF files.
#pragma once

#include <optional>
#include <string>

#include "devservices/devctl/reporter.h"

namespace devservices {

// Creates a device with this hardware id in the INF's class and installs its driver from the INF. -1 when the
// device cannot be made, else the result of update_driver.
int install_driver(const std::wstring& inf_path, const std::wstring& hardware_id, const Reporter& reporter);

// Installs the INF's driver on the present devices with this id. 0 done, also when either is missing and nothing is
// done; -1 the installer library or -2 its function is missing; -3 the installation failed.
int update_driver(const std::optional<std::wstring>& inf_path, const std::optional<std::wstring>& hardware_id,
                  const Reporter& reporter);

// The search form of the first present device, of the INF's class when it names one, whose id the INF holds.
// Nothing is found when no device matches; -1 when the INF or the devices cannot be read.
struct InfSearch {
    int result = 0;
    std::optional<std::wstring> hardware_id;
};
InfSearch find_hardware_id(const std::wstring& inf_path, const Reporter& reporter);

}  // namespace devservices
