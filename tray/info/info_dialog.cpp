// Reads the window's texts and lays out its controls.
#include "tray/info/info_dialog.h"

#include <algorithm>

#include "base/text.h"
#include "tray/fonts.h"
#include "tray/info/device_facts.h"
#include "tray/log.h"
#include "tray/programs.h"
#include "tray/resource.h"
#include "tray/store.h"

namespace tray {
namespace {

using winkit::Rect;

constexpr winkit::Size kWindowSize{595, 500};

struct ProductValue {
    std::wstring Product::*slot;
    const wchar_t* path;
    const wchar_t* failure;
};

constexpr ProductValue kProductValues[] = {
    {&Product::name, L"product.productname",
     L"getsetup_getvalue(&gs, acPath, acProductName, sizeof(acProductName)) failed"},
    {&Product::version, L"product.version", L"getsetup_getvalue(&gs, acPath, acVersion, sizeof(acVersion)) failed"},
    {&Product::copyright, L"product.copyright",
     L"getsetup_getvalue(&gs, acPath, acCopyright, sizeof(acCopyright)) failed"},
    {&Product::website, L"product.website", L"getsetup_getvalue(&gs, acPath, acWebsite, sizeof(acWebsite)) failed"},
};

Rect headerBounds(Rect page) { return {page.left, page.top, page.width, page.height / 5}; }

// Reaches into the header, so it has to be created first to lie in front.
Rect textBounds(Rect page) { return {page.left + 10, page.height / 5, page.width - 20, 250}; }

}  // namespace

VemoInfoDialog::VemoInfoDialog() {
    loadTexts();
    const winkit::Size screen = winkit::screenSize();
    if (screen.width == 0 || screen.height == 0) {
        xplogErr(kLogName, L"GetSystemMetrics failed");
        ready_ = false;
    }
    facts_ = readHardwareFacts();
    composeProductId();
    licenses_ = readLicenseTexts();
    createControls(screen);
}

void VemoInfoDialog::loadTexts() {
    Store store;
    language_ = store.readLanguage();
    labels_ = loadInfoLabels([&](auto key, auto fallback) { return store.label(key, language_, fallback); });
    for (const ProductValue& value : kProductValues) {
        if (const auto text = store.read(value.path, value.failure)) {
            product_.*value.slot = *text;
        } else {
            ready_ = false;
        }
    }
}

void VemoInfoDialog::composeProductId() {
    product_.id = productIdOf(identifyDevice(facts_, product_.name)).value_or(product_.id);
}

// Controls lie in the order of their creation, from front to back, and the Tab key visits them in that order.
void VemoInfoDialog::createControls(winkit::Size screen) {
    create(labels_.title, winkit::centred(kWindowSize, screen), IDI_TRAY, WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME);

    const bool administrator = isAdministrator();
    std::vector captions{labels_.informationTab, labels_.licensesTab, labels_.hotfixesTab, labels_.aboutTab};
    if (administrator) captions.push_back(labels_.networkInfoTab);
    const winkit::Size client = clientSize();
    tabs_.create(*this, {0, 0, client.width, std::max(client.height - 50, 0)}, captions);
    tabs_.onPageChanged = [this](size_t index) { onTabChanged(static_cast<Page>(index)); };

    const Rect page = tabs_.pageBounds();
    createInformationPage(page);
    createLicensesPage(page);
    createHotfixesPage(page);
    createAboutPage(page);
    if (administrator) createPanel(networkInfoPanel_, page, &VemoInfoDialog::paintNetworkInfoPage);

    closeButton_.create(*this, {page.width / 2 - 50, page.bottom() + 15, 100, 30}, labels_.close, IDCANCEL);
    closeButton_.onClick = [this] { onCloseClicked(); };
    tabs_.sendToBack();
    showPage(Page::information, administrator);
}

void VemoInfoDialog::createPanel(winkit::Panel& panel, Rect bounds,
                                 void (VemoInfoDialog::*paint)(winkit::Canvas&) const) {
    panel.create(*this, bounds, std::bind_front(paint, this));
}

void VemoInfoDialog::createInformationPage(Rect page) {
    const auto third = [&](int row) {
        return Rect{page.left, page.top + row * (page.height / 3), page.width, page.height / 3};
    };
    createPanel(productPanel_, third(0), &VemoInfoDialog::paintProductPanel);
    createPanel(detailsPanel_, third(1), &VemoInfoDialog::paintDetailsPanel);
    createPanel(adapterPanel_, third(2), &VemoInfoDialog::paintAdapterPanel);
}

void VemoInfoDialog::createLicensesPage(Rect page) {
    licenseText_.create(*this, textBounds(page));
    showLicense(0);
    createPanel(licenseHeader_, headerBounds(page), &VemoInfoDialog::paintLicenseHeader);
    previousButton_.create(*this, {page.width / 2 - 110, page.bottom() - 40, 100, 30}, labels_.previous);
    previousButton_.setEnabled(false);
    previousButton_.onClick = [this] { onPreviousText(); };
    nextButton_.create(*this, {page.width / 2 + 10, page.bottom() - 40, 100, 30}, labels_.next);
    nextButton_.onClick = [this] { onNextText(); };
}

void VemoInfoDialog::createHotfixesPage(Rect page) {
    hotfixText_.create(*this, textBounds(page));
    loadHotfixes();
    createPanel(hotfixHeader_, headerBounds(page), &VemoInfoDialog::paintHotfixHeader);
}

void VemoInfoDialog::createAboutPage(Rect page) {
    tree_.create(*this, textBounds(page), consoleFont(16, false));
    tree_.onSelectionChanged = [this] { onTreeSelection(); };
    tree_.addGroup(labels_.product, productGroup(labels_, product_));
    tree_.addGroup(labels_.hardware, hardwareGroup(labels_, facts_, readMachine()));
    networkLines();
    readUptime();
}

void VemoInfoDialog::onCreate() { changeFrame(WS_MINIMIZEBOX | WS_MAXIMIZEBOX); }

bool VemoInfoDialog::onClosing() {
    hide();
    return false;
}

void VemoInfoDialog::onCloseClicked() { hide(); }

void VemoInfoDialog::onFocus() {
    composeProductId();
    const std::wstring language = Store().get(kLanguagePath).value_or(L"");
    if (!vemo::equals_nocase(language, language_)) loadTexts();
    repaint();
}

}  // namespace tray
