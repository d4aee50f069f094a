#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace pinkeys {

// Creators of the window's controls. Each control gets its control-tree name as objectName and the
// given parent, which owns it. maxLength 0 keeps the platform's limit.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption);
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text = {}, int maxLength = 0);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption);
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption);
QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption);
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption);
// An editable combo box. index -1 leaves no item selected and shows editText instead. Later changes of
// the text follow FollowEditText.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int index,
                     const QString& editText = {});
// Keeps the selected item of an editable combo box in step with its text, as the platform's combo
// boxes do: text that names no item (compared without regard to case) leaves no item selected, text
// that names one selects it. The text itself stays as typed.
void FollowEditText(QComboBox* combo);
// Adds the widgets to the layout in order, then a stretch that takes the rest of the row.
void AddRow(QBoxLayout* layout, std::initializer_list<QWidget*> widgets);

} // namespace pinkeys
