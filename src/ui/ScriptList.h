#pragma once

#include "core/ScriptLines.h"
#include "ui/ScriptListModel.h"

#include <QListView>
#include <QStringList>

namespace pinkeys {

// The script list (ListBox1): the lines of a script, one row each, one of them selectable. It holds the
// lines in a ScriptListModel and lays them out in batches, all rows one line high, so that a script of
// a million lines or of lines a megabyte long shows without holding the window; a row too long for the
// list is shown cut. Its calls are named as those of a list widget. GUI thread only.
class ScriptList : public QListView {
    Q_OBJECT
public:
    explicit ScriptList(QWidget* parent = nullptr);

    int count() const;
    // The lines, whole; shared, not copied.
    const ScriptLines& lines() const { return model_.lines(); }
    void setLines(const ScriptLines& lines);
    // The whole line of a row.
    QString line(int row) const;
    void addItem(const QString& line);
    void addItems(const QStringList& lines);
    void removeRow(int row);
    void clear();

    // The current row, -1 for none; setting a row selects it, -1 selects nothing.
    int currentRow() const;
    void setCurrentRow(int row);
    bool isRowSelected(int row) const;

private:
    ScriptListModel model_;
};

} // namespace pinkeys
