#include "cfgstore/daemon/request.h"

#include <cstdio>

namespace vemo::cfgstore {
namespace {

bool is_blank(int byte) { return byte == ' ' || byte == '\t'; }
bool is_line_end(int byte) { return byte == '\n' || byte == '\r'; }

}  // namespace

int RequestReader::next_byte() {
    const int byte = ended_ ? ByteSource::kEnd : source_.next_byte();
    ended_ = byte == ByteSource::kEnd;
    if (brackets_expected_ && (byte == '<' || byte == '>')) in_brackets_ = byte == '<';
    return byte;
}

std::string RequestReader::finish_word(int byte, std::size_t limit) {
    std::string word;
    for (; !ended_ && !is_blank(byte) && !is_line_end(byte); byte = next_byte()) {
        if (word.size() <= limit) word += static_cast<char>(byte);
    }
    more_ = is_blank(byte);
    return word;
}

std::optional<std::string> RequestReader::read_command() {
    brackets_expected_ = in_brackets_ = false;
    int byte = next_byte();
    while (is_blank(byte) || is_line_end(byte)) byte = next_byte();
    std::string word = finish_word(byte, kMaxWordLength - 1);
    if (ended_) return std::nullopt;
    return word;
}

std::string RequestReader::read_word(std::size_t limit, std::string_view too_long) {
    if (!more_) return {};
    int byte = next_byte();
    while (is_blank(byte)) byte = next_byte();
    std::string word = finish_word(byte, limit);
    if (word.size() > limit) throw Refusal{std::string(too_long)};
    return word;
}

std::string RequestReader::read_last_word(std::size_t limit, std::string_view too_long) {
    std::string word = read_word(limit, too_long);
    skip_rest_of_line();
    return word;
}

std::string RequestReader::read_bracketed_value(std::size_t limit, std::string_view bad) {
    // Once begun, a value may hold line ends; but a request whose line has none must not take the value of a later
    // request, and with it that request's place.
    int byte = next_byte();
    while (!ended_ && byte != '<' && !is_line_end(byte)) byte = next_byte();
    if (byte != '<') {
        more_ = false;
        throw Refusal{std::string(bad)};
    }
    std::string value;
    for (int byte = next_byte(); !ended_ && byte != '>'; byte = next_byte()) {
        if (byte != '<' && value.size() <= limit) value += static_cast<char>(byte);
    }
    more_ = !ended_;
    if (ended_ || value.size() > limit) throw Refusal{std::string(bad)};
    return value;
}

void RequestReader::skip_rest_of_line() {
    if (!more_ && !in_brackets_) return;
    std::fputs("** IGNORE THE REST ...\n", stderr);
    while (!ended_) {
        const int byte = next_byte();
        if (!in_brackets_ && (is_line_end(byte) || byte == 0)) break;
    }
    more_ = in_brackets_ = false;
}

}  // namespace vemo::cfgstore
