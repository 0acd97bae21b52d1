// Reads and writes agent trees as tree text. Needs no Windows; stream.h has the same for byte streams.
#pragma once

#include <cstdio>
#include <string>

#include "cfgstore/tree/scanner.h"
#include "cfgstore/vlist/node.h"

namespace vemo {

enum {
    VLIST_COUNT_KEEPALIVES = 1,  // a blank between tokens stands for 15 s of waiting; more than 180 s fail
    VLIST_FIRST_CLASS = 2,       // stop after the first top-level class and leave the rest unread
    VLIST_ENTRIES_AS_NODES = 4,  // add to the given tree, and make a child node of every entry
    VLIST_STOP_AT_ERROR = 8,     // a byte that begins no token fails at once, rather than being reported and skipped
};

// 0, or -1 for a text that is malformed, cut off or nested too deeply. A failure leaves a partial tree.
[[nodiscard]] int vlist_parse(cfgstore::ByteSource& source, int flags, vlist_list& tree);

// The most that one text from a stranger may cost: its bytes, and its classes and entries, each counted every time
// it comes.
struct VlistLimits {
    size_t bytes;
    size_t nodes;
};
inline constexpr int kVlistTooLarge = -2;

// vlist_parse, which gives kVlistTooLarge and reads no further once the text goes past a limit.
[[nodiscard]] int vlist_parse(cfgstore::ByteSource& source, int flags, vlist_list& tree, const VlistLimits& limits);

// The wire form: no blanks and no line ends.
[[nodiscard]] std::string vlist_to_text(const vlist_list& list);

enum class VlistDetail { everything, values_only };

// The form for people: one token on each line, indented by tabs. False when the file did not take all of it.
[[nodiscard]] bool vlist_write_file(std::FILE* file, const vlist_list& list, size_t depth = 0,
                                    VlistDetail detail = VlistDetail::everything);

}  // namespace vemo
