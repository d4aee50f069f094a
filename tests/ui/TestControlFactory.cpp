#include "UiTests.h"

#include "TestClock.h"
#include "device/EventLog.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using pinkeys::EventLog;
using pinkeys::TestClock;
using pinkeys::TForm1;

namespace {

// Types text into a field as the user would: Latin characters as key presses, others as the commit of
// an input method.
void Type(QLineEdit* field, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(field, &commit);
        }
    }
}

class TestControlFactory : public QObject {
    Q_OBJECT
    TestClock clock_;
    EventLog log_{clock_};

private slots:
    // What the user types into the field of an editable combo box decides the selected item: text that
    // names an item selects it, any other text leaves none; the text stays as typed.
    void typedTextDecidesTheItem_data() {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("pin: no such pin") << "cbbPIN" << 2 << "abc" << -1 << "abc";
        QTest::newRow("pin: an item's name") << "cbbPIN" << 2 << "7 P30" << 6 << "7 P30";
        QTest::newRow("pin: other case") << "cbbPIN" << 2 << "7 p30" << 6 << "7 p30";
        QTest::newRow("pin: more than a name") << "cbbPIN" << 2 << "7 P30x" << -1 << "7 P30x";
        QTest::newRow("pin: emptied") << "cbbPIN" << 2 << "" << -1 << "";
        QTest::newRow("trigger: no such mode") << "cbbkbdtype" << 1 << "x" << -1 << "x";
        QTest::newRow("trigger: a mode's name")
            << "cbbkbdtype" << -1 << "上下边沿触发（开关型）" << 2 << "上下边沿触发（开关型）";
    }
    void typedTextDecidesTheItem() {
        QFETCH(QString, combo);
        QFETCH(int, startIndex);
        QFETCH(QString, typed);
        QFETCH(int, index);
        QFETCH(QString, text);
        TForm1 form(true, log_);
        form.show();
        auto* box = form.findChild<QComboBox*>(combo);
        QVERIFY(box);
        box->setCurrentIndex(startIndex);
        QSignalSpy indexChanges(box, &QComboBox::currentIndexChanged);

        QLineEdit* field = box->lineEdit();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        Type(field, typed);

        QCOMPARE(box->currentIndex(), index);
        QCOMPARE(box->currentText(), text);
        QCOMPARE(field->text(), text);
        if (index != startIndex) {
            QVERIFY(!indexChanges.isEmpty());
            QCOMPARE(indexChanges.last().at(0).toInt(), index);
        }
    }

    // Typing goes on where it was: the cursor stays after the typed character.
    void typingGoesOnAfterTheIndexChanges() {
        TForm1 form(true, log_);
        form.show();
        QLineEdit* field = form.cbbPIN->lineEdit();
        QTest::keyClick(field, Qt::Key_End);
        Type(field, QStringLiteral("x"));
        QCOMPARE(form.cbbPIN->currentIndex(), -1);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(form.cbbPIN->currentText(), QStringLiteral("3 P15"));
        QCOMPARE(form.cbbPIN->currentIndex(), 2);
        QTest::keyClick(field, Qt::Key_Home);
        Type(field, QStringLiteral("1"));
        QCOMPARE(form.cbbPIN->currentText(), QStringLiteral("13 P15"));
        QCOMPARE(field->cursorPosition(), 1);
        QCOMPARE(form.cbbPIN->currentIndex(), -1);
    }

    // A choice made in the program is no typing: the start text of cbbOp names an item but selects none.
    void startTextSelectsNothing() {
        TForm1 form(true, log_);
        QCOMPARE(form.cbbOp->currentIndex(), -1);
        QCOMPARE(form.cbbOp->currentText(), QStringLiteral("鼠标点击坐标"));
        QCOMPARE(form.cbbkbdtype->currentIndex(), -1);
        QCOMPARE(form.cbbkbdtype->currentText(), QStringLiteral("键盘模式"));
    }
};

} // namespace

int RunControlFactoryTests(int argc, char** argv) {
    TestControlFactory test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestControlFactory.moc"
