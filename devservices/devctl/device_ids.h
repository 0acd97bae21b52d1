// Hardware ids as devctl compares them, and their search in INF files. Needs no Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devservices {

// Whether one of a device's hardware ids names the target: as it is, or without its revision, subsystem and
// class-code parts. Letter case does not matter.
bool hardware_ids_match(const std::vector<std::wstring>& hardware_ids, std::wstring_view target);

// Whether a device opened by its instance id is one of the present ones, given their ids: opening an id finds a
// device that is gone too. An id that could not be read is nobody's.
bool is_listed(const std::vector<std::optional<std::wstring>>& present_ids, std::wstring_view instance_id);

// What an INF file must hold to serve a device: its id in upper case, without revision and subsystem parts.
std::wstring search_form(std::wstring_view hardware_id);

// Whether the INF text holds the form exactly. The text is UTF-16LE behind FF FE, else in the ANSI code page, as
// `ansi_form` gives the form.
bool inf_mentions(std::string_view inf, std::wstring_view form, std::string_view ansi_form);

}  // namespace devservices
