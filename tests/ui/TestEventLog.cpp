/*
 * Checks how a form stamps, queues, shows, bounds and clears its log, and which double clicks
 * reveal or change other controls. Messages enter through LogMessage() and reach the text view on
 * a flush, either an explicit one or one made when the event loop runs. Tests that need the lines
 * at once read them through a helper that flushes first, while tests of the automatic flush read
 * the view directly and wait. A settable clock fixes the time stamps, and a new form is shown for
 * each test and data row.
 */
#include "UiTests.h"

#include "TestClock.h"
#include "core/LogLine.h"
#include "device/EventLog.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using pinkeys::FormatLogLine;
using pinkeys::EventLog;
using pinkeys::TestClock;
using pinkeys::TForm1;

namespace {

// Uses the default locale, so the expected date follows the machine the test runs on instead of a
// fixed pattern.
QString ShortDate(QDate date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

class TestEventLog : public QObject {
    Q_OBJECT
    TestClock clock_;
    // Holds on to the order of declaration: clock_ must be constructed before it is passed in
    // here.
    EventLog log_{clock_};
    TForm1* form_{};

    // Flushes before reading, so lines still queued are included. Splitting an empty string would
    // give one empty entry, so an empty view is mapped to an empty list; the tests for a cleared
    // log depend on that.
    QStringList logLines() const {
        form_->FlushLog();
        const QString text = form_->Memo1->toPlainText();
        return text.isEmpty() ? QStringList{} : text.split(u'\n');
    }

private slots:
    // Later tests click widgets, read scroll bars and ask isVisible(), all of which need a window
    // that is really on screen, hence the wait for exposure.
    void init() {
        form_ = new TForm1(true, log_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_));
    }
    void cleanup() { delete form_; }

    void lineFormat_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("time");
        QTest::newRow("evening is 24-hour") << QDateTime(QDate(2022, 3, 5), QTime(21, 4, 5)) << "Product mode"
                                            << "21:04:05";
        QTest::newRow("midnight, padded") << QDateTime(QDate(2022, 12, 31), QTime(0, 0, 9)) << "2022-12-31"
                                          << "00:00:09";
        QTest::newRow("text kept as is")
            << QDateTime(QDate(2023, 1, 2), QTime(9, 30, 0)) << " 按键第3路按下: x "
            << "09:30:00";
        QTest::newRow("empty text") << QDateTime(QDate(2023, 1, 2), QTime(9, 30, 0)) << ""
                                    << "09:30:00";
    }
    // Tests the same text twice: by calling the formatter directly, then through the form with the
    // clock set to the row's time. The first row must give the short date followed by "21:04:05:
    // Product mode", and each message must emit lineLogged exactly once.
    void lineFormat() {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QFETCH(QString, time);
        const QString expected = ShortDate(when.date()) + u' ' + time + QStringLiteral(": ") + text;
        QCOMPARE(FormatLogLine(when, text), expected);

        clock_.time = when;
        QSignalSpy logged(form_, &TForm1::lineLogged);
        form_->LogMessage(text);
        QCOMPARE(logLines().last(), expected);
        QCOMPARE(logged.count(), 1);
        QCOMPARE(logged.first().first().toString(), expected);
    }

