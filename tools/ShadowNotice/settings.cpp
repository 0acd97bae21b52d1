#include "tools/ShadowNotice/settings.h"

#include "hostutil/logging.h"

namespace shadow {

Settings::Settings() {
    if (!session_) xplogErr(kLogName, L"getsetup_open failed! err: %i", session_.opened().code());
}

std::optional<QString> Settings::value(const std::string& path) { return logged(path, session_.get(path)); }

bool Settings::is(const std::string& path, const char* word) {
    const std::optional<QString> text = value(path);
    return text && text->compare(word, Qt::CaseInsensitive) == 0;
}

std::optional<QString> Settings::displayName(const std::string& path, const QString& language) {
    const std::string attribute = path + ".displayname[" + language.toStdString() + "]";
    return logged(attribute, session_.attribute(attribute));
}

std::optional<QString> Settings::logged(const std::string& path, const vemo::cfg::Reading<std::string>& reading) const {
    if (reading) return QString::fromStdString(*reading);
    if (session_) {
        xplogErr(kLogName, L"getsetup_getvalue %s failed! err: %i", vemo::from_utf8(path).c_str(), reading.code());
    }
    return std::nullopt;
}

}  // namespace shadow
