// Reads the words and bracketed values of requests, and words the replies.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cfgstore/tree/scanner.h"

namespace vemo::cfgstore {

constexpr std::size_t kMaxWordLength = 4095;
constexpr std::size_t kMaxIdLength = 1023;

[[nodiscard]] inline std::string ack(std::string_view payload) { return "ACK <" + std::string(payload) + ">\n"; }
[[nodiscard]] inline std::string nak(std::string_view reason) { return "NAK <" + std::string(reason) + ">\n"; }

// Thrown while the arguments of a request are read; the dispatcher skips the rest and answers with a NAK.
struct Refusal {
    std::string reason;
};

class RequestReader {
public:
    explicit RequestReader(ByteSource& source) : source_(source) {}

    // The word that starts the next request, cut to kMaxWordLength; nothing at the end of input.
    [[nodiscard]] std::optional<std::string> read_command();

    // Whether the request's line goes on.
    [[nodiscard]] bool more() const { return more_; }

    // The next word of the line, or an empty one. A word beyond the limit is refused for the reason given.
    [[nodiscard]] std::string read_word(std::size_t limit, std::string_view too_long);
    // The same for a request's last argument: what follows it is skipped.
    [[nodiscard]] std::string read_last_word(std::size_t limit, std::string_view too_long);
    // From the next "<" of the line to the ">" after it. A missing, over-long or unfinished one is refused for the
    // reason given.
    [[nodiscard]] std::string read_bracketed_value(std::size_t limit, std::string_view bad);

    // Says that this request has a bracketed argument, whose line ends do not end the request when it is skipped.
    void expect_brackets() { brackets_expected_ = true; }
    void skip_rest_of_line();
    // What is left of the line will be read as further requests.
    void leave_rest_of_line() { more_ = false; }

private:
    int next_byte();
    // Reads on from `byte` to the end of the word, keeping one character more than the limit at most.
    std::string finish_word(int byte, std::size_t limit);

    ByteSource& source_;
    bool more_ = false;
    bool ended_ = false;
    bool brackets_expected_ = false;
    bool in_brackets_ = false;
};

}  // namespace vemo::cfgstore
