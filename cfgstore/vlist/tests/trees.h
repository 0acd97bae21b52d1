#pragma once

#include <gtest/gtest.h>

#include "cfgstore/vlist/text.h"

inline vemo::vlist_list tree_of(std::string_view text, int flags = 0) {
    vemo::cfgstore::TextSource source(text);
    vemo::vlist_list tree;
    EXPECT_EQ(vemo::vlist_parse(source, flags, tree), 0) << text;
    return tree;
}
