// Script lines in the words of either window: the English window lists and writes the English
// operation words, the runner performs them as it does the Chinese ones, files keep the words they
// hold, and the runs' counts read in English plural forms.
#include "AutomationRig.h"
#include "AutomationTests.h"

#include "app/PinkeysApplication.h"
#include "automation/ScriptStep.h"
#include "core/ScriptFile.h"
#include "i18n/UiLanguage.h"
#include "platform/linux/system/SteadyThreadClock.h"
#include "ui/ScriptList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace pinkeys {
namespace {

// A file that can't be opened gives the bytes "<missing>", so a comparison shows a save that never
// happened as something other than an empty file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Fills the list box directly, past the editor's fields and buttons, so the lines reach the runner
// exactly as given. Whatever the form started with is cleared first.
void SetLines(AutomationRig& rig, const QStringList& lines) {
    rig.form.ListBox1->clear();
    rig.form.ListBox1->addItems(lines);
}

// What one run of the lines did: the log without the lines themselves, the input, the programs and the
// waits of the run.
struct RunRecord {
    // Log texts in the order they were recorded, minus those equal to a script line. The script
    // lines differ between the languages, so with them left in, two equal runs would compare as
    // different.
    QStringList log;
    QStringList input;
    QStringList programs;
    // The waits the fake thread clock was asked for, in order; comparing them shows that the last
    // field of each line was read alike.
    std::vector<double> waits;
};

// Each call builds a new rig, so two runs share no log, input or launched programs. The lines are
// run through the form's own run button, and the records are read only after the runs have ended.
RunRecord RunLines(const QStringList& lines) {
    AutomationRig rig;
    SetLines(rig, lines);
    rig.form.btnRun->click();
    // A warning and not QVERIFY: that macro returns without a value, which a function returning a
    // record can't do. The comparisons in the calling test then decide the result.
    if (!rig.finishRuns())
        qWarning("the run did not end");
    RunRecord record;
    for (const QString& line : rig.log) {
        if (!lines.contains(line))
            record.log << line;
    }
    record.input = rig.input.texts();
    record.programs = rig.launcher->texts();
    // The cast is unchecked and holds only because this rig is built with its default clock. A rig
    // given a SteadyThreadClock, as in the Pause test below, must not be read this way.
    record.waits = static_cast<FakeThreadClock&>(*rig.threadClock).waits();
    return record;
}

// The application object must already exist and be a PinkeysApplication, since the cast's result
// is dereferenced at once. With a plain QApplication it would be null.
PinkeysApplication& App() {
    return *qobject_cast<PinkeysApplication*>(QCoreApplication::instance());
}

} // namespace

class TestScriptWords : public QObject {
    Q_OBJECT
private slots:
    // Each case speaks the language it installs; the others run in Chinese, the shipped language.
    void cleanup() { InstallUiLanguage(App(), UiLanguage::Chinese); }

    void englishScriptRunsAsTheChineseOne();
    void englishWindowListsAndWritesEnglishWords();
    void filesKeepTheirWords();
    void countsTakeEnglishPluralForms();
};

