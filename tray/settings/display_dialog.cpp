#include "tray/settings/display_dialog.h"

#include "base/text.h"
#include "tray/log.h"

namespace tray {
namespace {

constexpr wchar_t kResolution[] = L"x.xserver0.resolution";
constexpr wchar_t kColorDepth[] = L"x.xserver0.colordepth";
constexpr wchar_t kFrequency[] = L"x.xserver0.frequency";

// The entries of the colour depth list.
const std::vector<std::wstring> kDepths{L"16", L"32"};
constexpr size_t kHicolor = 0;
constexpr size_t kTruecolor = 1;

std::vector<std::wstring> readModes(Store& store, const std::wstring& depth) {
    const std::wstring modeClass = L"x.drivers.via.valid." + depth + L".mode";
    const auto count = store.count(modeClass + L"%");
    if (!count) xplogErr(kLogName, L"getsetup_numinstances(&gs, awPath, &instances%sBit) failed", depth.c_str());

    std::vector<std::wstring> modes;
    for (int i = 0; i < count.value_or(0); ++i) {
        const std::wstring path = modeClass + std::to_wstring(i) + L".name";
        if (const auto name = store.read(path, L"getsetup_getvalue(&gs, awPath, tmp, sizeof(tmp)) failed")) {
            modes.push_back(*name);
        }
    }
    return modes;
}

// A half that cannot be read stays empty, and so names no mode.
DisplayMode readStoredMode(Store& store) {
    return {store.read(kResolution).value_or(L""), store.read(kFrequency).value_or(L"")};
}

}  // namespace

DisplaySettingsDialog::DisplaySettingsDialog() {
    readStore();
    createControls();
}

void DisplaySettingsDialog::readStore() {
    Store store;
    const std::wstring language = store.readLanguage();
    loadFrameLabels(store, language, L"userinterface.message.devicetray.changedisplaysettings",
                    L"Change Display Settings");
    depthNames_ = {store.label(L"userinterface.message.devicetray.hicolor", language, L"Medium (16 bit)"),
                   store.label(L"userinterface.message.devicetray.truecolor", language, L"Highest (32 bit)")};

    const auto read = [&](const wchar_t* path, const wchar_t* name, const wchar_t* fallback) {
        const std::wstring failure =
            vemo::format(L"getsetup_getvalue(&gs, awPath, aw%s, sizeof(ac%s)) failed", name, name);
        return store.read(path, failure.c_str()).value_or(fallback);
    };
    selectedDisplayMode_.resolution = read(kResolution, L"SelectedDisplayMode", L"800x600");
    selectedColorDepth_ = read(kColorDepth, L"SelectedColorDepth", L"16");
    selectedDisplayMode_.frequency = read(kFrequency, L"SelectedFrequency", L"60");
    modes_ = {readModes(store, kDepths[kHicolor]), readModes(store, kDepths[kTruecolor])};
}

void DisplaySettingsDialog::createControls() {
    createFrame({350, 150});
    colorDepthList_.create(*this, {47, 30, 120, 200});
    colorDepthList_.setEntries(depthNames_);
    colorDepthList_.select(findLast(kDepths, selectedColorDepth_));
    colorDepthList_.onChosen = [this] { onColorDepthChanged(); };
    modeList_.create(*this, {177, 30, 120, 200});
    listModes(colorDepthList_.selection(), selectedDisplayMode_);
    createButtons();
    displayControlsBuilt_ = true;
}

bool DisplaySettingsDialog::listModes(std::optional<size_t> depth, const DisplayMode& selected) {
    const std::vector<std::wstring> modes = depth ? modes_.at(*depth) : std::vector<std::wstring>();
    modeList_.setEntries(modes);
    modeList_.select(findLast(modes, selected.name()));
    return modeList_.selection().has_value();
}

void DisplaySettingsDialog::fillModeList() {
    if (!displayControlsBuilt_) return;
    Store store;
    if (!store) return;
    const DisplayMode stored = readStoredMode(store);
    const size_t depth = store.read(kColorDepth) == kDepths[kHicolor] ? kHicolor : kTruecolor;
    if (listModes(depth, stored)) colorDepthList_.select(depth);
}

void DisplaySettingsDialog::onColorDepthChanged() {
    if (Store store; store) listModes(colorDepthList_.selection(), readStoredMode(store));
}

void DisplaySettingsDialog::onOk() {
    const std::optional<DisplayMode> mode = parseDisplayMode(modeList_.text());
    const std::optional<size_t> depth = colorDepthList_.selection();
    // The dialog stays open, so that the user can complete the choice.
    if (!mode || !depth) return;
    storeAndApply({{kResolution, mode->resolution}, {kColorDepth, kDepths.at(*depth)}, {kFrequency, mode->frequency}},
                  kSystemConfigurationTool, {L"display"});
}

}  // namespace tray
