#include "app/FormCreate.h"

#include "app/BuildDate.h"
#include "app/BuildDateText.h"
#include "keyconfig/PinSlots.h"
#include "platform/AppPaths.h"
#include "platform/GlobalHotkey.h"
#include "platform/linux/qt/ScreenPixels.h"
#include "ui/DeviceListBinding.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace pinkeys {
namespace {

void HidePage(TForm1& form, QWidget* page) {
    form.PageControl1->setTabVisible(form.PageControl1->indexOf(page), false);
}

void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

// Centres the window the first time it leaves the minimised state, then goes.
class CentreWhenRestored : public QObject {
public:
    explicit CentreWhenRestored(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::WindowStateChange && !window_.isMinimized()) {
            CentreOnScreen(window_);
            window_.removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

void FormCreate(TForm1& form, PinSlots& pinSlots, GlobalHotkey& hotkey) {
    pinSlots.clear();

    if (RunScriptMode()) {
        form.LogMessage(QStringLiteral("run script mode"));
        form.setWindowState(form.windowState() | Qt::WindowMinimized);
    }

    form.LogMessage(BuildDateText(PINKEYS_BUILD_DATE));

    const bool productMode = ProductMode();
    if (productMode)
        form.LogMessage(QStringLiteral("Product mode"));

    for (QPushButton* button : {form.btnReboot, form.btnReadKeycode, form.btnSetdef})
        button->setVisible(productMode);

    for (QWidget* page : {form.tsabout, form.tsjoy, form.tsabsmouse})
        HidePage(form, page);

    form.cbbPIN->setCurrentIndex(2);

    if (!hotkey.registerF9())
        form.LogMessage(QStringLiteral("Hot key register fail!"));

    // Device pixels, as the pointer and the screen capture count them.
    const QSize screen = PrimaryScreenDevicePixelSize();
    form.edtScrW->setText(QString::number(screen.width()));
    form.edtScrH->setText(QString::number(screen.height()));

    form.PageControl1->setCurrentIndex(0);

    if (!form.uiIsChinese())
        form.ApplyEnglishCaptions();
}

void ShowMainWindow(TForm1& form) {
    if (form.windowState() & Qt::WindowMinimized) {
        // A window manager may bring up a window that is mapped minimised but asks for a place of its
        // own (openbox does): a minimised start gets its place once it leaves the minimised state.
        new CentreWhenRestored(form);
        form.showMinimized();
        return;
    }
    CentreOnScreen(form);
    form.show();
}

void WndProcF9(DeviceListBinding& deviceList) {
    deviceList.btnReadDEVIDClick();
}

void FormDestroy(GlobalHotkey& hotkey) {
    hotkey.unregisterF9();
}

} // namespace pinkeys
