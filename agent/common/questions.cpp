#include "agent/common/questions.h"

#include "base/encoding.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "hostutil/logging.h"
#include "hostutil/pipes.h"

namespace vemo::agent {

int build_user_question(QuestionSlots& slots, const std::string& key) {
    cfg::Session store;
    if (!store) {
        xplogErrA("Unable to connect to cfgstored.\n");
        return -1;
    }
    const auto enabled = store.get(std::string("userinterface.rmagent.enable_usermessage"));
    if (!enabled) return -1;
    if (equals_nocase(*enabled, "false")) return 0;
    const auto timeout = store.get(std::string("userinterface.rmagent.message_timeout"));
    const auto display = store.get(std::string("userinterface.rmagent.remotedisplay"));
    if (!timeout || !display) return -1;
    const std::string language = store.get(std::string("userinterface.language")).value_or("en_us");
    std::string attribute = key + ".displayname[" + language + "]";
    const auto has_text = [&](const std::string& path) {
        const auto text = store.attribute(path);
        return text && !text->empty();
    };
    if (!has_text(attribute)) {
        attribute = key + ".displayname[en_US]";
        if (!has_text(attribute)) return -1;
    }
    size_t slot = 0;
    if (display->size() > 2) {
        slots[slot++] = "--display";
        slots[slot++] = *display;
    }
    slots[slot++] = "-c " + attribute;
    slots[slot++] = "-mt QUESTION";
    slots[slot++] = "-to " + *timeout;
    return 1;
}

std::string question_line(const QuestionSlots& slots) {
    return slots[0] + " " + slots[1] + " " + slots[2] + " " + slots[3] + " " + slots[4] + " \"" + slots[5] + "\" " +
           slots[6] + " " + slots[7] + " " + slots[8];
}

Answer ask_user(const std::string& key) {
    QuestionSlots slots;
    const int built = build_user_question(slots, key);
    if (built == 0) return Answer::switched_off;
    if (built < 0) return Answer::no_question;
    std::wstring line = from_utf8(question_line(slots));
    if (line.size() > 2047) line.resize(2047);
    // An unreachable message service (-1) counts as yes.
    return showMessage(line.c_str(), 1) == 0 ? Answer::no : Answer::yes;
}

}  // namespace vemo::agent
