// The language of the user interface: chosen from the locale or --lang, and the whole program speaking
// it — captions, log lines and Qt's own message box buttons.
#include "app/CompositionRoot.h"
#include "i18n/UiLanguage.h"
#include "platform/linux/qt/QtDialogs.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace pinkeys {
namespace {

// What the running program showed.
struct Seen {
    QStringList visibleTabs;
    QString button1;
    QString pinLabel;
    QString messageText;
    // Holds "<no OK button>" if the box had none and stays empty if no box appeared, so a failed
    // comparison tells the two cases apart.
    QString okButton;
    QString log;
    QStringList operations;
};

// Clicks the OK button of the message box as soon as one is up, and notes what it shows.
void AnswerMessageBox(Seen& seen, int triesLeft = 200) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        // The 200 tries come 10 ms apart, so the wait ends after about two seconds and leaves the
        // texts empty. Each retry holds only a reference to seen, which therefore has to outlive
        // the event loop that runs the timers.
        if (triesLeft > 0)
            QTimer::singleShot(10, [&seen, triesLeft] { AnswerMessageBox(seen, triesLeft - 1); });
        return;
    }
    // The texts are read before the click, because the click ends the box's own event loop and its
    // owner may then destroy it.
    seen.messageText = box->text();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    seen.okButton = ok ? ok->text() : QStringLiteral("<no OK button>");
    // One of the two has to close the box: the mouse click in RunProgram returns only once the box
    // is gone.
    if (ok)
        ok->click();
    else
        box->reject();
}

// Runs the whole program as shipped (real message boxes) with the arguments, then reads its window:
// the captions, then Button1 with no pin selected, which says so in a message box; then closes it.
Seen RunProgram(const QStringList& extraArguments) {
    Seen seen;
    // Both directories vanish when the function returns, so each run starts without files of an
    // earlier one and the log has to be read before the return.
    QTemporaryDir appDir;
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    const QString logPath = appDir.filePath(QStringLiteral("events.log"));
    QStringList arguments{QStringLiteral("pinkeys"),    QStringLiteral("--devsim"),
                          QStringLiteral("--app-dir"),  appDir.path(),
                          QStringLiteral("--log-file"), logPath};
    arguments << extraArguments;
    // argv points into the buffers of these arrays, so they are all filled first and then left
    // alone until PinkeysMain has returned.
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    // Like the argv of a real main, the list ends in a null pointer that argc does not count:
    // without extra arguments there are 6 strings, 7 entries and an argc of 6.
    argv.push_back(nullptr);

    ProgramSeams seams;
    seams.makeDialogs = [] { return std::make_unique<QtDialogs>(); };
    seams.windowsMade = [&seen](TForm1& form) {
        // The zero timer puts the work off until the event loop runs, and with the form as its
        // context it is dropped if the form is destroyed first.
        QTimer::singleShot(0, &form, [&seen, &form] {
            for (int i = 0; i < form.PageControl1->count(); ++i) {
                if (form.PageControl1->isTabVisible(i))
                    seen.visibleTabs << form.PageControl1->tabText(i);
            }
            seen.button1 = form.Button1->text();
            seen.pinLabel = form.Label10->text();
            for (int i = 0; i < form.cbbOp->count(); ++i)
                seen.operations << form.cbbOp->itemText(i);
            form.cbbPIN->setEditText(QStringLiteral("no such pin"));
            // This has to come before the click: mouseClick does not return while the message box
            // is open, and the timer set here fires inside the box's event loop. The first look
            // finds no box and only starts the retries.
            AnswerMessageBox(seen);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            form.close();
        });
    };
    const int exitCode = PinkeysMain(int(argv.size()) - 1, argv.data(), seams);
    if (exitCode != 0)
        qWarning("pinkeys exited with %d", exitCode);
    // If the log cannot be opened, seen.log stays empty and the check for the start-up line fails.
    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly))
        seen.log = QString::fromUtf8(log.readAll());
    return seen;
}

} // namespace