    // A line of a megabyte (a script line) is shown cut, so that laying it out does not hold the window;
    // lineLogged, which the log file follows, gets it whole. Lines up to the limit are shown whole.
    void longLinesAreShownCut() {
        clock_.time = QDateTime(QDate(2022, 3, 5), QTime(21, 4, 5));
        // Formatting an empty text yields just the stamp and separator. With the clock held still,
        // all three lines start with this prefix.
        const QString prefix = FormatLogLine(clock_.time, QString());
        QSignalSpy logged(form_, &TForm1::lineLogged);
        // Sized so that prefix and text together are exactly ShownLogCharacters long, the longest
        // line that must appear uncut.
        const QString fits(TForm1::ShownLogCharacters - prefix.size(), u'b');
        // The closing z marks the end of the text: a cut line ends in an a and the ellipsis, and
        // that ellipsis accounts for the one extra character in the expected size.
        const QString longText = QString(1024 * 1024, u'a') + u'z';
        form_->LogMessage(fits);
        form_->LogMessage(longText);
        form_->LogMessage(QStringLiteral("after"));
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], prefix + fits);
        QCOMPARE(lines[1].size(), TForm1::ShownLogCharacters + 1);
        QVERIFY(lines[1].startsWith(prefix + QStringLiteral("aaa")));
        QVERIFY(lines[1].endsWith(QStringLiteral("a…")));
        QCOMPARE(lines[2], prefix + QStringLiteral("after"));
        QCOMPARE(logged.count(), 3);
        QCOMPARE(logged[1].first().toString(), prefix + longText);
    }

    void dateComesBeforeTime() {
        const QString line =
            FormatLogLine(QDateTime(QDate(2022, 3, 5), QTime(21, 4, 5)), QStringLiteral("x"));
        // Searching for 22 finds the year whether the locale writes 22 or 2022, and neither the
        // day, the month nor the time contains it.
        const qsizetype year = line.indexOf(QStringLiteral("22"));
        const qsizetype time = line.indexOf(QStringLiteral("21:04:05: x"));
        QVERIFY(year >= 0 && time > year);
        QVERIFY(line.endsWith(QStringLiteral("21:04:05: x")));
    }

    void linesAppendInOrderAndScrollToTheEnd() {
        for (int i = 0; i < 200; ++i)
            form_->LogMessage(QString::number(i));
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 200);
        QVERIFY(lines.first().endsWith(QStringLiteral(": 0")));
        QVERIFY(lines.last().endsWith(QStringLiteral(": 199")));
        QScrollBar* bar = form_->Memo1->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Scrolling to the top first makes the last check meaningful: the bar starts at 0 with a
        // maximum above 0, so only the new line can bring it to the end. No explicit flush
        // follows, so the check waits for the event loop.
        bar->setValue(0);
        form_->LogMessage(QStringLiteral("newest"));
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void logIsBounded() {
        QCOMPARE(form_->Memo1->maximumBlockCount(), TForm1::MaxLogLines);
        QVERIFY(form_->Memo1->isReadOnly());
        // An undo history could keep removed text in memory, so bounding the lines alone would not
        // bound the log.
        QVERIFY(!form_->Memo1->isUndoRedoEnabled());
    }

    // Past the cap the log drops its oldest lines in steps of a tenth and keeps the rest in order,
    // whether lines come one batch at a time, in many batches or in one batch as long as the log.
    void fullLogKeepsItsNewestLines_data() {
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("extra");
        QTest::newRow("one line past the cap") << 1 << 1;
        QTest::newRow("many batches") << 7000 << TForm1::MaxLogLines;
        QTest::newRow("one batch as long as the log") << TForm1::MaxLogLines << TForm1::MaxLogLines;
    }
    void fullLogKeepsItsNewestLines() {
        QFETCH(int, batch);
        QFETCH(int, extra);
        const int total = TForm1::MaxLogLines + extra;
        for (int i = 0; i < total; ++i) {
            form_->LogMessage(QString::number(i));
            // Flushes first when the log is exactly full, then after each further batch. With a
            // batch of 7000 the flushes fall at the cap, the cap plus 7000 and so on; logLines()
            // delivers whatever remains.
            if (i + 1 >= TForm1::MaxLogLines && (i + 1 - TForm1::MaxLogLines) % batch == 0)
                form_->FlushLog();
        }
        const QStringList lines = logLines();
        QVERIFY(lines.size() >= TForm1::MaxLogLines - TForm1::MaxLogLines / 10);
        QVERIFY(lines.size() <= TForm1::MaxLogLines);
        const int first = total - static_cast<int>(lines.size());
        for (int k = 0; k < lines.size(); ++k) {
            // The separator is part of the match, so 15 is not accepted where 5 is due. The
            // QCOMPARE runs only after a mismatch and then must fail; it is there to print both
            // texts.
            if (!lines[k].endsWith(QStringLiteral(": ") + QString::number(first + k)))
                QCOMPARE(lines[k], QStringLiteral("...: ") + QString::number(first + k));
        }
        QScrollBar* bar = form_->Memo1->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A burst of lines reaches the log whole and in order, without an explicit flush.
    void burstReachesTheLogAtTheNextTurn() {
        for (int i = 0; i < 1000; ++i)
            form_->LogMessage(QString::number(i));
        // Reads the view directly, since logLines() would flush and hide a missing automatic
        // flush. An empty view already has one block, which the first line fills, so 1000 lines
        // make 1000 blocks.
        QTRY_COMPARE(form_->Memo1->blockCount(), 1000);
        const QStringList lines = form_->Memo1->toPlainText().split(u'\n');
        QVERIFY(lines.first().endsWith(QStringLiteral(": 0")));
        QVERIFY(lines.last().endsWith(QStringLiteral(": 999")));
    }

    void doubleClickOnTheLogClearsIt() {
        form_->LogMessage(QStringLiteral("one"));
        form_->LogMessage(QStringLiteral("two"));
        // Mouse events of a text view arrive at its viewport. No flush precedes the click, so
        // lines still queued must be discarded too, or the flush in logLines() would bring them
        // back.
        QTest::mouseDClick(form_->Memo1->viewport(), Qt::LeftButton);
        QVERIFY(logLines().isEmpty());
        form_->LogMessage(QStringLiteral("after"));
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(QStringLiteral(": after")));
    }

    void doubleClickOnLabel10RevealsTheTriggerType() {
        QVERIFY(!form_->cbbIntype->isVisible());
        QTest::mouseDClick(form_->Label10, Qt::LeftButton);
        QVERIFY(form_->cbbIntype->isVisible());
        QVERIFY(form_->cbbIntype->isEnabled());
    }

    // The hidden double-click handlers answer the left button only.
    void doubleClickIsTheLeftButtons_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("acts");
        const std::pair<const char*, Qt::MouseButton> buttons[] = {
            {"left", Qt::LeftButton}, {"right", Qt::RightButton}, {"middle", Qt::MiddleButton}};
        // Crosses three controls with three buttons into nine rows with tags such as "Memo1,
        // left"; only the left button rows expect an effect.
        for (const char* control : {"Memo1", "Label10", "Label2"})
            for (const auto& [name, button] : buttons)
                QTest::addRow("%s, %s", control, name)
                    << QString::fromLatin1(control) << button << (button == Qt::LeftButton);
    }
    void doubleClickIsTheLeftButtons() {
        QFETCH(QString, control);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, acts);
        // Label2 can be clicked only while its tab page is current, as the visibility check below
        // confirms for whichever control the row names.
        form_->PageControl1->setCurrentWidget(form_->TabSheet3);
        form_->LogMessage(QStringLiteral("one"));
        // Puts a line in the view before the click, so that an empty log afterwards can only mean
        // it was cleared.
        form_->FlushLog();
        QWidget* widget = control == QStringLiteral("Memo1") ? form_->Memo1->viewport()
                                                             : form_->findChild<QWidget*>(control);
        QVERIFY(widget && widget->isVisible());

        QTest::mouseDClick(widget, button);
        // Each control has its own sign of having acted: an emptied log, a revealed combo box, or
        // a string limit of 18.
        const bool acted = control == QStringLiteral("Memo1")     ? logLines().isEmpty()
                           : control == QStringLiteral("Label10") ? form_->cbbIntype->isVisible()
                                                                  : form_->edtStr->maxLength() == 18;
        QCOMPARE(acted, acts);
    }

    // Types one character more than the limit each time. Of nine characters eight stay before the
    // double click, and of nineteen eighteen stay after it, so the limit is proved by real typing
    // as well as by the property.
    void doubleClickOnLabel2RaisesTheStringLimit() {
        form_->PageControl1->setCurrentWidget(form_->TabSheet3);
        QLineEdit* edit = form_->edtStr;
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("abcdefghi"));
        QCOMPARE(edit->text(), QStringLiteral("abcdefgh"));

        QTest::mouseDClick(form_->Label2, Qt::LeftButton);
        QCOMPARE(edit->maxLength(), 18);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("abcdefghijklmnopqrs"));
        QCOMPARE(edit->text(), QStringLiteral("abcdefghijklmnopqr"));
    }
};

} // namespace

// Needs an existing QApplication, because init() creates and shows a window. Returns the number of
// failed tests.
int RunEventLogTests(int argc, char** argv) {
    TestEventLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestEventLog.moc"
