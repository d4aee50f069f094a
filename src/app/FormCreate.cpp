#include "app/FormCreate.h"

#include "app/BuildDateText.h"
#include "device/DeviceLink.h"
#include "keyconfig/PinSlots.h"
#include "platform/AppPaths.h"
#include "platform/GlobalHotkey.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <cmath>

namespace pinkeys {
namespace {

void HidePage(TForm1& form, QWidget* page) {
    form.PageControl1->setTabVisible(form.PageControl1->indexOf(page), false);
}

// The primary screen in device pixels, as the pointer and the screen capture count them.
QSize PrimaryScreenPixels() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const qreal ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    return {static_cast<int>(std::lround(geometry.width() * ratio)),
            static_cast<int>(std::lround(geometry.height() * ratio))};
}

} // namespace

void FormCreate(TForm1& form, PinSlots& pinSlots, GlobalHotkey& hotkey) {
    pinSlots.clear();

    if (RunScriptMode()) {
        form.LogMessage(QStringLiteral("run script mode"));
        form.setWindowState(form.windowState() | Qt::WindowMinimized);
    }

    form.LogMessage(BuildDateText(__DATE__));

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

    const QSize screen = PrimaryScreenPixels();
    form.edtScrW->setText(QString::number(screen.width()));
    form.edtScrH->setText(QString::number(screen.height()));

    form.PageControl1->setCurrentIndex(0);

    if (!form.uiIsChinese())
        form.ApplyEnglishCaptions();
}

void ShowMainWindow(TForm1& form) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    if (form.windowState() & Qt::WindowMinimized)
        form.showMinimized();
    else
        form.show();
}

void WndProcF9(DeviceLink& link) {
    link.btnReadDEVIDClick();
}

void FormDestroy(GlobalHotkey& hotkey) {
    hotkey.unregisterF9();
}

} // namespace pinkeys
