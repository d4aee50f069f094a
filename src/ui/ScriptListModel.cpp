/*
 * Serves script lines to a view and brackets each change with the begin and end calls that keep
 * attached views in step with the row count.
 */
#include "ui/ScriptListModel.h"

#include "core/TextUtil.h"

namespace pinkeys {

int ScriptListModel::rowCount(const QModelIndex& parent) const {
    // A list is flat: only the invalid root index has rows.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ScriptListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    return Shortened(lines_.at(index.row()), ShownCharacters);
}

void ScriptListModel::setLines(const ScriptLines& lines) {
    beginResetModel();
    lines_ = lines;
    endResetModel();
}

void ScriptListModel::append(const QString& line) {
    append(QStringList{line});
}

void ScriptListModel::append(const QStringList& lines) {
    // Splitting comes first, so that the row count announced below matches the lines really added.
    const ScriptLines added(lines);
    if (added.isEmpty())
        return;
    const int first = rowCount();
    // The last row is inclusive: 2 lines added to 3 announce rows 3 to 4.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
    for (QStringView line : added)
        lines_.append(line);
    endInsertRows();
}

void ScriptListModel::removeLine(int row) {
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    lines_.removeAt(row);
    endRemoveRows();
}

} // namespace pinkeys
