// Turns the pages, fills them and paints them.
#include "hostutil/os.h"
#include "hostutil/path_table.h"
#include "hostutil/system.h"
#include "tray/fonts.h"
#include "tray/info/device_facts.h"
#include "tray/info/info_dialog.h"
#include "tray/network/adapter_query.h"
#include "tray/network/probes.h"
#include "tray/programs.h"

namespace tray {
namespace {

COLORREF colorOf(Ink ink) {
    switch (ink) {
        case Ink::lightGrey:
            return RGB(230, 230, 230);
        case Ink::green:
            return RGB(0, 255, 0);
        case Ink::red:
            return RGB(255, 0, 0);
        default:
            return RGB(0, 0, 0);
    }
}

void draw(winkit::Canvas& canvas, const PanelTexts& texts) {
    for (const PlacedText& text : texts) {
        canvas.selectFont(text.font ? consoleFont(text.font->height, text.font->underlined) : winkit::Font());
        canvas.setTextColor(colorOf(text.ink));
        canvas.drawText(text.origin, text.text);
    }
}

}  // namespace

void VemoInfoDialog::onTabChanged(Page page) {
    const bool administrator = isAdministrator();
    if (page == Page::networkInfo) adapterReports_ = collectAdapterReports(true);
    if (page == Page::about || page == Page::networkInfo) networkLines();
    if (page == Page::about) readUptime();
    showPage(page, administrator);
}

void VemoInfoDialog::showPage(Page page, bool administrator) {
    const std::pair<winkit::Widget&, Page> controls[] = {
        {productPanel_, Page::information}, {detailsPanel_, Page::information},
        {adapterPanel_, Page::information}, {licenseHeader_, Page::licenses},
        {licenseText_, Page::licenses},     {previousButton_, Page::licenses},
        {nextButton_, Page::licenses},      {hotfixHeader_, Page::hotfixes},
        {hotfixText_, Page::hotfixes},      {tree_, Page::about},
    };
    for (const auto& [control, home] : controls) control.setVisible(home == page);
    if (networkInfoPanel_.handle()) networkInfoPanel_.setVisible(administrator && page == Page::networkInfo);
}

void VemoInfoDialog::onTreeSelection() { repaint(); }

void VemoInfoDialog::showLicense(size_t index) {
    if (index >= licenses_.size()) return;
    if (const std::optional<std::wstring>& text = licenses_[index]) {
        currentLicense_ = index;
        licenseText_.setLines(*text);
    }
}

void VemoInfoDialog::onPreviousText() {
    nextButton_.setEnabled(true);
    if (currentLicense_ > 0) showLicense(currentLicense_ - 1);
    if (currentLicense_ == 0) previousButton_.setEnabled(false);
}

void VemoInfoDialog::onNextText() {
    previousButton_.setEnabled(true);
    showLicense(currentLicense_ + 1);
    if (currentLicense_ + 1 == licenses_.size()) nextButton_.setEnabled(false);
}

void VemoInfoDialog::loadHotfixes() { hotfixText_.setLines(readHotfixes()); }

void VemoInfoDialog::networkLines() {
    tree_.remove(networkNode_);
    networkNode_ = tree_.addGroup(labels_.network, networkGroup(labels_, xpGetHostname(), AdapterQuery().list()));
}

void VemoInfoDialog::readUptime() {
    tree_.remove(uptimeNode_);
    uptimeNode_ = tree_.addGroup(labels_.uptime, uptimeGroup(labels_, queryUptime()));
}

void VemoInfoDialog::paintProductPanel(winkit::Canvas& canvas) const {
    canvas.drawBitmap({0, 0}, winkit::loadBitmap(keyvallist_ValueByKey(L"product_bmp")));
    canvas.setTransparentBackground();
    draw(canvas, productPanelTexts(product_, isOPX()));
}

void VemoInfoDialog::paintDetailsPanel(winkit::Canvas& canvas) const {
    draw(canvas, detailsPanelTexts(labels_, product_, facts_, readMachine()));
}

void VemoInfoDialog::paintAdapterPanel(winkit::Canvas& canvas) const {
    draw(canvas, adapterPanelTexts(labels_, AdapterQuery().list()));
}

void VemoInfoDialog::paintLicenseHeader(winkit::Canvas& canvas) const {
    draw(canvas, headerTexts(labels_.licenseHeader));
}

void VemoInfoDialog::paintHotfixHeader(winkit::Canvas& canvas) const {
    draw(canvas, headerTexts(labels_.hotfixHeader));
}

void VemoInfoDialog::paintNetworkInfoPage(winkit::Canvas& canvas) const {
    draw(canvas, networkInfoTexts(labels_, isKrtAvailable(), adapterReports_));
}

}  // namespace tray
