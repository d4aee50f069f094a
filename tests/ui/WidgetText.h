/*
 * Reads the text, the items and the current index of a control through a plain QWidget pointer,
 * trying one qobject_cast after another until a type fits. Order matters where one type derives
 * from another: QListWidget is also a QAbstractItemView, so it is tried first. A null pointer
 * fails each cast and gets the same fallback as an unsupported type.
 */
#pragma once

#include "ui/RadioGroup.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace pinkeys {

// What a control shows as its caption or text.
inline QString WidgetText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(w))
        return memo->toPlainText();
    // An unsupported type gives the same result as a control whose text is empty, so callers can't
    // tell the two apart.
    return {};
}

// The items of a combo box, list box or radio group.
inline QStringList WidgetItems(const QWidget* w) {
    QStringList items;
    if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    } else if (auto* list = qobject_cast<const QListWidget*>(w)) {
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    } else if (auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        // Takes only the top-level rows in column 0, and needs a view that has a model.
        for (int i = 0; i < view->model()->rowCount(); ++i)
            items << view->model()->index(i, 0).data().toString();
    } else if (auto* group = qobject_cast<const RadioGroup*>(w)) {
        for (int i = 0; i < group->count(); ++i)
            items << group->itemText(i);
    }
    return items;
}

// The selected item of a combo box, list box or radio group.
inline int WidgetIndex(const QWidget* w) {
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentIndex();
    if (auto* list = qobject_cast<const QListWidget*>(w))
        return list->currentRow();
    if (auto* view = qobject_cast<const QAbstractItemView*>(w))
        return view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    if (auto* group = qobject_cast<const RadioGroup*>(w))
        return group->itemIndex();
    // -2 marks a type without an index here, while -1 means a supported control has no current
    // item.
    return -2;
}

} // namespace pinkeys
