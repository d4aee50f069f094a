#include "ui/ScriptList.h"

#include <QListWidget>

namespace pinkeys {

QStringList ScriptListLines(const QListWidget& list) {
    QStringList lines;
    lines.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

void SetScriptListLines(QListWidget& list, const QStringList& lines) {
    list.clear();
    list.addItems(lines);
}

} // namespace pinkeys
