#pragma once

#include <QStringList>

class QListWidget;

namespace pinkeys {

// The lines of the script list, in order.
QStringList ScriptListLines(const QListWidget& list);
// Replaces every line of the script list.
void SetScriptListLines(QListWidget& list, const QStringList& lines);

} // namespace pinkeys
