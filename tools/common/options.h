// The command line of a tool that nobody watches. Without a console, Qt's own process() and showHelp() would open a
// message box and wait for a click.
#pragma once

#include <QCommandLineParser>
#include <optional>

namespace tools {

class Options : public QCommandLineParser {
public:
    Options(const QString& description, const QList<QCommandLineOption>& options);

    // Parses the application's arguments. After printing the help or an error it gives the code to exit with.
    std::optional<int> read();

    // Gives the code to exit with.
    int printHelp() const;
};

}  // namespace tools
