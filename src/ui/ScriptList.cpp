/*
 * Presents a script as a list view over its own ScriptListModel. Changes to the lines go to the
 * model, which notifies the view, while the current row and the selection live in the view's
 * selection model.
 */
#include "ui/ScriptList.h"

#include <QItemSelectionModel>

namespace pinkeys {

ScriptList::ScriptList(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setUniformItemSizes(true);
    // Laying out a million rows at once would hold the window for longer than a frame.
    setLayoutMode(QListView::Batched);
    // Rows laid out per pass: a million rows take 50 passes, with events handled in between.
    setBatchSize(20000);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int ScriptList::count() const {
    return model_.rowCount();
}

void ScriptList::setLines(const ScriptLines& lines) {
    model_.setLines(lines);
}

QString ScriptList::line(int row) const {
    return model_.lines().at(row).toString();
}

void ScriptList::addItem(const QString& line) {
    model_.append(line);
}

void ScriptList::addItems(const QStringList& lines) {
    model_.append(lines);
}

void ScriptList::removeRow(int row) {
    model_.removeLine(row);
}

void ScriptList::clear() {
    model_.setLines({});
}

int ScriptList::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void ScriptList::setCurrentRow(int row) {
    // The model gives an invalid index for a row outside the list, so -1 and a row past the end
    // both clear the current row and the selection.
    const QModelIndex index = model_.index(row);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
}

bool ScriptList::isRowSelected(int row) const {
    return selectionModel()->isRowSelected(row, QModelIndex());
}

} // namespace pinkeys
