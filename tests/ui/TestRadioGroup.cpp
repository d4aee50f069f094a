/*
 * Tests RadioGroup through its public calls and the QRadioButton children it holds: grid
 * placement, selection, the clicked signal and item texts. QtTest runs the private slots one by
 * one and feeds fillsColumnByColumn one row at a time from its _data slot. Each test builds its
 * own group, so no widget state passes between them. A failed check leaves only the current test
 * function.
 */
#include "UiTests.h"

#include "ui/RadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using pinkeys::RadioGroup;

namespace {

class TestRadioGroup : public QObject {
    Q_OBJECT
private slots:
    // Items and cells count from 0, and the expected cells fit count / columns rounded up as the
    // number of rows. For 18 in 5 that is 4 rows, so item 17 lands in column 17 / 4 = 4, row 17 %
    // 4 = 1.
    void fillsColumnByColumn_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("18 in 5: last") << 18 << 5 << 17 << 1 << 4;
        QTest::newRow("18 in 5: fifth") << 18 << 5 << 4 << 0 << 1;
        QTest::newRow("25 in 5: F5") << 25 << 5 << 5 << 0 << 1;
        QTest::newRow("17 in 2: ninth") << 17 << 2 << 9 << 0 << 1;
        QTest::newRow("17 in 2: last") << 17 << 2 << 16 << 7 << 1;
        QTest::newRow("one column") << 4 << 1 << 3 << 3 << 0;
    }
    void fillsColumnByColumn() {
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(int, item);
        QFETCH(int, row);
        QFETCH(int, column);
        QStringList items;
        for (int i = 0; i < count; ++i)
            items << QString::number(i);
        RadioGroup group(QStringLiteral("g"), items, columns);
        group.setObjectName(QStringLiteral("g"));
        auto* grid = qobject_cast<QGridLayout*>(group.layout());
        QVERIFY(grid);
        auto* button = group.findChild<QRadioButton*>(QStringLiteral("g_item%1").arg(item));
        QVERIFY(button);
        // If the button were not in the grid, getItemPosition would leave r at -1, which matches
        // no expected row.
        int r = -1, c = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(button), &r, &c, &rs, &cs);
        QCOMPARE(r, row);
        QCOMPARE(c, column);
    }

    void selectsAndClearsTheIndex() {
        RadioGroup group(QStringLiteral("g"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                         1);
        QCOMPARE(group.itemIndex(), -1);
        group.setItemIndex(2);
        QCOMPARE(group.itemIndex(), 2);
        group.setItemIndex(-1);
        QCOMPARE(group.itemIndex(), -1);
        for (QRadioButton* button : group.findChildren<QRadioButton*>())
            QVERIFY(!button->isChecked());
        // The group stays exclusive after it was cleared.
        group.setItemIndex(0);
        group.setItemIndex(1);
        QCOMPARE(group.itemIndex(), 1);
        QCOMPARE(group.findChildren<QRadioButton*>().count(), 3);
        int checked = 0;
        for (QRadioButton* button : group.findChildren<QRadioButton*>())
            checked += button->isChecked() ? 1 : 0;
        QCOMPARE(checked, 1);
    }

    void clickedOnlyOnUserPicks() {
        RadioGroup group(QStringLiteral("g"), {QStringLiteral("a"), QStringLiteral("b")}, 2);
        // The button is looked up as rg_item1, so its name follows this object name and not the g
        // passed to the constructor.
        group.setObjectName(QStringLiteral("rg"));
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        // The spy starts before setItemIndex so that a signal from the change made in code would
        // be counted; only the mouse click may raise the count.
        QSignalSpy clicked(&group, &RadioGroup::clicked);
        group.setItemIndex(0);
        QCOMPARE(clicked.count(), 0);
        auto* second = group.findChild<QRadioButton*>(QStringLiteral("rg_item1"));
        QVERIFY(second);
        QTest::mouseClick(second, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(group.itemIndex(), 1);
    }

    void itemTexts() {
        RadioGroup group(QStringLiteral("g"), {QStringLiteral("a"), QStringLiteral("b")}, 1);
        QCOMPARE(group.count(), 2);
        group.setItemText(1, QStringLiteral("B"));
        QCOMPARE(group.itemText(1), QStringLiteral("B"));
        // Index 5 is past the two items: the write must be ignored, and reads at 5 and -1 must
        // give an empty string.
        group.setItemText(5, QStringLiteral("ignored"));
        QCOMPARE(group.itemText(5), QString());
        QCOMPARE(group.itemText(-1), QString());
    }
};

} // namespace

int RunRadioGroupTests(int argc, char** argv) {
    TestRadioGroup test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestRadioGroup.moc"
