// Cuts tree text into tokens, for the store, the compiler and the agent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vemo::cfgstore {

// Every reader refuses classes nested deeper, so that walking a tree cannot exhaust the stack.
constexpr std::size_t kMaxTreeDepth = 128;
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxValueLength = 8190;
// The longest name, "=<", the longest value and ">".
constexpr std::size_t kMaxAgentTokenLength = kMaxNameLength + kMaxValueLength + 3;

class ByteSource {
public:
    static constexpr int kEnd = -1;

    virtual ~ByteSource() = default;
    // The next byte as 0 to 255, or kEnd.
    virtual int next_byte() = 0;
};

// Reads a text that the caller keeps alive.
class TextSource final : public ByteSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}

    int next_byte() override {
        return position_ < text_.size() ? static_cast<unsigned char>(text_[position_++]) : kEnd;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

enum class ScanMode {
    normal,
    definition,  // also accepts a doubled "<" at the start of a tag or a value
    agent,       // blanks between tokens are tokens, a carriage return is a blank, the token length is limited
};

enum class TokenKind {
    error,
    comment,
    open_tag,
    close_tag,
    entry,
    blank,     // agent mode only
    too_long,  // agent mode only: more than kMaxAgentTokenLength bytes; the rest of the token is unread
};

struct Token {
    TokenKind kind = TokenKind::error;
    std::size_t equals_position = 0;
    std::string text;  // as written, brackets included

    // The name of a tag or an entry, in the case it was written in.
    [[nodiscard]] std::string_view name() const;
    // The value of an entry.
    [[nodiscard]] std::string_view value() const;
};

// Reads the next token and no byte beyond it; false at the end of input. Every line end read increments `line`.
// An error token is also reported on standard error.
bool tree_tokenizer(ByteSource& source, ScanMode mode, Token& token, int* line = nullptr);

}  // namespace vemo::cfgstore
