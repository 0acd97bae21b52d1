#include "cfgstore/tree/scanner.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>

namespace vemo::cfgstore {
namespace {

// The numbers of the classes and the states appear in the error message.
enum ByteClass : std::uint8_t {
    kOther = 0,
    kLess = 1,
    kGreater = 2,
    kEquals = 3,
    kSlash = 4,
    kLineEnd = 5,
    kHash = 7,
    kBlank = 8,
    kDot = 9,
    kEndOfInput = 10,
    kClassCount,
};

enum State : std::uint8_t {
    kBetweenTokens,
    kAfterLess,
    kAfterLessSlash,
    kInCloseTag,
    kCloseTagDone,
    kInOpenTag,
    kOpenTagDone,
    kInEntryName,
    kAfterEquals,
    kValueStart,
    kInValue,
    kEntryDone,
    kCommentStart,
    kInComment,
    kCommentDone,
    kBlankDone,
    kInputDone,
    kFailed,
    kStateCount,
};

using Transitions = std::array<std::array<State, kClassCount>, kStateCount>;

constexpr Transitions make_transitions(ScanMode mode) {
    Transitions table{};
    for (auto& row : table) row.fill(kFailed);
    const auto on = [&table](State from, std::initializer_list<ByteClass> classes, State to) {
        for (const ByteClass byte_class : classes) table[from][byte_class] = to;
    };

    on(kBetweenTokens, {kOther}, kInEntryName);
    on(kBetweenTokens, {kLess}, kAfterLess);
    on(kBetweenTokens, {kHash}, kCommentStart);
    on(kBetweenTokens, {kLineEnd}, kBetweenTokens);
    on(kBetweenTokens, {kBlank}, mode == ScanMode::agent ? kBlankDone : kBetweenTokens);
    on(kBetweenTokens, {kEndOfInput}, kInputDone);

    on(kAfterLess, {kOther, kEquals, kHash}, kInOpenTag);
    on(kAfterLess, {kSlash}, kAfterLessSlash);
    on(kInOpenTag, {kOther, kEquals, kSlash, kHash}, kInOpenTag);
    on(kInOpenTag, {kGreater}, kOpenTagDone);
    on(kAfterLessSlash, {kOther}, kInCloseTag);
    on(kInCloseTag, {kOther, kEquals, kSlash, kHash}, kInCloseTag);
    on(kInCloseTag, {kGreater}, kCloseTagDone);

    on(kInEntryName, {kOther}, kInEntryName);
    on(kInEntryName, {kEquals}, kAfterEquals);
    on(kAfterEquals, {kLess}, kValueStart);
    for (const State state : {kValueStart, kInValue}) {
        on(state, {kOther, kEquals, kSlash, kLineEnd, kHash, kBlank, kDot}, kInValue);
        on(state, {kGreater}, kEntryDone);
    }

    for (const State state : {kCommentStart, kInComment}) {
        on(state, {kOther, kLess, kGreater, kEquals, kSlash, kHash, kBlank, kDot}, kInComment);
        on(state, {kLineEnd}, kCommentDone);
    }

    if (mode == ScanMode::definition) {
        on(kAfterLess, {kLess}, kAfterLess);
        on(kValueStart, {kLess}, kValueStart);
    }
    return table;
}

constexpr std::array kTransitionsByMode = {
    make_transitions(ScanMode::normal),
    make_transitions(ScanMode::definition),
    make_transitions(ScanMode::agent),
};

ByteClass classify(int byte, ScanMode mode) {
    switch (byte) {
        case '<':
            return kLess;
        case '>':
            return kGreater;
        case '=':
            return kEquals;
        case '/':
            return kSlash;
        case '\n':
            return kLineEnd;
        case '\r':
            return mode == ScanMode::agent ? kBlank : kLineEnd;
        case '#':
            return kHash;
        case ' ':
        case '\t':
            return kBlank;
        case '.':
            return kDot;
        case ByteSource::kEnd:
            return kEndOfInput;
        default:
            return kOther;
    }
}

std::optional<TokenKind> finished_token(State state) {
    switch (state) {
        case kCloseTagDone:
            return TokenKind::close_tag;
        case kOpenTagDone:
            return TokenKind::open_tag;
        case kEntryDone:
            return TokenKind::entry;
        case kCommentDone:
            return TokenKind::comment;
        case kBlankDone:
            return TokenKind::blank;
        case kFailed:
            return TokenKind::error;
        default:
            return std::nullopt;
    }
}

void report_failure(ScanMode mode, State from, int byte, int line) {
    const ByteClass event = classify(byte, mode);
    if (mode == ScanMode::agent) {
        std::fprintf(stderr, "ERROR: token scan: old_state=%d, event=%d, ch=%c, line=%d\n", from, event, byte, line);
    } else {
        std::fprintf(stderr, "ERROR: token scan: old_state=%d, event=%d, line=%d\n", from, event, line);
    }
}

}  // namespace

std::string_view Token::name() const {
    const std::string_view written = text;
    switch (kind) {
        case TokenKind::open_tag:
            return written.substr(1, written.size() - 2);
        case TokenKind::close_tag:
            return written.substr(2, written.size() - 3);
        case TokenKind::entry:
            return written.substr(0, equals_position);
        default:
            return {};
    }
}

std::string_view Token::value() const {
    if (kind != TokenKind::entry) return {};
    return std::string_view(text).substr(equals_position + 2, text.size() - equals_position - 3);
}

bool tree_tokenizer(ByteSource& source, ScanMode mode, Token& token, int* line) {
    const Transitions& transitions = kTransitionsByMode[static_cast<std::size_t>(mode)];
    token.text.clear();
    for (State state = kBetweenTokens;;) {
        const int byte = source.next_byte();
        const ByteClass byte_class = classify(byte, mode);
        if (line && byte_class == kLineEnd) ++*line;

        const State next = transitions[state][byte_class];
        if (next == kInputDone) return false;
        if (next == kFailed) report_failure(mode, state, byte, line ? *line : 0);
        if (next == kAfterEquals) token.equals_position = token.text.size();
        if (next != kBetweenTokens && byte_class != kEndOfInput) token.text += static_cast<char>(byte);

        const bool too_long = mode == ScanMode::agent && token.text.size() > kMaxAgentTokenLength;
        if (const auto kind = too_long ? TokenKind::too_long : finished_token(next)) {
            token.kind = *kind;
            return true;
        }
        state = next;
    }
}

}  // namespace vemo::cfgstore
