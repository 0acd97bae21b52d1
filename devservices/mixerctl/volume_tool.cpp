#include "devservices/mixerctl/volume_tool.h"

#include <charconv>

#include "base/text.h"

namespace devservices {
namespace {

constexpr char kSourceFile[] = "volume_tool.cpp";
constexpr int kMainDepth = 1, kCallDepth = 2, kErrorDepth = 3;
constexpr std::uint32_t kFullScale = 100;

constexpr std::string_view kHelpOptions[] = {"/?", "/H", "/HELP", "?", "H", "HELP"};

bool is_help(std::string_view argument) {
    for (const std::string_view option : kHelpOptions) {
        if (argument == option) return true;
    }
    return false;
}

}  // namespace

bool parse_volume(std::string_view argument, std::int32_t& value) {
    std::vector<std::string> fields;
    for (std::string& field : vemo::split(argument, '=')) {
        if (!field.empty()) fields.push_back(std::move(field));
    }
    if (fields.size() < 2) return false;
    const std::string& text = fields[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::to_string(value) == text;
}

int VolumeTool::run(std::vector<std::string> arguments) {
    if (!arguments.empty()) program_ = arguments[0];
    for (size_t index = 1; index < arguments.size(); ++index) {
        arguments[index] = vemo::to_upper(arguments[index]);
        if (arguments[index] == "D") debug_ = true;
    }
    Result last = kOk;
    for (size_t index = 1; index < arguments.size() && last == kOk; ++index) {
        const std::string& argument = arguments[index];
        trace(vemo::format("parameter %d: %s", static_cast<int>(index), argument.c_str()), kMainDepth);
        if (argument == "D") {
            trace("-> debugoutput with printf", kMainDepth);
        } else if (argument == "MUTEON" || argument == "MUTEOFF") {
            const bool on = argument == "MUTEON";
            trace(on ? "-> mute the system volume" : "-> un-mute the system volume", kMainDepth);
            trace(vemo::format("%s (%d)", "setMute", on ? 1 : 2), kMainDepth);
            last = set_master_volume_ex(kVolumeUnchanged, on ? Mute::on : Mute::off);
        } else if (is_help(argument)) {
            write_help();
            help_ = true;
        } else if (vemo::contains(argument, "V=")) {
            std::int32_t volume = 0;
            if (!parse_volume(argument, volume)) {
                trace("-> WARNING invalid volume setting value", kMainDepth);
                bits_ |= kBadArgument;
                continue;
            }
            trace(vemo::format("-> set system volume to: %d", volume), kMainDepth);
            trace(vemo::format("%s (%d)", "setMasterVolume", volume), kMainDepth);
            last = set_master_volume_ex(static_cast<std::uint32_t>(volume), Mute::unchanged);
        } else {
            trace("-> WARNING unknown parameter", kMainDepth);
            bits_ |= kBadArgument;
        }
    }
    if (help_) {
        console_.write("\n continue with any key...");
        console_.wait_for_key();
    }
    trace(vemo::format("finished %s (..) with returncode %d\n", "main", bits_), 0);
    return bits_;
}

bool VolumeTool::failed(Result result, int line) {
    if (result >= 0) return false;
    trace(vemo::format("ERR: HRESULT=%d (%s line: %d')", static_cast<int>(result), kSourceFile, line), kErrorDepth);
    return true;
}

bool VolumeTool::missing(bool found, const char* what, int line) {
    if (!found) trace(vemo::format("ERR: %s(%s line: %d')", what, kSourceFile, line), kErrorDepth);
    return !found;
}

Result VolumeTool::set_master_volume_ex(std::uint32_t volume, Mute mute) {
    trace(vemo::format("%s (%d, %d)", "setMasterVolumeEx", static_cast<int>(volume), static_cast<int>(mute)),
          kCallDepth);
    const Result result = [&]() -> Result {
        bool found = false;
        if (Result r = endpoint_.initialize(); failed(r, __LINE__)) return r;
        if (Result r = endpoint_.open_enumerator(found); failed(r, __LINE__)) return r;
        if (missing(found, "deviceEnumerator == NULL", __LINE__)) return kOk;
        if (Result r = endpoint_.open_default_device(found); failed(r, __LINE__)) return r;
        if (missing(found, "defaultDevice == NULL", __LINE__)) return kOk;
        if (Result r = endpoint_.open_volume(found); failed(r, __LINE__)) return r;
        if (missing(found, "endpointVolume == NULL", __LINE__)) return kOk;

        if (volume != kVolumeUnchanged && volume > kFullScale) {
            trace(vemo::format("%s (%d..%d)", "-> WARNING intended setting out of range", 0, 100), kErrorDepth);
            trace("-> WARNING volume setting will not be changed", kErrorDepth);
            bits_ |= kOutOfRange;
        } else if (volume != kVolumeUnchanged) {
            const float scalar = static_cast<float>(volume) / static_cast<float>(kFullScale);
            if (Result r = endpoint_.set_level(scalar); failed(r, __LINE__)) return r;
        }
        if (mute == Mute::on || mute == Mute::off) {
            if (Result r = endpoint_.set_mute(mute == Mute::on); failed(r, __LINE__)) return r;
        }
        return kOk;
    }();
    endpoint_.close();
    trace(vemo::format("returncode HRESULT=%d", static_cast<int>(result)), kCallDepth);
    if (result != kOk) bits_ |= kAudioFailed;
    return result;
}

void VolumeTool::trace(std::string_view text, int depth) const {
    if (!debug_) return;
    console_.write(std::string(static_cast<size_t>(depth), '|').append(text).append("\n"));
}

void VolumeTool::write_help() const {
    const char* const name = program_.c_str();
    std::string text = "\n";
    text += "Set the system master volume, mute/un-mute the system volume\n\n";
    text += vemo::format("%s [(v|V)=VolumeValue] [MUTEON|muteon] [MUTEOFF|muteoff] ", name);
    text += "[D|d]\n\t [[/](?|h|help]\n\n";
    text += "\t v or V      \t: set the system master volume\n";
    text += "\t VolumeValue \t: integer value from 0 (volume turned down to zero)\n";
    text += "\t             \t  to 100 (maximum volume)\n";
    text += "\t MUTEON      \t: system volume is muted.\n";
    text += "\t             \t  The dedicated volume settings remain uneffected.\n";
    text += "\t MUTEOFF     \t: Unlock the system volume mute\n\n";
    text += "\t D           \t: creates debug output to console\n\n";
    text += "Note: \t - the instructions are executed in the given order\n";
    text += "      \t   exception: ' D' option takes effect regardless of the position\n";
    text += "      \t - the command options are not case sensitive\n\n";
    text += "\t  \t - Windows COM-Errors will abort the programm (controlled, no exception)\n";
    text += vemo::format("\t  \t   returning resultcode %d\n", kAudioFailed);
    text += "\t  \t - wrong/unknown command-parameters/values are ignored\n";
    text += vemo::format("\t  \t   returning resultcode %d\n", kBadArgument);
    text += vemo::format("\t  \t   valuesetting out of range cause resultcode %d\n", kOutOfRange);
    text += "Examples:\n\n";
    text += vemo::format("'%s ", name) + "v=50 MUTEOFF'\n";
    text += "\t -> set the master volume to midlevel and un-mute the system\n\n";
    text += vemo::format("'%s ", name) + "MUTEON'\n";
    text += "\t -> mute the system, the dedicated volume settings remain uneffected";
    text += "\n\n";
    console_.write(text);
}

}  // namespace devservices
