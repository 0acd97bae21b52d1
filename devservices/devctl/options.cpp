#include "devservices/devctl/options.h"

#include <array>

namespace devservices {
namespace {

// What each position behind the command holds.
enum class Slot { inf_path, target, tag_name, target_or_mode, mode_or_autoreboot, autoreboot, ignored };
using Layout = std::array<Slot, 4>;

constexpr Layout kInstallLayout{Slot::inf_path, Slot::target, Slot::mode_or_autoreboot, Slot::autoreboot};
constexpr Layout kUpdateLayout{Slot::inf_path, Slot::target_or_mode, Slot::mode_or_autoreboot, Slot::autoreboot};
constexpr Layout kPresenceLayout{Slot::target, Slot::tag_name, Slot::mode_or_autoreboot, Slot::autoreboot};
constexpr Layout kDeviceLayout{Slot::target, Slot::mode_or_autoreboot, Slot::autoreboot, Slot::ignored};

Command command_of(const std::wstring& word) {
    if (word.size() != 1 || word[0] < L'0' || word[0] > L'9') return Command::other;
    return static_cast<Command>(word[0] - L'0');
}

const Layout& layout_of(Command command) {
    switch (command) {
        case Command::install:
            return kInstallLayout;
        case Command::update:
            return kUpdateLayout;
        case Command::presence:
            return kPresenceLayout;
        default:
            return kDeviceLayout;
    }
}

bool set_output_mode(RunState& state, const std::wstring& word) {
    if (word != L"s" && word != L"e" && word != L"b") return false;
    state.silent = word != L"e";
    state.log = word != L"s";
    return true;
}

}  // namespace

RunState parse_arguments(const std::vector<std::wstring>& arguments) {
    RunState state;
    state.command = command_of(arguments.at(0));
    const Layout& layout = layout_of(state.command);
    for (size_t position = 1; position < arguments.size() && position <= layout.size(); ++position) {
        const std::wstring& word = arguments[position];
        switch (layout[position - 1]) {
            case Slot::inf_path:
                state.inf_path = word;
                break;
            case Slot::target:
                state.target = word;
                break;
            case Slot::tag_name:
                state.tag_name = word;
                break;
            case Slot::target_or_mode:
                if (!set_output_mode(state, word)) state.target = word;
                break;
            case Slot::mode_or_autoreboot:
                if (!set_output_mode(state, word)) state.autoreboot = word == L"r";
                break;
            case Slot::autoreboot:
                state.autoreboot = word == L"r";
                break;
            case Slot::ignored:
                break;
        }
    }
    return state;
}

}  // namespace devservices
