/*
 * Converts raw configuration fields to track bar positions and display texts, and positions back
 * to fields. The position functions mirror the value, so a larger setting sits higher on its bar,
 * and field values are clamped to the bar's range. Nothing here keeps state.
 */
#include "ui/control_conversions.h"

#include <QLocale>
#include <algorithm>

namespace kiv::ui {

namespace {
const QString Degrees = QStringLiteral("\u00B0C");

// Controller values arrive unchecked, so the arithmetic must not overflow.
int clampedPosition(long long position, int high) {
    return static_cast<int>(std::clamp<long long>(position, 0, high));
}
} // namespace

int speedPositionFromField(int field) {
    // Whole division drops the tenths: field 255 gives 100 - 25 = position 75, which converts back
    // to 250.
    return clampedPosition(SpeedBarMax - field / 10, SpeedBarMax);
}

int speedFieldFromPosition(int position) {
    return 1000 - 10 * position;
}

QString percentText(int percent) {
    return QString::number(percent) + QLatin1Char('%');
}

int tempOffPositionFromField(int tOff) {
    // The long long literal widens the subtraction, so an extreme field cannot overflow before the
    // clamp; 4 gives position 27.
    return clampedPosition(31LL - tOff, TempOffBarMax);
}

int tempOffFieldFromPosition(int position) {
    return 31 - position;
}

int humidityPositionFromField(int hLvl) {
    return clampedPosition(100LL - hLvl, HumidityBarMax);
}

int humidityFieldFromPosition(int position) {
    return 100 - position;
}

int integerOrZero(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QString rpmText(int rpm) {
    return QString::number(rpm) + QStringLiteral(" Rpm");
}

QString filterTimeText(int time) {
    return QStringLiteral("%1h %2m").arg(time / 30).arg(time % 30);
}

QString temperatureText(int tIn) {
    return QString::number(tIn - 20LL) + Degrees;
}

QString celsiusText(int degrees) {
    return QString::number(degrees) + Degrees;
}

QString voltageText(int vIn) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // A reading of 3996 gives 3996 / 333 = 12.00, written with the locale's decimal mark.
    return locale.toString(static_cast<double>(vIn) / 333.0, 'f', 2) + QLatin1Char('V');
}

QString humidityText(int vIn) {
    return percentText(vIn / 33);
}

QString forceInText(int fIn) {
    return fIn == 1 ? QStringLiteral("Close") : QStringLiteral("Open");
}

QString bypassText(int fitted, int open) {
    if (fitted == 0)
        return QStringLiteral("None");
    return open != 0 ? QStringLiteral("Open") : QStringLiteral("Close");
}

} // namespace kiv::ui
