// Where the option groups read the browser settings: the setup store, or a fake in the unit tests.
#pragma once

#include <string>

#include "base/text.h"
#include "cfgstore/client/session.h"

namespace webprep {

using Text = vemo::cfg::Reading<std::wstring>;
using Count = vemo::cfg::Reading<int>;

class Settings {
public:
    virtual ~Settings() = default;
    // A value at its full length.
    virtual Text get(const std::wstring& path) = 0;
    // The number of instances of a template, whose path ends in "%".
    virtual Count count(const std::wstring& template_path) = 0;
};

class StoreSettings final : public Settings {
public:
    explicit StoreSettings(vemo::cfg::Session& session) : session_(session) {}
    Text get(const std::wstring& path) override { return session_.get(path); }
    Count count(const std::wstring& template_path) override { return session_.count(template_path); }

private:
    vemo::cfg::Session& session_;
};

// The test for "true" of every option: the whole word in any case.
inline bool is_true(const std::wstring& value) { return vemo::equals_nocase(value, L"true"); }

}  // namespace webprep
