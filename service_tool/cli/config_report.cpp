/*
 * Renders one controller settings record either as an aligned table for people or as a JSON
 * object. A single compile-time table pairs each record member with its name and a formatting
 * function, and both renderers walk it from first row to last, so its order is the order of both
 * outputs. The text table shows the raw number beside its formatted form, while the JSON carries
 * the raw numbers alone.
 */
#include "cli/config_report.h"

#include <array>

namespace kiv::cli {

namespace {

using Presentation = QString (*)(std::int32_t value);

// Leaves the "Shown as" column empty, so such a field is seen only as its raw number.
QString none(std::int32_t) {
    return QString();
}
// The high byte is the major part and the low byte the minor: 261 is 1 * 256 + 5 and shows as
// "1.5".
QString version(std::int32_t v) {
    return QStringLiteral("%1.%2").arg(v / 256).arg(v % 256);
}
// Dividing by 10.0 rather than 10 keeps the tenth: 455 shows as "45.5 %".
QString tenthsPercent(std::int32_t v) {
    return QStringLiteral("%1 %").arg(v / 10.0, 0, 'f', 1);
}
QString percent(std::int32_t v) {
    return QStringLiteral("%1 %").arg(v);
}
// 333 raw units make one volt, so 4000 shows as "12.01 V".
QString volts(std::int32_t v) {
    return QStringLiteral("%1 V").arg(v / 333.0, 0, 'f', 2);
}
// The raw value lies 20 above the degrees: 0 shows as -20 °C and 45 as 25 °C.
QString offsetCelsius(std::int32_t v) {
    return QStringLiteral("%1 °C").arg(v - 20);
}
QString celsius(std::int32_t v) {
    return QStringLiteral("%1 °C").arg(v);
}
// 30 units an hour, the rest shown as minutes as the page does.
QString filterTime(std::int32_t v) {
    return QStringLiteral("%1 h %2 min").arg(v / 30).arg(v % 30);
}
QString contact(std::int32_t v) {
    return v == 1 ? QStringLiteral("Close") : QStringLiteral("Open");
}
// The sense is the reverse of contact(): here 0 is "Close" and all else is "Open", so the two
// cannot share one function.
QString damper(std::int32_t v) {
    return v != 0 ? QStringLiteral("Open") : QStringLiteral("Close");
}
QString yesNo(std::int32_t v) {
    return v == 1 ? QStringLiteral("yes") : QStringLiteral("no");
}
QString seconds(std::int32_t v) {
    return QStringLiteral("%1 s").arg(v);
}
QString calibration(std::int32_t v) {
    return v == 1 ? QStringLiteral("calibration") : QStringLiteral("normal");
}

// The member pointer names a field without tying the row to a record; prop.*member then reads it
// from whichever record is being rendered.
struct Field {
    const char* name;
    std::int32_t ControllerSettings::*member;
    Presentation present;
};

// Name and member pointer come from the same token, so a row cannot show one field under another's
// name.
#define KIV_FIELD(name, present)                                                                   \
    Field {                                                                                        \
#name, &ControllerSettings::name, present                                                  \
    }
constexpr std::array<Field, SETTINGS_FIELD_COUNT> Fields{
    KIV_FIELD(FirmW, version),
    KIV_FIELD(PWM_IN_0, tenthsPercent),
    KIV_FIELD(PWM_IN_1, tenthsPercent),
    KIV_FIELD(PWM_IN_2, tenthsPercent),
    KIV_FIELD(PWM_IN_3, tenthsPercent),
    KIV_FIELD(PWM_OUT_0, tenthsPercent),
    KIV_FIELD(PWM_OUT_1, tenthsPercent),
    KIV_FIELD(PWM_OUT_2, tenthsPercent),
    KIV_FIELD(PWM_OUT_3, tenthsPercent),
    KIV_FIELD(PWM_IN_F, tenthsPercent),
    KIV_FIELD(PWM_OUT_F, tenthsPercent),
    KIV_FIELD(PWM_IN_H, tenthsPercent),
    KIV_FIELD(PWM_OUT_H, tenthsPercent),
    KIV_FIELD(T_O_IN, none),
    KIV_FIELD(T_O_OUT, none),
    KIV_FIELD(V_in, volts),
    KIV_FIELD(T_in, offsetCelsius),
    KIV_FIELD(Time, filterTime),
    KIV_FIELD(L_Time, filterTime),
    KIV_FIELD(Time_Al, none),
    KIV_FIELD(F_In, contact),
    KIV_FIELD(B_P, damper),
    KIV_FIELD(B_P_E, yesNo),
    KIV_FIELD(B_P_I, yesNo),
    KIV_FIELD(T_Off, celsius),
    KIV_FIELD(H_Lvl, percent),
    KIV_FIELD(CNTR_GB, none),
    KIV_FIELD(Cur_S, none),
    KIV_FIELD(MAX_IN_RPM, none),
    KIV_FIELD(MAX_OUT_RPM, none),
    KIV_FIELD(MAX_DIFF, tenthsPercent),
    KIV_FIELD(DISREGARD, seconds),
    KIV_FIELD(mode, calibration),
};
#undef KIV_FIELD

// Moving a row here without moving it in the record's own lists stops the build.
static_assert([] {
    for (std::size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].member != SETTINGS_FIELDS[i] || Fields[i].name != SETTINGS_FIELD_NAMES[i])
            return false;
    return true;
}());

} // namespace

// Negative widths align to the left, positive ones to the right. Each row brings its own leading
// newline, so the text ends without one.
QString configTable(const ControllerSettings& prop) {
    QString text = QStringLiteral("%1  %2 %3  %4")
                       .arg(QStringLiteral("#"), 2)
                       .arg(QStringLiteral("Field"), -12)
                       .arg(QStringLiteral("Value"), 8)
                       .arg(QStringLiteral("Shown as"));
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const std::int32_t value = prop.*Fields[i].member;
        text += QStringLiteral("\n%1  %2 %3  %4")
                    .arg(i + 1, 2)
                    .arg(QLatin1String(Fields[i].name), -12)
                    .arg(value, 8)
                    .arg(Fields[i].present(value));
    }
    return text;
}

// The comma goes in front of every field but the first. Names are C++ identifiers and values are
// integers, so neither needs JSON escaping.
QString configJson(const ControllerSettings& prop) {
    QString text = QStringLiteral("{");
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        text += QStringLiteral("%1\n  \"%2\": %3")
                    .arg(i == 0 ? QString() : QStringLiteral(","))
                    .arg(QLatin1String(Fields[i].name))
                    .arg(prop.*Fields[i].member);
    }
    return text + QStringLiteral("\n}");
}

} // namespace kiv::cli
