#include "tray/settings/network_dialog.h"

#include "tray/settings/choices.h"

namespace tray {
namespace {

constexpr wchar_t kUseDhcp[] = L"network.interfaces.ethernet.device0.usedhcp";
constexpr wchar_t kManual[] = L"network.interfaces.ethernet.device0.manual";
constexpr wchar_t kAddress[] = L"network.interfaces.ethernet.device0.ipaddr";
constexpr wchar_t kNetmask[] = L"network.interfaces.ethernet.device0.netmask";

constexpr size_t kMaxAddressLength = 15;

}  // namespace

NetworkSettingsDialog::NetworkSettingsDialog() {
    readStore();
    createControls();
}

void NetworkSettingsDialog::readStore() {
    Store store;
    const auto language = store ? store.read(kLanguagePath) : std::nullopt;
    loadLabels(store, language.value_or(L""));
    if (!store) return;

    const auto dhcp = store.read(kUseDhcp, L"getsetup_getvalue(&gs, awPath, awUseDHCP, sizeof(awUseDHCP)) failed");
    const auto address = store.read(kAddress, L"getsetup_getvalue(&gs, awPath, awIP, sizeof(awIP)) failed");
    const auto netmask = store.read(kNetmask, L"getsetup_getvalue(&gs, awPath, awNetmask, sizeof(awNetmask)) failed");
    ready_ = language && dhcp && address && netmask;
    useDhcp_ = dhcp == L"true";
    addressText_ = address.value_or(L"");
    netmaskText_ = netmask.value_or(L"");
}

void NetworkSettingsDialog::loadLabels(const Store& store, const std::wstring& language) {
    loadFrameLabels(store, language, L"userinterface.message.devicetray.changenetworksettings",
                    L"Change Network Settings");
    groupText_ = store.label(L"userinterface.message.devicetray.networkaddress", language, L"Network Address");
    dhcpText_ = store.label(L"userinterface.message.devicetray.ipfromdhcp", language, L"Get IP from DHCP Server");
    addressLabel_ = store.label(L"userinterface.message.devicetray.ipaddress", language, L"IP Address");
    netmaskLabel_ = store.label(L"userinterface.message.devicetray.networkmask", language, L"Network Mask");
}

void NetworkSettingsDialog::createControls() {
    createFrame({350, 200});
    createAddressBox(addressBox_, 58, addressText_);
    createAddressBox(netmaskBox_, 88, netmaskText_);
    dhcpCheckBox_.create(*this, {28, 25, 250, 30}, dhcpText_, labelFont());
    dhcpCheckBox_.setChecked(useDhcp_);
    dhcpCheckBox_.onClick = [this] { onDhcpToggled(); };
    groupBox_.create(*this, {10, 10, 325, 110}, groupText_);
    createButtons();
}

void NetworkSettingsDialog::createAddressBox(winkit::TextBox& box, int top, const std::wstring& text) {
    box.create(*this, {170, top, 90, 20}, text, kMaxAddressLength);
    box.setEnabled(!useDhcp_);
    box.onCharacter = filterAddressKey;
    box.onFocusLost = [this, &box] {
        reportInvalidAddress(box, L"userinterface.message.devicetray.notvalidaddress_msg");
    };
}

bool NetworkSettingsDialog::filterAddressKey(wchar_t character) {
    return std::wstring_view(L"0123456789.\b%'").find(character) != std::wstring_view::npos;
}

bool NetworkSettingsDialog::validateAddress(const std::wstring& text) const {
    return text.empty() ? useDhcp_ : isDottedAddress(text);
}

bool NetworkSettingsDialog::reportInvalidAddress(const winkit::TextBox& box, const wchar_t* message) const {
    if (validateAddress(box.text())) return false;
    run(kMessageTool, {L"-c", message, L"-mt", L"ERROR"});
    return true;
}

void NetworkSettingsDialog::onPaint(winkit::Canvas& canvas) {
    canvas.selectFont(labelFont());
    canvas.drawText({30, 60}, addressLabel_);
    canvas.drawText({30, 90}, netmaskLabel_);
}

void NetworkSettingsDialog::onDhcpToggled() {
    useDhcp_ = dhcpCheckBox_.checked();
    addressBox_.setEnabled(!useDhcp_);
    netmaskBox_.setEnabled(!useDhcp_);
}

void NetworkSettingsDialog::onOk() {
    if (reportInvalidAddress(addressBox_, L"userinterface.message.devicetray.notvalidip_msg")) return;
    if (reportInvalidAddress(netmaskBox_, L"userinterface.message.devicetray.notvalidnetmask_msg")) return;
    if (useDhcp_) {
        storeAndApply({{kUseDhcp, L"true"}, {kManual, L"false"}}, kApplyTool);
    } else {
        storeAndApply(
            {{kUseDhcp, L"false"}, {kManual, L"true"}, {kAddress, addressBox_.text()}, {kNetmask, netmaskBox_.text()}},
            kApplyTool);
    }
}

}  // namespace tray
