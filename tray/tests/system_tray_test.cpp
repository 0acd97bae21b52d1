#include "tray/icon/system_tray.h"

#include <gmock/gmock.h>

#include <functional>
#include <utility>

#include "cfgstore/client/session.h"
#include "tray/resource.h"

namespace {

struct Shell {
    std::vector<DWORD> actions;
    NOTIFYICONDATAW shown{};
    bool refuses = false;
} shell;

BOOL WINAPI notifyFakeShell(DWORD action, NOTIFYICONDATAW* record) {
    shell.actions.push_back(action);
    shell.shown = *record;
    return !shell.refuses;
}

}  // namespace

// Takes the place of the import, because the real notification area does not tell what it shows. In 32 bits the
// import's symbol carries the stdcall decoration.
#if defined(__i386__)
decltype(&Shell_NotifyIconW) shellImport asm("__imp__Shell_NotifyIconW@8") = notifyFakeShell;
#else
decltype(&Shell_NotifyIconW) shellImport asm("__imp_Shell_NotifyIconW") = notifyFakeShell;
#endif

namespace tray {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr UINT kCallback = WM_APP;

std::vector<DWORD> takeActions() { return std::exchange(shell.actions, {}); }

bool pumpUntil(const std::function<bool()>& condition) {
    for (const ULONGLONG deadline = GetTickCount64() + 60'000; !condition() && GetTickCount64() < deadline;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        if (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return condition();
}

class MenuReadingTray : public CSystemTray {
public:
    using CSystemTray::CSystemTray;

    std::vector<std::wstring> rightClick() {
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) WINAPI { EndMenu(); });
        EXPECT_EQ(SendMessageW(notificationWindow(), kCallback, IDR_TRAY_MENU_USER, WM_RBUTTONUP), 1);
        KillTimer(nullptr, timer);
        return std::exchange(items_, {});
    }

private:
    void prepareMenu(HMENU popup) override {
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            wchar_t text[100]{};
            GetMenuStringW(popup, i, text, 100, MF_BYPOSITION);
            items_.push_back(std::wstring(std::cmp_equal(GetMenuDefaultItem(popup, TRUE, 0), i) ? L"*" : L"") + text);
        }
    }

    std::vector<std::wstring> items_;
};

class SystemTray : public testing::Test {
protected:
    void SetUp() override { ASSERT_THAT(takeActions(), ElementsAre(NIM_ADD)); }
    void TearDown() override {
        shell.refuses = false;
        takeActions();
        const bool wasShown = icon->revealIcon();
        icon.reset();
        EXPECT_TRUE(wasShown && takeActions().back() == NIM_DELETE);
    }

    const HICON first = LoadIconW(nullptr, IDI_APPLICATION);
    std::optional<MenuReadingTray> icon{std::in_place, GetModuleHandleW(nullptr), nullptr, kCallback, L"first",
                                        first,         IDR_TRAY_MENU_USER};
};

TEST_F(SystemTray, ChangesOfAHiddenIconWaitForItsReturn) {
    EXPECT_TRUE(icon->concealIcon());
    EXPECT_TRUE(icon->changeTooltip(std::wstring(200, L'x')));
    EXPECT_TRUE(icon->changeIconFromResource(IDI_TRAY));
    EXPECT_FALSE(icon->changeIconFromFile(L"C:\\missing.ico"));
    EXPECT_THAT(takeActions(), ElementsAre(NIM_DELETE));

    EXPECT_TRUE(icon->revealIcon());
    EXPECT_TRUE(icon->reinsertIcon());
    EXPECT_THAT(takeActions(), ElementsAre(NIM_ADD, NIM_DELETE, NIM_ADD));
    EXPECT_EQ(shell.shown.szTip, std::wstring(127, L'x'));
    EXPECT_NE(shell.shown.hIcon, first);
    EXPECT_TRUE(DestroyIcon(CopyIcon(shell.shown.hIcon)));
}

