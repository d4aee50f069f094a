#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

namespace pinkeys {

// A captioned group of radio buttons laid out in `columns` columns, with one selected index
// (-1 for none). clicked() is raised when the user picks an item, not when setItemIndex is called.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    QString itemText(int index) const;
    void setItemText(int index, const QString& text);

signals:
    void clicked();

private:
    QButtonGroup* buttons_;
    QGridLayout* grid_;
};

} // namespace pinkeys