void TestScriptWords::englishScriptRunsAsTheChineseOne() {
    // Both scripts run while the Chinese language is installed, so the words in a line are
    // understood whatever language the window speaks. The lines match pair by pair in parameter
    // and wait; only the operation words differ.
    const RunRecord chinese = RunLines({
        QStringLiteral("运行程序 |notepad a.txt|20"),
        QStringLiteral("按下键盘 |A|10"),
        QStringLiteral("按下键盘 |[F5]|0"),
        QStringLiteral("鼠标点击坐标 | 333 , 290 |1"),
        QStringLiteral("打开文件/网址 |https://www.example.com|0"),
        QStringLiteral("无操作 ||5"),
        QStringLiteral("打开文件 |https://example.org/|0"),
    });
    // As the English window writes them, and as a user may type them into a file.
    const RunRecord english = RunLines({
        QStringLiteral("Run program |notepad a.txt|20"),
        QStringLiteral("Press key |A|10"),
        QStringLiteral("press key |[F5]|0"),
        QStringLiteral("Click at | 333 , 290 |1"),
        QStringLiteral("Open file/URL |https://www.example.com|0"),
        QStringLiteral("No operation ||5"),
        QStringLiteral("Open file |https://example.org/|0"),
    });
    // The expected input is spelled out before the two runs are compared, since two runs that both
    // did nothing would also be equal. Capital A needs key 0x10 held around 0x41, [F5] is the
    // single key 0x74, and " 333 , 290 " loses its spaces to become one move and one click. "press
    // key" in small letters works like "Press key".
    QCOMPARE(english.input, (QStringList{"down 0x10", "down 0x41", "up 0x41", "up 0x10", "down 0x74",
                                         "up 0x74", "move 333,290", "button down", "button up"}));
    // "Open file" is not in the window's list of words but still opens its address, just as "Open
    // file/URL" does. "No operation" adds neither input nor a program.
    QCOMPARE(english.programs, (QStringList{"start notepad a.txt", "open https://www.example.com",
                                            "open https://example.org/"}));
    QCOMPARE(english.input, chinese.input);
    QCOMPARE(english.programs, chinese.programs);
    QCOMPARE(english.waits, chinese.waits);
    QCOMPARE(english.log, chinese.log);
    // Equal logs could still hold the same parse error twice, so its absence is checked on its
    // own. The text is Chinese because the messages follow the installed language, not the words
    // of the script.
    QVERIFY2(!english.log.join(u'\n').contains(QStringLiteral("无法解析指令")),
             qPrintable(english.log.join(u'\n')));
}

void TestScriptWords::englishWindowListsAndWritesEnglishWords() {
    // The language goes in before the rig is built, so that the form's list, its starting lines
    // and its messages are all made in English.
    QVERIFY(InstallUiLanguage(App(), UiLanguage::English));
    AutomationRig rig;
    QComboBox* combo = rig.form.cbbOp;
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"Run program", "Press key", "Click at", "Open file/URL", "No operation"}));
    // The box shows "Click at" while no list item is selected: the text stands in the edit field
    // and the index stays -1. Code that needs the operation must therefore go by the text, not the
    // index.
    QCOMPARE(combo->currentText(), QStringLiteral("Click at"));
    QCOMPARE(combo->currentIndex(), -1);
    const QStringList startLines{"Run program |notepad|2000", "Press key |a|100", "Press key |[ENTER]|100",
                                 "Click at |333,290|1", "Open file/URL |https://www.example.com|100"};
    QCOMPARE(rig.form.ListBox1->lines().toList(), startLines);

    // The user picks "Press key" from the list and adds the line.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // Row 1 is "Press key" in the list checked above. A real click on the popup is used, so that
    // the form's reaction to a user's choice runs too, which setting the text from code might not
    // trigger.
    const QModelIndex item = view->model()->index(1, 0);
    // The row must be scrolled into view before its rectangle is asked for, or the click could
    // land outside the viewport.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
    // Choosing the operation also fills in a matching parameter, here "a", and logs a hint on
    // special keys. The added line is then made of the chosen word, that parameter and the form's
    // own wait of 1000.
    QCOMPARE(rig.form.edtpara->text(), QStringLiteral("a"));
    QCOMPARE(rig.log, QStringList{"Put special keys in square brackets, like [F10]  [ENTER]"});
    QTest::mouseClick(rig.form.Button3, Qt::LeftButton);
    QCOMPARE(rig.form.ListBox1->lines().toList(), startLines + QStringList{"Press key |a|1000"});

    // Saved with the English words, ASCII bytes in the GBK file.
    QTemporaryDir dir;
    // The file name is queued before the click, because the save button asks for it while the
    // click is being handled.
    rig.dialogs.queueFileName(dir.filePath("english.txt"));
    QTest::mouseClick(rig.form.btnsavesc, Qt::LeftButton);
    // Each line ends in CR LF, the last one included, and the line added above comes after the
    // five starting ones.
    QCOMPARE(ReadAll(dir.filePath("english.txt")),
             QByteArray("Run program |notepad|2000\r\nPress key |a|100\r\nPress key |[ENTER]|100\r\n"
                        "Click at |333,290|1\r\nOpen file/URL |https://www.example.com|100\r\n"
                        "Press key |a|1000\r\n"));

    // And the list runs, every step performed.
    rig.log.clear();
    // The log was emptied just before, so its first three entries belong to this run. The count of
    // 6 is the five starting lines and the added one.
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QCOMPARE(rig.log.mid(0, 3), (QStringList{"The trial run starts in 3 seconds", "Script thread started...",
                                             "Run started: 6 steps"}));
    QCOMPARE(rig.log.last(), QStringLiteral("Run finished"));
    // The steps in order: a is 0x41 without a shift key, [ENTER] is 0x0d, then the move and click,
    // then the added a. The program and the address show up in the launcher's record and not here.
    QCOMPARE(rig.input.texts(), (QStringList{"down 0x41", "up 0x41", "down 0x0d", "up 0x0d", "move 333,290",
                                             "button down", "button up", "down 0x41", "up 0x41"}));
    QCOMPARE(rig.launcher->texts(), (QStringList{"start notepad", "open https://www.example.com"}));
}

