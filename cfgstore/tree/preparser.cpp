#include "cfgstore/tree/preparser.h"

#include <cctype>
#include <cstdio>

#include "cfgstore/tree/error_log.h"

namespace vemo::cfgstore {
namespace {

class Preparser {
public:
    bool take(int byte) {
        const bool line_end = byte == '\r' || byte == '\n';
        if (line_end) ++line_;
        in_comment_ = !line_end && (in_comment_ || (byte == '#' && bracket_ == Bracket::none));
        const bool accepted = in_comment_ || (bracket_ == Bracket::none ? take_outside(byte) : take_inside(byte));
        previous_ = byte;
        return accepted;
    }

    [[nodiscard]] bool finish() const {
        if (bracket_ != Bracket::none) {
            log_error("Error: Preparser: More '<' than '>'\n");
            return false;
        }
        if (open_classes_ > 0) {
            log_error("Warning: Preparser: There are open classes left, proceeding anyway\n");
            std::fputs("Preparser: Warning: There are open classes left, proceeding anyway\n", stderr);
        }
        return true;
    }

private:
    enum class Bracket { none, tag, value };

    bool take_inside(int byte) {
        if (byte == '<') return fail("Error: Nested < in line %i\n");
        if (byte == '=' && in_square_) return fail("Error unmatched [ in line %i\n");
        // The "<" of this close tag was counted as an opening.
        if (byte == '/' && previous_ == '<' && bracket_ == Bracket::tag && open_classes_ > 0) open_classes_ -= 2;
        if (byte == '>') bracket_ = Bracket::none;
        return true;
    }

    bool take_outside(int byte) {
        switch (byte) {
            case '<':
                bracket_ = value_expected_ ? Bracket::value : Bracket::tag;
                if (!value_expected_) ++open_classes_;
                value_expected_ = false;
                return true;
            case '>':
                return fail("Error: Unexpected > in line %i\n");
            case '=':
                value_expected_ = true;
                return !in_square_ || fail("Error unmatched [ in line %i\n");
            case '[':
                if (in_square_) return fail("Error: There are nested [ in line %i\n");
                in_square_ = true;
                return true;
            case ']':
                if (!in_square_) return fail("Error: Unexpected ] in line %i\n");
                in_square_ = false;
                return true;
            default:
                return !std::isalnum(byte) || take_letter(byte);
        }
    }

    [[nodiscard]] bool take_letter(int letter) const {
        if (open_classes_ <= 0) {
            std::fprintf(stderr, "Syntax error: Out of boundary data in line %i. Openclass=%d, c=%c\n", line_, 0,
                         letter);
            return false;
        }
        return !value_expected_ || fail("Syntax error: Missing < after = in line %i\n");
    }

    bool fail(const char* complaint) const {
        std::fprintf(stderr, complaint, line_);
        return false;
    }

    Bracket bracket_ = Bracket::none;
    int open_classes_ = 0;
    bool value_expected_ = false;
    bool in_square_ = false;
    bool in_comment_ = false;
    int line_ = 1;
    int previous_ = 0;
};

}  // namespace

bool preparse_definition(ByteSource& source) {
    Preparser preparser;
    for (int byte = source.next_byte(); byte != ByteSource::kEnd; byte = source.next_byte()) {
        if (!preparser.take(byte)) return false;
    }
    return preparser.finish();
}

}  // namespace vemo::cfgstore
