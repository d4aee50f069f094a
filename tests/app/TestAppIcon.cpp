#include "AppTests.h"

#include "app/AppIcon.h"

#include <QImage>
#include <QTest>

namespace pinkeys {
namespace {

QImage Straight(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void TestAppIcon::everySizeLooksAsTheSvgDrawsIt_data() {
    QTest::addColumn<int>("size");
    // The sizes of the window icon, drawn beforehand, and sizes of tray icons, drawn from the SVG.
    for (int size : {16, 32, 64, 128, 22, 24, 48})
        QTest::addRow("%d", size) << size;
}

void TestAppIcon::everySizeLooksAsTheSvgDrawsIt() {
    QFETCH(int, size);
    const QIcon svg(QStringLiteral(":/pinkeys/pinkeys.svg"));
    const QImage expected = Straight(svg.pixmap(size));
    QVERIFY(!expected.isNull());
    // A PNG that no longer matches the SVG is drawn anew: QIcon(svg).pixmap(size).save(png).
    QCOMPARE(Straight(AppIcon().pixmap(size)), expected);
    QCOMPARE(Straight(AppIcon().pixmap(size, QIcon::Disabled)), Straight(svg.pixmap(size, QIcon::Disabled)));
}

} // namespace pinkeys
