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

void WndProcF9(DeviceListBinding& deviceList) {
    deviceList.btnReadDEVIDClick();
}

void FormDestroy(GlobalHotkey& hotkey) {
    hotkey.unregisterF9();
}

} // namespace pinkeys
