/*
 * Creates the window's controls, each named and parented as it is made, and keeps the index of an
 * editable combo box in line with its text. MakeCombo calls FollowEditText last, so filling the
 * box does not run that handler; from then on an edit of the text may move the index.
 */
#include "ui/ControlFactory.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace pinkeys {
namespace {

template <typename T> T* Named(T* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = Named(new QLabel(caption, parent), name);
    // Without this the label would guess the format, and a caption with tags in it would be drawn
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int maxLength) {
    auto* edit = Named(new QLineEdit(parent), name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    // The limit cuts a longer text: with maxLength 3, "abcd" becomes "abc".
    edit->setText(text);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    return Named(new QPushButton(caption, parent), name);
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption) {
    return Named(new QCheckBox(caption, parent), name);
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption) {
    return Named(new QRadioButton(caption, parent), name);
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption) {
    return Named(new QGroupBox(caption, parent), name);
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int index,
                     const QString& editText) {
    auto* combo = Named(new QComboBox(parent), name);
    combo->setEditable(true);
    // Typed text stays text: it must not become a new item of the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    // Adding items to an empty box selects the first one, so the index is set afterwards; -1
    // empties the field, so editText has to follow it.
    combo->setCurrentIndex(index);
    if (index < 0)
        combo->setEditText(editText);
    FollowEditText(combo);
    return combo;
}

void FollowEditText(QComboBox* combo) {
    QObject::connect(combo, &QComboBox::editTextChanged, combo, [combo](const QString& text) {
        const int current = combo->currentIndex();
        // A choice made from the list ends here. The exact comparison also keeps the current item
        // when another one differs from it only in case.
        if (current >= 0 && combo->itemText(current) == text)
            return;
        const int named = combo->findText(text, Qt::MatchFixedString);
        if (named == current)
            return;
        // Choosing the item puts its text into the field (none empties it) for a moment: the typed
        // text, the cursor and the selection (an inline completion) stay as they were, and the change
        // of the index is told only once the text is back.
        QLineEdit* edit = combo->lineEdit();
        const int cursor = edit->cursorPosition();
        const int selectionStart = edit->selectionStart();
        const int selectionLength = edit->selectionLength();
        {
            // Silences the nested changes, which would otherwise run this handler again before the
            // text is back.
            const QSignalBlocker quietCombo(combo);
            const QSignalBlocker quietEdit(edit);
            combo->setCurrentIndex(named);
            edit->setText(text);
        }
        emit combo->currentIndexChanged(named);
        // A cursor at the selection's start needs a negative length. In "Left" with the last two
        // characters selected, start 2, length 2 and cursor 2 give setSelection(4, -2), which
        // leaves the cursor at 2.
        if (selectionLength > 0 && cursor == selectionStart)
            edit->setSelection(selectionStart + selectionLength, -selectionLength);
        else if (selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(cursor);
    });
}

void AddRow(QBoxLayout* layout, std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
}

} // namespace pinkeys
