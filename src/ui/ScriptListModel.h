#pragma once

#include "core/ScriptLines.h"

#include <QAbstractListModel>

namespace pinkeys {

// The lines of the script list as a list model: one row per line, held as ScriptLines, so that a script
// of a million lines costs its characters and not an item each. A row shows its line, a line longer
// than ShownCharacters cut there and ended with "…"; the lines themselves stay whole. GUI thread only.
class ScriptListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr qsizetype ShownCharacters = 500;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const ScriptLines& lines() const { return lines_; }
    // Replaces every line; the lines are shared, not copied.
    void setLines(const ScriptLines& lines);
    // Appends a line (several when it holds line ends).
    void append(const QString& line);
    void append(const QStringList& lines);
    void removeLine(int row);

private:
    ScriptLines lines_;
};

} // namespace pinkeys