class TestUiLanguage : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so the LC_MESSAGES, LC_ALL and LANGUAGE
    // that environmentOrder sets do not leak into later tests.
    void init() {
        qunsetenv("LANGUAGE");
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", "C.UTF-8");
    }

    // The rows go straight to UiLanguageForLocale, so the environment plays no part here. An empty
    // languageList means that LANGUAGE expresses no preference.
    void languageOfTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("languageList");
        QTest::addColumn<UiLanguage>("language");
        const UiLanguage en = UiLanguage::English;
        const UiLanguage zh = UiLanguage::Chinese;
        QTest::newRow("en_US.UTF-8") << "en_US.UTF-8"
                                     << "" << en;
        QTest::newRow("en_GB") << "en_GB"
                               << "" << en;
        QTest::newRow("en@euro") << "en_IE@euro"
                                 << "" << en;
        // Languages without a translation of their own read the English one.
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << "" << en;
        QTest::newRow("fr_FR") << "fr_FR.UTF-8"
                               << "" << en;
        QTest::newRow("ja_JP") << "ja_JP.eucJP"
                               << "" << en;
        QTest::newRow("zh_CN.UTF-8") << "zh_CN.UTF-8"
                                     << "" << zh;
        QTest::newRow("zh_TW") << "zh_TW"
                               << "" << zh;
        QTest::newRow("zh_HK big5") << "zh_HK.BIG5-HKSCS"
                                    << "" << zh;
        QTest::newRow("zh alone") << "zh"
                                  << "" << zh;
        // C and POSIX, and no locale at all, mean Chinese, unlike a foreign language such as
        // German, which means English.
        QTest::newRow("C") << "C"
                           << "" << zh;
        QTest::newRow("C.UTF-8") << "C.UTF-8"
                                 << "" << zh;
        QTest::newRow("POSIX") << "POSIX"
                               << "" << zh;
        QTest::newRow("unset") << ""
                               << "" << zh;
        QTest::newRow("no language, only a charset") << ".UTF-8"
                                                     << "" << zh;
        QTest::newRow("LANGUAGE first") << "zh_CN.UTF-8"
                                        << "en_GB:zh_CN" << en;
        QTest::newRow("LANGUAGE Chinese over German") << "de_DE.UTF-8"
                                                      << "zh_TW:de" << zh;
        // The list is read from left to right: fr is passed over, and zh_TW comes before en, so
        // Chinese wins although the locale is English.
        QTest::newRow("LANGUAGE skips untranslated") << "en_US.UTF-8"
                                                     << "fr:zh_TW:en" << zh;
        // Neither fr nor de decides, so the locale does: German gives English here, and the
        // Chinese locale of the next row gives Chinese.
        QTest::newRow("LANGUAGE without ours, German locale") << "de_DE.UTF-8"
                                                              << "fr:de" << en;
        QTest::newRow("LANGUAGE without ours, Chinese locale") << "zh_CN.UTF-8"
                                                               << "fr:de" << zh;
        QTest::newRow("LANGUAGE empty entries") << "de_DE.UTF-8"
                                                << "::zh_CN:" << zh;
        // Under a C, POSIX or empty locale the list has no say, so the English entry at its head
        // does not change the Chinese result.
        QTest::newRow("LANGUAGE ignored under C") << "C.UTF-8"
                                                  << "en_US" << zh;
        QTest::newRow("LANGUAGE ignored under POSIX") << "POSIX"
                                                      << "en" << zh;
        QTest::newRow("LANGUAGE ignored without a locale") << ""
                                                           << "en:de" << zh;
    }

    void languageOfTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, languageList);
        QFETCH(UiLanguage, language);
        QCOMPARE(UiLanguageForLocale(locale, languageList), language);
    }

    // Each step sets a stronger variable and leaves the weaker ones in place: German in
    // LC_MESSAGES beats Chinese in LANG, and C in LC_ALL beats German in LC_MESSAGES.
    void environmentOrder() {
        qputenv("LANG", "zh_CN.UTF-8");
        QCOMPARE(UiLanguageFromEnvironment(), UiLanguage::Chinese);
        qputenv("LC_MESSAGES", "de_DE.UTF-8");
        QCOMPARE(UiLanguageFromEnvironment(), UiLanguage::English);
        qputenv("LC_ALL", "C");
        QCOMPARE(UiLanguageFromEnvironment(), UiLanguage::Chinese);
        // An empty variable counts as unset.
        qputenv("LC_ALL", "");
        qputenv("LANGUAGE", "zh_CN");
        QCOMPARE(UiLanguageFromEnvironment(), UiLanguage::Chinese);
    }

    // The whole program in each language; the English one hides nothing the Chinese one shows.
    void programSpeaksTheLanguage_data() {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("english");
        QTest::newRow("C locale: Chinese") << QByteArray("C.UTF-8") << QStringList{} << false;
        QTest::newRow("zh_CN locale") << QByteArray("zh_CN.UTF-8") << QStringList{} << false;
        QTest::newRow("en_US locale") << QByteArray("en_US.UTF-8") << QStringList{} << true;
        QTest::newRow("de_DE locale") << QByteArray("de_DE.UTF-8") << QStringList{} << true;
        QTest::newRow("zh_TW locale") << QByteArray("zh_TW.UTF-8") << QStringList{} << false;
        QTest::newRow("--lang en") << QByteArray("zh_CN.UTF-8") << QStringList{"--lang", "en"} << true;
        QTest::newRow("--lang zh over en_US")
            << QByteArray("en_US.UTF-8") << QStringList{"--lang", "zh"} << false;
    }

    void programSpeaksTheLanguage() {
        QFETCH(QByteArray, lang);
        QFETCH(QStringList, arguments);
        QFETCH(bool, english);
        // Replaces the C.UTF-8 that init has just set; the program runs inside this process and so
        // sees the row's locale.
        qputenv("LANG", lang);

        const Seen seen = RunProgram(arguments);
        const QStringList chineseTabs{"键盘",           "多媒体/消费电子", "鼠标",
                                      "字符串（多键）", "电脑软件操作",    "批量设置"};
        const QStringList englishTabs{"Keyboard", "Multimedia", "Mouse", "String", "PC KM", "Batch"};
        QCOMPARE(seen.visibleTabs, english ? englishTabs : chineseTabs);
        QCOMPARE(seen.button1, english ? QStringLiteral("Set") : QStringLiteral("设置键值"));
        QCOMPARE(seen.pinLabel, english ? QStringLiteral("PIN") : QStringLiteral("引脚"));
        // The operations of script lines, which the editor writes into files as they are listed.
        const QStringList englishOperations{"Run program", "Press key", "Click at", "Open file/URL",
                                            "No operation"};
        const QStringList chineseOperations{"运行程序", "按下键盘", "鼠标点击坐标", "打开文件/网址",
                                            "无操作"};
        QCOMPARE(seen.operations, english ? englishOperations : chineseOperations);
        QCOMPARE(seen.messageText, english ? QStringLiteral("Choose a pin") : QStringLiteral("请选择引脚"));
        // Qt's own texts: the standard button of the message box.
        QCOMPARE(seen.okButton, english ? QStringLiteral("OK") : QStringLiteral("确定"));
        // A log line of start-up: no emergency-stop hot key without an X display.
        const QString pauseLine = english ? QStringLiteral("Cannot register the emergency stop hot key Pause")
                                          : QStringLiteral("紧急停止热键Pause注册失败");
        QVERIFY2(seen.log.contains(pauseLine), qPrintable(seen.log));
    }
};

} // namespace pinkeys

// The test makes no application object of its own, because PinkeysMain runs the whole program in
// this process and only one QApplication may exist at a time.
QTEST_APPLESS_MAIN(pinkeys::TestUiLanguage)
#include "TestUiLanguage.moc"
