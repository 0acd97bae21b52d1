#include "tools/common/options.h"

#include <cstdio>
#include <cstdlib>

namespace tools {

Options::Options(const QString& description, const QList<QCommandLineOption>& options) {
    setApplicationDescription(description);
    addHelpOption();
    addOptions(options);
}

std::optional<int> Options::read() {
    if (!parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText()));
        return EXIT_FAILURE;
    }
    if (isSet("help") || isSet("help-all")) return printHelp();
    return std::nullopt;
}

int Options::printHelp() const {
    std::fputs(qPrintable(helpText()), stdout);
    return EXIT_SUCCESS;
}

}  // namespace tools
