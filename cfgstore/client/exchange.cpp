#include "cfgstore/client/exchange.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>

#include "cfgstore/client/uio.h"

namespace vemo::cfg {
namespace {

enum class ReplyType { ack = 0, nak = 1, unknown = 2, broken };

struct Refusal {
    std::string_view prefix;
    int result;
};

constexpr Refusal kRefusals[] = {
    {"Bad classpath", GETSETUP_ERR_CLASSPATH}, {"Transaction ID", GETSETUP_ERR_TRANSACTION},
    {"Class not", GETSETUP_ERR_CLASS},         {"Bad value", GETSETUP_ERR_VALUE},
    {"Value not found", GETSETUP_ERR_NOVALUE}, {"Not enough memory", GETSETUP_ERR_SYSTEM},
    {"Unknown class", GETSETUP_ERR_CLASS},     {"Parameter is no runtime", GETSETUP_ERR_NORUNTIME},
    {"Read only", GETSETUP_ERR_READONLY},
};

int getsetup_nak_to_error(std::string_view text) {
    const Refusal* row = std::ranges::find_if(kRefusals, [&](const Refusal& r) { return text.starts_with(r.prefix); });
    return row != std::end(kRefusals) ? row->result : GETSETUP_ERR_SERVER;
}

ReplyType read_type(uio_t* stream) {
    int byte = uio_get_byte(stream);
    while (byte == ' ' || byte == '\n') byte = uio_get_byte(stream);
    char word[3];
    for (char& c : word) {
        if (byte <= 0) return ReplyType::broken;
        c = static_cast<char>(byte);
        byte = uio_get_byte(stream);
    }
    if (byte <= 0) return ReplyType::broken;
    if (!std::isspace(byte)) return ReplyType::unknown;
    const std::string_view text(word, sizeof word);
    return text == "ACK" ? ReplyType::ack : text == "NAK" ? ReplyType::nak : ReplyType::unknown;
}

// Consumes the stream through `end` and stores what came before it, cut and terminated.
// False when the stream ended first or the text was cut.
bool read_through(uio_t* stream, std::string_view end, std::span<char> destination) {
    size_t count = 0;
    size_t matched = 0;
    while (matched < end.size()) {
        const int byte = uio_get_byte(stream);
        if (byte < 0) break;
        if (count < destination.size()) destination[count] = static_cast<char>(byte);
        ++count;
        // No terminator repeats its first character, so a broken match restarts at this byte.
        matched = byte == end[matched] ? matched + 1 : byte == end[0] ? 1 : 0;
    }
    const size_t length = count - matched;
    if (!destination.empty()) destination[std::min(length, destination.size() - 1)] = '\0';
    return matched == end.size() && length < destination.size();
}

// Reads a reply through its first bracketed text, which goes to the reply buffer.
int getsetup_read_reply(getsetup_t& session) {
    const ReplyType type = read_type(session.stream);
    if (type == ReplyType::broken) return GETSETUP_ERR_SYSTEM;
    if (type == ReplyType::unknown) {
        return read_through(session.stream, ">", session.reply) ? GETSETUP_ERR_SERVER : GETSETUP_ERR_SYSTEM;
    }
    const int opening = uio_get_byte(session.stream);
    if (opening != '<') {
        if (opening != '>') read_through(session.stream, ">", {});
        return GETSETUP_ERR_SYSTEM;
    }
    // A value may hold line ends but no ">"; a refusal may hold ">" but no line end.
    if (!read_through(session.stream, type == ReplyType::ack ? ">" : ">\n", session.reply)) return GETSETUP_ERR_SYSTEM;
    return type == ReplyType::ack ? GETSETUP_OK : getsetup_nak_to_error(session.reply);
}

bool send_request(uio_t* stream, Request request) {
    return std::ranges::all_of(request, [&](std::string_view piece) { return queue_text(stream, piece); }) &&
           send_text(stream, "\n");
}

}  // namespace

int exchange(getsetup_t* session, Request request, int result_when_unsent) {
    if (!session || !session->stream) return GETSETUP_ERR_CONNECT;
    session->reply[0] = '\0';
    return send_request(session->stream, request) ? getsetup_read_reply(*session) : result_when_unsent;
}

int exchange_list(getsetup_t* session, Request request, char* destination, int size) {
    if (!destination || size <= 0) return GETSETUP_ERR_SYSTEM;
    destination[0] = '\0';
    const int result = exchange(session, request);
    if (result == GETSETUP_ERR_CONNECT) return result;
    if (result == GETSETUP_OK && _stricmp(session->reply, "vlist") == 0) {
        // With the line end, because the value "/vlist" looks like the closing tag.
        const bool whole = read_through(session->stream, "</vlist>\n", {destination, static_cast<size_t>(size)});
        return whole ? GETSETUP_OK : GETSETUP_ERR_SYSTEM;
    }
    const size_t length = std::string_view(session->reply).copy(destination, size - 1);
    destination[length] = '\0';
    return result == GETSETUP_OK && session->reply[length] != '\0' ? GETSETUP_ERR_SYSTEM : result;
}

bool is_request_word(const char* text) {
    constexpr size_t kLongestWord = 4094;
    const std::string_view word = text ? text : "";
    return !word.empty() && word.size() <= kLongestWord && word.find_first_of(" \t\r\n<>") == std::string_view::npos;
}

}  // namespace vemo::cfg

using namespace vemo;

int getsetup_get_response_type(getsetup_t* session) {
    const cfg::ReplyType type = cfg::read_type(session ? session->stream : nullptr);
    return static_cast<int>(type == cfg::ReplyType::broken ? cfg::ReplyType::nak : type);
}

const char* error_to_string(const getsetup_t* session, int result) {
    switch (result) {
        case GETSETUP_ERR_CONNECT:
            return "Cannot connect to setup daemon";
        case GETSETUP_ERR_SERVER:
            return session ? session->reply : "";
        case GETSETUP_ERR_CLASSPATH:
            return "Bad class path";
        case GETSETUP_ERR_VALUE:
            return "Bad value";
        case GETSETUP_ERR_NOVALUE:
            return "Value not found";
        case GETSETUP_ERR_TRANSACTION:
            return "Bad transaction ID";
        case GETSETUP_ERR_CLASS:
            return "Unknown class";
        case GETSETUP_ERR_NORUNTIME:
            return "Not a runtime parameter";
        case GETSETUP_ERR_READONLY:
            return "Read only connection to setup daemon";
        default:
            return "System error";
    }
}
