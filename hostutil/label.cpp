#include "hostutil/label.h"

#include "base/boundary.h"
#include "cfgstore/client/session.h"
#include "hostutil/internal.h"
#include "hostutil/variables.h"

using namespace vemo;
using namespace vemo::hostutil;

wchar_t label[1024];

const wchar_t* getLabel(const wchar_t* class_path, const wchar_t* language, const wchar_t* fallback) {
    label[0] = L'\0';
    if (!class_path || !language) return fallback;
    return guarded(fallback, [&]() -> const wchar_t* {
        cfg::Session store;
        if (!store) {
            log_error(L"getsetup_open(&gs, GETSETUP_MODE_READONLY) failed");
            return fallback;
        }
        const auto text = store.translated(class_path, language);
        if (!text) return fallback;
        copy_cut(*text, label, std::size(label));
        return label;
    });
}
