// The device information window: a read-only view of the product, its hardware, its network and its licences.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tray/info/page_texts.h"
#include "winkit/controls.h"
#include "winkit/window.h"

namespace tray {

class VemoInfoDialog final : public winkit::Window {
public:
    VemoInfoDialog();

    // False for good once a product value or the screen size could not be read; the window is then not offered.
    bool deviceInfoReady() const { return ready_; }

private:
    enum class Page : size_t { information, licenses, hotfixes, about, networkInfo };

    // The texts and the window itself: info_dialog.cpp
    void loadTexts();
    void composeProductId();
    void createControls(winkit::Size screen);
    void createInformationPage(winkit::Rect page);
    void createLicensesPage(winkit::Rect page);
    void createHotfixesPage(winkit::Rect page);
    void createAboutPage(winkit::Rect page);
    void createPanel(winkit::Panel& panel, winkit::Rect bounds, void (VemoInfoDialog::*paint)(winkit::Canvas&) const);

    void onCreate() override;
    bool onClosing() override;
    void onFocus() override;
    void onCloseClicked();

    // The pages: info_pages.cpp
    void onTabChanged(Page page);
    void showPage(Page page, bool administrator);
    void onTreeSelection();
    void onPreviousText();
    void onNextText();
    void showLicense(size_t index);
    void networkLines();
    void readUptime();
    void loadHotfixes();

    void paintProductPanel(winkit::Canvas& canvas) const;
    void paintDetailsPanel(winkit::Canvas& canvas) const;
    void paintAdapterPanel(winkit::Canvas& canvas) const;
    void paintLicenseHeader(winkit::Canvas& canvas) const;
    void paintHotfixHeader(winkit::Canvas& canvas) const;
    void paintNetworkInfoPage(winkit::Canvas& canvas) const;

    bool ready_ = true;
    std::wstring language_;
    InfoLabels labels_;
    Product product_;
    HardwareFacts facts_;
    std::vector<std::optional<std::wstring>> licenses_;
    size_t currentLicense_ = 0;
    std::vector<AdapterReport> adapterReports_;

    winkit::TabSheet tabs_;
    winkit::Button closeButton_;
    winkit::Panel productPanel_;
    winkit::Panel detailsPanel_;
    winkit::Panel adapterPanel_;
    winkit::Panel licenseHeader_;
    winkit::TextView licenseText_;
    winkit::Button previousButton_;
    winkit::Button nextButton_;
    winkit::Panel hotfixHeader_;
    winkit::TextView hotfixText_;
    winkit::TreeView tree_;
    winkit::TreeView::Node networkNode_ = nullptr;
    winkit::TreeView::Node uptimeNode_ = nullptr;
    // Created for administrators only.
    winkit::Panel networkInfoPanel_;
};

}  // namespace tray
