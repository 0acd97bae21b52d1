// The device model, the product id and the flavour of the firmware.
#pragma once

#include <optional>
#include <string>

namespace vemo {

enum class Model {
    Arvelo,
    Brisane,
    Quellan,
    Sorvik,
    Tolmera,
    Vandrel,
    Pellisk,
    Ormadin,
    Kaldrin,
    Mirovet,
    Nesvarin,
    Ulvaro,
    Zentrav,
    Yorvane
};

// Whether the system information file at `path` names the model exactly; false also when it cannot be read.
[[nodiscard]] bool is_model(Model model, const std::wstring& path);

// "W7+", "W7", "W10" or "ES"; nothing when the boot sector cannot be read on Windows 7.
[[nodiscard]] std::optional<std::string> get_os_flavour();
[[nodiscard]] bool has_touchscreen();
[[nodiscard]] std::string compose_product_id();

// Reads the seven bytes at offset 383 of the drive's boot sector into `signature`, with a terminator.
// True when they begin with "VEMO".
bool read_disk_signature(char (&signature)[8], int drive);

// The hardware address that the management server knows the device by, without colons; empty when unknown.
[[nodiscard]] std::string get_management_mac();

}  // namespace vemo
