#pragma once

#include <QString>

// How the Control Mode page turns configuration fields into control positions and texts and back.
// Track bars are vertical, so position 0 is the top of the bar.
namespace kiv::ui {

inline constexpr int SpeedBarMax = 100;
inline constexpr int TempOffBarMax = 30;
inline constexpr int HumidityBarMax = 100;
inline constexpr int RpmBarMax = 3600;

// Duty fields hold tenths of a percent (0..1000).
int speedPositionFromField(int field);
int speedFieldFromPosition(int position);
QString percentText(int percent);

int tempOffPositionFromField(int tOff);
int tempOffFieldFromPosition(int position);

int humidityPositionFromField(int hLvl);
int humidityFieldFromPosition(int position);

// A typed decimal integer, or 0 for anything else (empty text included).
int integerOrZero(const QString& text);

QString rpmText(int rpm);
QString filterTimeText(int time);
QString temperatureText(int tIn);
QString celsiusText(int degrees);
// Supply voltage in the user's locale, rounded to two decimals.
QString voltageText(int vIn);
QString humidityText(int vIn);
QString forceInText(int fIn);
QString bypassText(int fitted, int open);

} // namespace kiv::ui
