// The system information file: hardware, hotfixes and installed updates, one tag to a line.
#pragma once

#include <QObject>

namespace tools {

class MachineFacts : public QObject {
public:
    // Gives the number of queries that failed, and one more when the file cannot be written.
    int WriteInfo_System() const;
};

}  // namespace tools
