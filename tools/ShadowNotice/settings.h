// The notice's use of the setup store. Every failure is logged here.
#pragma once

#include <QString>
#include <optional>

#include "cfgstore/client/session.h"

namespace shadow {

constexpr wchar_t kLogName[] = L"ShadowNotice";

constexpr char kRemoteInput[] = "network.vncserver.remoteinput";
constexpr char kOverlay[] = "network.vncserver.vnc_overlay";
constexpr char kOverlayPicture[] = "network.vncserver.vnc_overlay_picpath";
constexpr char kOverlayZoomMode[] = "network.vncserver.vnc_overlay_drawmode";

// One read-only session.
class Settings {
public:
    Settings();

    std::optional<QString> value(const std::string& path);
    // Ignores case. A value that cannot be read is no word at all.
    bool is(const std::string& path, const char* word);
    std::optional<QString> displayName(const std::string& path, const QString& language);

private:
    std::optional<QString> logged(const std::string& path, const vemo::cfg::Reading<std::string>& reading) const;

    vemo::cfg::Session session_;
};

}  // namespace shadow
