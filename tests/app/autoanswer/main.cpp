// pinkeys-autoanswer: the program as shipped, built for tests with dialogs that answer themselves and a
// report of the main window's visibility on stderr ("window: shown page N", "window: hidden"), so that
// tests can run the real program on a display nobody sees. Never installed.
#include "AutoAnswerDialogs.h"

#include "app/CompositionRoot.h"
#include "ui/TForm1.h"

#include <QEvent>
#include <QTabWidget>

#include <cstdio>

namespace {

class VisibilityReport : public QObject {
public:
    explicit VisibilityReport(pinkeys::TForm1& form) : QObject(&form), form_(form) { form.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &form_ && event->type() == QEvent::Show)
            std::fprintf(stderr, "window: shown page %d\n", form_.PageControl1->currentIndex());
        else if (watched == &form_ && event->type() == QEvent::Hide)
            std::fputs("window: hidden\n", stderr);
        std::fflush(stderr);
        return false;
    }

private:
    pinkeys::TForm1& form_;
};

} // namespace

int main(int argc, char** argv) {
    pinkeys::ProgramSeams seams;
    seams.makeDialogs = [] { return std::make_unique<pinkeys::AutoAnswerDialogs>(); };
    seams.windowsMade = [](pinkeys::TForm1& form) { new VisibilityReport(form); };
    return pinkeys::PinkeysMain(argc, argv, seams);
}
