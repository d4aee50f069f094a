// pinkeys-autoanswer: the program as shipped, built for tests with dialogs that answer themselves and a
// report of the main window's visibility on stderr ("window: shown page N", "window: hidden"), so that
// tests can run the real program on a display nobody sees, and of the font files and image format
// plugins that the process has loaded when the window's first paint begins ("window: first paint with
// F1 F2 ..."). Never installed.
#include "AutoAnswerDialogs.h"

#include "app/CompositionRoot.h"
#include "ui/TForm1.h"

#include <QEvent>
#include <QFile>
#include <QStringList>
#include <QTabWidget>

#include <cstdio>

namespace {

// The font files and image format plugins mapped into this process, by file name.
QStringList FontsAndImagePlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        const bool font = path.endsWith(QLatin1String(".ttf")) || path.endsWith(QLatin1String(".ttc")) ||
                          path.endsWith(QLatin1String(".otf"));
        const QString name = path.section(QLatin1Char('/'), -1);
        if ((font || path.contains(QLatin1String("/imageformats/"))) && !found.contains(name))
            found << name;
    }
    return found;
}

class VisibilityReport : public QObject {
public:
    explicit VisibilityReport(pinkeys::TForm1& form) : QObject(&form), form_(form) {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &form_ && event->type() == QEvent::Show)
            std::fprintf(stderr, "window: shown page %d\n", form_.PageControl1->currentIndex());
        else if (watched == &form_ && event->type() == QEvent::Hide)
            std::fputs("window: hidden\n", stderr);
        else if (watched == &form_ && event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            std::fprintf(stderr, "window: first paint with %s\n",
                         qPrintable(FontsAndImagePlugins().join(QLatin1Char(' '))));
        }
        std::fflush(stderr);
        return false;
    }

private:
    pinkeys::TForm1& form_;
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    pinkeys::ProgramSeams seams;
    seams.makeDialogs = [] { return std::make_unique<pinkeys::AutoAnswerDialogs>(); };
    seams.windowsMade = [](pinkeys::TForm1& form) { new VisibilityReport(form); };
    return pinkeys::PinkeysMain(argc, argv, seams);
}
