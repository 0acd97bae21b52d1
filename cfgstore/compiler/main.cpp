// defcompile: checks a setup definition file and writes it out in its normal form.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <span>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "cfgstore/compiler/output.h"
#include "cfgstore/compiler/ranges.h"
#include "cfgstore/tree/error_log.h"
#include "cfgstore/tree/instances.h"
#include "cfgstore/tree/preparser.h"
#include "cfgstore/tree/reader.h"
#include "hostutil/logging.h"

namespace vemo::cfgstore {
namespace {

void use_utf8_locale() {
    const char* current = std::setlocale(LC_CTYPE, "");
    const bool is_utf8 = current && (ends_with_nocase(current, ".UTF-8") || ends_with_nocase(current, ".utf8"));
    if (!is_utf8) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

std::optional<OutputMode> parse_option(std::wstring_view option) {
    if (option == L"--bkbuild") return OutputMode::without_bkonly;
    if (option == L"--listsystemsettings") return OutputMode::system_settings;
    return std::nullopt;
}

// The checked and numbered tree; nothing after an error, which is reported.
std::optional<NodeList> load_definition_file(const std::wstring& file) {
    const std::string name = to_ansi(file);
    std::fprintf(stderr, "defcompile: preparsing %s, stage 1 ....\n", name.c_str());
    const std::optional<std::string> text = read_file(file);
    if (!text) std::fputs("defcompile: description file could not be read!\n", stderr);
    TextSource first_pass(text ? std::string_view(*text) : std::string_view());
    if (!text || !preparse_definition(first_pass)) {
        std::fprintf(stderr, "Preparser: Parse error in %s, aborting.\n", name.c_str());
        return std::nullopt;
    }

    NodeList tree;
    TextSource second_pass(*text);
    if (read_tree_text(second_pass, tree, Strictness::stop_at_first_error) == ReadResult::failed) {
        std::fprintf(stderr, "Parser: Parse error in %s, aborting.\n", name.c_str());
        return std::nullopt;
    }

    link_instances(tree);
    if (check_ranges(tree) > 0) {
        std::fputs("Error: Range check detected invalid ranges\n", stderr);
        return std::nullopt;
    }
    renumber_instances(tree, TemplateScope::all, InstanceScope::all);
    return tree;
}

bool compile(const std::wstring& input, const std::wstring& output, OutputMode mode) try {
    const std::optional<NodeList> tree = load_definition_file(input);
    if (!tree) return false;
    if (replace_file(output, write_compiled_tree(*tree, mode))) return true;
    std::fprintf(stderr, "Error: Could not open output file: %s.\n", to_ansi(output).c_str());
    return false;
} catch (const std::bad_alloc&) {
    std::fputs("Error: Not enough memory.\n", stderr);
    return false;
}

// An output from before must not pass for the result of a failed run, but the input is never given up.
void remove_stale_output(const std::wstring& input, const std::wstring& output) {
    std::error_code unknown;
    const bool same_file = std::filesystem::equivalent(input, output, unknown);
    if (!same_file && !(unknown && is_file(input))) remove_file(output);
}

int compiler_main(std::span<wchar_t*> arguments) {
    xplogProcessName = "defcompile";
    set_error_log([](const char* message) { xplogErrA("%s", message); });
    use_utf8_locale();
    if (arguments.size() < 2) {
        std::fputs("Usage: defcompile <infile> <outfile> [--bkbuild] [---listsystemsettings]\n", stderr);
        return 1;
    }
    const auto mode = arguments.size() > 2 ? parse_option(arguments[2]) : OutputMode::full;
    if (!mode) {
        std::fputs("Usage: defcompile <infile> <outfile> [--bkbuild][--listsystemsettings]\n", stderr);
        return -1;
    }
    if (compile(arguments[0], arguments[1], *mode)) return 0;
    remove_stale_output(arguments[0], arguments[1]);
    return 1;
}

}  // namespace
}  // namespace vemo::cfgstore

int wmain(int argc, wchar_t** argv) { return vemo::cfgstore::compiler_main({argv + 1, argv + argc}); }
