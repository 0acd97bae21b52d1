// The installed update packages, as the system information file lists them.
#pragma once

#include <QStringList>

namespace tools {

// Appends the block that stands for these lines of the update history.
void WriteInfo_PartialUpdates(QStringList& lines, const QStringList& history);

}  // namespace tools
