#include "devservices/devctl/device_ids.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/text.h"

namespace devservices {
namespace {

std::wstring cut_at(std::wstring id, std::wstring_view part) {
    const size_t at = id.find(part);
    if (at != id.npos) id.resize(at);
    return id;
}

std::wstring short_form(std::wstring_view hardware_id) { return cut_at(search_form(hardware_id), L"&CC_"); }

}  // namespace

bool is_listed(const std::vector<std::optional<std::wstring>>& present_ids, std::wstring_view instance_id) {
    return std::ranges::any_of(present_ids,
                               [&](const auto& id) { return id && vemo::equals_nocase(*id, instance_id); });
}

std::wstring search_form(std::wstring_view hardware_id) {
    return cut_at(cut_at(vemo::to_upper(hardware_id), L"&REV_"), L"&SUBSYS_");
}

bool hardware_ids_match(const std::vector<std::wstring>& hardware_ids, std::wstring_view target) {
    const auto matches = [&hardware_ids, target](auto form) {
        return std::any_of(hardware_ids.begin(), hardware_ids.end(),
                           [&](const std::wstring& id) { return vemo::equals_nocase(form(id), target); });
    };
    return matches([](const std::wstring& id) { return id; }) || matches(short_form);
}

bool inf_mentions(std::string_view inf, std::wstring_view form, std::string_view ansi_form) {
    if (inf.starts_with("\xFF\xFE")) return vemo::contains(vemo::from_utf16_bytes(inf.substr(2)), form);
    return vemo::contains(inf, ansi_form);
}

}  // namespace devservices
