// Puts tree text together, token by token.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace vemo::cfgstore {

class TextWriter {
public:
    // Every token is preceded by `indent` once per open class and followed by `line_end`.
    TextWriter(std::string_view indent, std::string_view line_end) : indent_(indent), line_end_(line_end) {}

    void open(std::string_view name) {
        line("<", name, ">");
        ++depth_;
    }
    void close(std::string_view name) {
        --depth_;
        line("</", name, ">");
    }
    void entry(std::string_view name, std::string_view value) { line(name, "=<", value, ">"); }
    void raw(std::string_view text) { text_ += text; }

    // For a class that turns out to be empty: `undo_open` takes back all that followed the `position` before it.
    [[nodiscard]] std::size_t position() const { return text_.size(); }
    void undo_open(std::size_t position) {
        --depth_;
        text_.resize(position);
    }

    [[nodiscard]] std::string take() { return std::move(text_); }

private:
    template <typename... Pieces> void line(const Pieces&... pieces) {
        for (std::size_t level = 0; level < depth_; ++level) text_ += indent_;
        ((text_ += pieces), ...);
        text_ += line_end_;
    }

    std::string_view indent_;
    std::string_view line_end_;
    std::size_t depth_ = 0;
    std::string text_;
};

}  // namespace vemo::cfgstore
