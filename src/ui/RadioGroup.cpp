/*
 * Builds a titled box of radio buttons whose ids in the button group equal their item indexes.
 * Every accessor goes through that id, so the group itself holds the selection and no separate
 * index has to be kept in step.
 */
#include "ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace pinkeys {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(4, 2, 4, 2);
    grid_->setHorizontalSpacing(2);
    grid_->setVerticalSpacing(0);
    const int cols = std::max(columns, 1);
    // Rounds up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3 rows.
    const int rows = std::max(1, static_cast<int>((items.size() + cols - 1) / cols));
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        // Fills column by column: with 3 rows, item 4 lands in row 4 % 3 = 1, column 4 / 3 = 1.
        grid_->addWidget(button, i % rows, i / rows);
    }
    // Items are named after the group, so tests and accessibility tools can address each one.
    auto nameItems = [this](const QString& name) {
        for (QAbstractButton* button : buttons_->buttons())
            button->setObjectName(QStringLiteral("%1_item%2").arg(name).arg(buttons_->id(button)));
    };
    // The buttons get their names only when the group's object name changes, so the group must be
    // named after construction.
    connect(this, &QObject::objectNameChanged, this, nameItems);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int) { emit clicked(); });
}

int RadioGroup::itemIndex() const {
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    // An index without a button, such as -1, falls through and clears the selection.
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    if (QAbstractButton* checked = buttons_->checkedButton()) {
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

int RadioGroup::count() const {
    return static_cast<int>(buttons_->buttons().size());
}

QString RadioGroup::itemText(int index) const {
    const QAbstractButton* button = buttons_->button(index);
    return button ? button->text() : QString();
}

void RadioGroup::setItemText(int index, const QString& text) {
    if (QAbstractButton* button = buttons_->button(index))
        button->setText(text);
}

} // namespace pinkeys
