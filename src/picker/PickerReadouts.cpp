/*
 * Builds the readout texts piece by piece in the caller's buffer, with AppendInt() writing numbers
 * directly into it instead of through temporary strings.
 */
#include "picker/PickerReadouts.h"

#include <QCoreApplication>
#include <QStringView>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(PickerReadouts)
};

void AppendInt(QString& out, int value) {
    char16_t digits[12];
    int n = 0;
    // Through unsigned, so that the lowest int has a magnitude too.
    unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Digits come out lowest first and are appended backwards: 305 is held as 5, 0, 3. The test at
    // the end lets 0 still yield one digit.
    do {
        digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        out.append(QChar(u'-'));
    while (n > 0)
        out.append(QChar(digits[--n]));
}

} // namespace

void FormatCoordinateReadout(QString& out, int x, int y) {
    // Unlike clear(), resize(0) keeps the reserved memory for the appends that follow.
    out.resize(0);
    out.append(QStringView(u"X="));
    AppendInt(out, x);
    out.append(QStringView(u",Y="));
    AppendInt(out, y);
    out.append(QStringView(u"       "));
}

QString ColourReadoutCaption() {
    return Text::tr("颜色RGB：");
}

void FormatColourReadout(QString& out, QStringView caption, QRgb colour) {
    out.resize(0);
    out.append(caption);
    AppendInt(out, qRed(colour));
    out.append(QChar(u','));
    AppendInt(out, qGreen(colour));
    out.append(QChar(u','));
    AppendInt(out, qBlue(colour));
    out.append(QStringView(u"    "));
}

} // namespace pinkeys