// Loading takes the lines as the file holds them, in either window; saving writes them back unchanged.
void TestScriptWords::filesKeepTheirWords() {
    const QStringList mixed{QStringLiteral("按下键盘 |x|0"), QStringLiteral("Press key |y|0"),
                            QStringLiteral("鼠标点击坐标 |1,2|0"), QStringLiteral("Click at |3,4|0")};
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.txt");
    SaveScriptFile(path, mixed);
    // The saved bytes are the reference for both passes, so the test compares one save with
    // another and needs no knowledge of the encoding.
    const QByteArray bytes = ReadAll(path);
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        QVERIFY(InstallUiLanguage(App(), language));
        AutomationRig rig;
        rig.dialogs.queueFileName(path);
        QTest::mouseClick(rig.form.btnload, Qt::LeftButton);
        // Loading isn't finished when the click returns, so the lines may be read only after this
        // wait.
        QVERIFY(rig.finishLoading());
        QCOMPARE(rig.form.ListBox1->lines().toList(), mixed);
        rig.dialogs.queueFileName(dir.filePath("again.txt"));
        QTest::mouseClick(rig.form.btnsavesc, Qt::LeftButton);
        QCOMPARE(ReadAll(dir.filePath("again.txt")), bytes);
        rig.form.btnRun->click();
        QVERIFY(rig.finishRuns());
        // Both words for one operation work in a single script: x and y are pressed as 0x58 and
        // 0x59, then the two points are clicked. The result is the same in either window.
        QCOMPARE(rig.input.texts(),
                 (QStringList{"down 0x58", "up 0x58", "down 0x59", "up 0x59", "move 1,2", "button down",
                              "button up", "move 3,4", "button down", "button up"}));
    }
}

void TestScriptWords::countsTakeEnglishPluralForms() {
    QVERIFY(InstallUiLanguage(App(), UiLanguage::English));
    QCOMPARE(StartLogLine(1), QStringLiteral("Run started: 1 step"));
    // Zero takes the plural in English, so a rule of "more than one" would fail here; only 1 gives
    // "step".
    QCOMPARE(StartLogLine(0), QStringLiteral("Run started: 0 steps"));
    QCOMPARE(EmergencyStopLogLine(2), QStringLiteral("Emergency stop: 2 script runs stopped"));

    // Through the Pause key: one run stopped, then none.
    AutomationRig rig(std::make_shared<SteadyThreadClock>());
    SetLines(rig, {QStringLiteral("No operation ||10000")});
    rig.form.btnRun->click();
    // The delay message shows that the run has reached its wait; pressing Pause earlier would test
    // a different moment.
    QTRY_VERIFY(rig.log.contains(QStringLiteral("Delay 10000 ms")));
    QVERIFY(rig.log.contains(QStringLiteral("Run started: 1 step")));
    rig.hotkey.press(HotKey::Pause);
    QVERIFY(rig.finishRuns());
    // The stop message is the last entry even after the run has ended, so a stopped run adds no
    // "Run finished" after it.
    QCOMPARE(rig.log.last(), QStringLiteral("Emergency stop: 1 script run stopped"));
    rig.hotkey.press(HotKey::Pause);
    QCOMPARE(rig.log.last(), QStringLiteral("Emergency stop: 0 script runs stopped"));
}

// Returns what qExec gives, 0 when every case passed, which main adds to the results of the other
// test classes. The application object must exist before this call, because the cases use App().
int RunScriptWordsTests(int argc, char** argv) {
    TestScriptWords test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pinkeys

#include "TestScriptWords.moc"