TEST_F(SystemTray, ANewTaskbarGetsEveryIconBackThatTheProgramHasNotRemoved) {
    const auto send = [&](UINT message, WPARAM wParam) {
        SendMessageW(icon->notificationWindow(), message, wParam, 0);
        return takeActions();
    };
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    EXPECT_THAT(send(taskbarCreated, 0), ElementsAre(NIM_ADD));
    EXPECT_THAT(send(taskbarCreated, 0), ElementsAre(NIM_ADD));

    // A taskbar that refuses the icon, or a refused put, leaves it pending for the next change of the work area.
    shell.refuses = true;
    EXPECT_THAT(send(taskbarCreated, 0), ElementsAre(NIM_ADD));
    shell.refuses = false;
    EXPECT_THAT(send(WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER), IsEmpty());
    EXPECT_THAT(send(WM_SETTINGCHANGE, SPI_SETWORKAREA), ElementsAre(NIM_ADD));
    EXPECT_THAT(send(WM_SETTINGCHANGE, SPI_SETWORKAREA), IsEmpty());
    shell.refuses = true;
    icon->putIcon();
    shell.refuses = false;
    takeActions();
    EXPECT_THAT(send(WM_SETTINGCHANGE, SPI_SETWORKAREA), ElementsAre(NIM_ADD));

    EXPECT_TRUE(icon->concealIcon());
    takeActions();
    EXPECT_THAT(send(taskbarCreated, 0), IsEmpty());
}

TEST_F(SystemTray, AnAnimationCyclesThroughItsIconsAndEndsByItself) {
    const HICON frames[] = {LoadIconW(nullptr, IDI_WARNING), LoadIconW(nullptr, IDI_ERROR), nullptr};
    EXPECT_FALSE(icon->startAnimation(10, 1));
    EXPECT_FALSE(icon->setAnimationIconsFromResources(2, 1));
    ASSERT_TRUE(icon->setAnimationIcons({frames, 2}));
    ASSERT_TRUE(icon->startAnimation(10, 1));
    for (const HICON expected : {frames[1], frames[0], frames[1]}) {
        icon->nextAnimationFrame();
        EXPECT_EQ(shell.shown.hIcon, expected);
    }
    EXPECT_TRUE(pumpUntil([&] { return shell.shown.hIcon == first; }));
    EXPECT_FALSE(icon->endAnimation());
}

TEST_F(SystemTray, TheMouseRefreshesTheTooltipAndADoubleClickPostsTheDefault) {
    EXPECT_EQ(icon->handleTrayMessage(7, WM_MOUSEMOVE), 0);
    EXPECT_STREQ(shell.shown.szTip, L"first");
    EXPECT_TRUE(pumpUntil([&] {
        icon->handleTrayMessage(IDR_TRAY_MENU_USER, WM_MOUSEMOVE);
        return std::wstring_view(shell.shown.szTip).ends_with(L"\n 192.0.2.10");
    }));

    const auto doubleClick = [&] {
        MSG posted{};
        icon->handleTrayMessage(IDR_TRAY_MENU_USER, WM_LBUTTONDBLCLK);
        PeekMessageW(&posted, icon->targetWindow(), WM_COMMAND, WM_COMMAND, PM_REMOVE);
        return static_cast<int>(posted.wParam);
    };
    EXPECT_EQ(doubleClick(), ID_TRAY_DEVICE_INFO);
    EXPECT_TRUE(icon->chooseDefaultMenuItem(ID_TRAY_EXIT, false));
    EXPECT_EQ(doubleClick(), ID_TRAY_EXIT);
}

TEST_F(SystemTray, TheMenuFollowsTheRightsAndTheLanguageOfTheMoment) {
    // The icon has the id of the user's menu, but the test device's user is an administrator.
    EXPECT_THAT(icon->rightClick(), ElementsAre(L"*VEMO Device Information", L"Change Display Settings",
                                                L"Change Network Settings", L"Change Keyboard Layout", L"", L"Close"));
    vemo::cfg::Transaction change;
    ASSERT_TRUE(change.set("userinterface.language", "de_DE") && change.commit());
    EXPECT_EQ(icon->rightClick().back(), L"Schließen");
}

TEST_F(SystemTray, AWindowComesBackFromTheTray) {
    const vemo::Unique<HWND, DestroyWindow> window(CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                                                   0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr));
    CSystemTray::hideWindowToTray(window.get());
    EXPECT_FALSE(IsWindowVisible(window.get()));
    EXPECT_NE(GetAncestor(window.get(), GA_PARENT), GetDesktopWindow());
    CSystemTray::restoreWindowFromTray(window.get());
    EXPECT_TRUE(IsWindowVisible(window.get()));
    EXPECT_EQ(GetAncestor(window.get(), GA_PARENT), GetDesktopWindow());
}

}  // namespace
}  // namespace tray
