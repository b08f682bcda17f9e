/*
 * Builds the page's groups of bars, labels, edits and buttons and keeps them in step with the
 * ControllerSettings record held by reference. A user's change runs a handler that writes the
 * field into the record and reports it through markChanged as settingsEdited. In the other
 * direction showRecord copies the record into the controls with showing_ set, so the same handlers
 * then report nothing. A calibration runs on calibrationTimer with the window disabled:
 * startCalibration sets the mode, and calibrationStep counts ticks, takes the measured speeds as
 * limits and finally asks for a store.
 */
#include "ui/control_mode_page.h"

#include "ui/carbon_style.h"
#include "ui/control_conversions.h"
#include "ui/widget_builders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cstdint>

namespace kiv::ui {

namespace {
// At 500 ms a tick, the run lasts 75 * 0.5 = 37.5 s and the limits are taken at tick 70, after 35
// s. The limit tick must not exceed the total, or the timer stops before the limits are taken.
constexpr int CalibrationTicks = 75;
constexpr int CalibrationLimitTick = 70;

// Programmatic changes go through the control, so its change handler runs only when the shown
// value really changes.
void showText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text)
        edit->setText(text);
}

void showText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}
} // namespace

// prop is kept by reference and must outlive the page. Nothing is read from it here, so the
// controls show their built-in starting values until showRecord is called.
ControlModePage::ControlModePage(ControllerSettings& prop, QWidget* parent)
    : QWidget(parent), prop_(prop) {
    setObjectName(QStringLiteral("TabSheet2"));
    // The three lists run in the column order S0, S1, S2, S3, SF, SH; entries at the same index
    // form one bar, its percent label and its record field.
    inflow_ = buildFanGroup(
        QStringLiteral("GroupBox1"), QStringLiteral("  Inflow  "), 8,
        {"TrackBar3", "TrackBar2", "TrackBar4", "TrackBar1", "TrackBar9", "TrackBar29"},
        {"Label11", "Label12", "Label13", "Label14", "Label22", "Label104"},
        {&ControllerSettings::PWM_IN_0, &ControllerSettings::PWM_IN_1,
         &ControllerSettings::PWM_IN_2, &ControllerSettings::PWM_IN_3,
         &ControllerSettings::PWM_IN_F, &ControllerSettings::PWM_IN_H},
        QStringLiteral("ProgressBar1"), QStringLiteral("Label19"));
    outflow_ = buildFanGroup(
        QStringLiteral("GroupBox2"), QStringLiteral("  Outflow  "), 272,
        {"TrackBar8", "TrackBar7", "TrackBar5", "TrackBar6", "TrackBar10", "TrackBar11"},
        {"Label15", "Label16", "Label17", "Label18", "Label24", "Label26"},
        {&ControllerSettings::PWM_OUT_0, &ControllerSettings::PWM_OUT_1,
         &ControllerSettings::PWM_OUT_2, &ControllerSettings::PWM_OUT_3,
         &ControllerSettings::PWM_OUT_F, &ControllerSettings::PWM_OUT_H},
        QStringLiteral("ProgressBar2"), QStringLiteral("Label20"));
    buildAirParameters();
    buildCurrentStatus();
    buildHardwareConfig();
    buildErrorControl();
    buildButtonsAndCalibration();

    calibrationTimer.setObjectName(QStringLiteral("Timer7"));
    calibrationTimer.setInterval(500);
    connect(&calibrationTimer, &QTimer::timeout, this, &ControlModePage::calibrationStep);
}

ControlModePage::FanGroup
ControlModePage::buildFanGroup(const QString& name, const QString& title, int x,
                               const std::array<const char*, 6>& bars,
                               const std::array<const char*, 6>& labels,
                               const std::array<std::int32_t ControllerSettings::*, 6>& fields,
                               const QString& progressName, const QString& speedName) {
    static const std::array<const char*, 6> columns{"S0", "S1", "S2", "S3", "SF", "SH"};
    auto* group = makeGroup(this, name, title, x, 8, 257, 265);
    valueGroups_.push_back(group);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int left = 5 + static_cast<int>(i) * 32;
        auto* caption = makeLabel(group, QString(), QString::fromLatin1(columns[i]), left, 20, 30);
        caption->setAlignment(Qt::AlignCenter);
        auto* bar = makeTrackBar(group, QString::fromLatin1(bars[i]), 0, SpeedBarMax, SpeedBarMax,
                                 left + 3, 38, 196);
        auto* label =
            makeLabel(group, QString::fromLatin1(labels[i]), percentText(0), left, 238, 32);
        label->setAlignment(Qt::AlignCenter);
        speedBars_.push_back({bar, label, fields[i]});
    }
    // speedBars_ already holds the first fan's bars on the second call. Starting at the size minus
    // six, 12 - 6 = 6, connects the new bars alone and spares the old ones a second handler.
    for (std::size_t i = speedBars_.size() - columns.size(); i < speedBars_.size(); ++i) {
        // The lambda gets its own copy, because later push_back calls may move the vector's
        // elements and leave a reference dangling.
        const SpeedBar speed = speedBars_[i];
        connect(speed.bar, &QSlider::valueChanged, this, [this, speed] { speedChanged(speed); });
    }
    auto* speed = makeLabel(group, speedName, QStringLiteral("0rpm"), 198, 20, 56);
    speed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* progress = makeVerticalProgress(group, progressName, RpmBarMax, 232, 40, 17, 209);
    return {progress, speed};
}

void ControlModePage::buildAirParameters() {
    auto* group = makeGroup(this, QStringLiteral("GroupBox9"), QStringLiteral("  Air Parameters  "),
                            536, 8, 113, 265);
    valueGroups_.push_back(group);
    makeLabel(group, QString(), QStringLiteral("Temp Off"), 4, 20, 52)
        ->setAlignment(Qt::AlignCenter);
    makeLabel(group, QString(), QStringLiteral("Humidity"), 58, 20, 52)
        ->setAlignment(Qt::AlignCenter);
    tempOffBar_ =
        makeTrackBar(group, QStringLiteral("TrackBar28"), 0, TempOffBarMax, 27, 18, 38, 196);
    humidityLevelBar_ =
        makeTrackBar(group, QStringLiteral("TrackBar27"), 0, HumidityBarMax, 50, 72, 38, 196);
    tempOffSetting_ = makeLabel(group, QStringLiteral("Label86"), QString(), 4, 238, 52);
    humiditySetting_ = makeLabel(group, QStringLiteral("Label87"), QString(), 58, 238, 52);
    // The bars got their values before the handlers were connected, so the texts are set once by
    // hand: position 27 shows 31 - 27 = 4 degrees and position 50 shows 50%.
    tempOffSetting_->setText(celsiusText(tempOffFieldFromPosition(tempOffBar_->value())));
    humiditySetting_->setText(percentText(humidityFieldFromPosition(humidityLevelBar_->value())));
    tempOffSetting_->setAlignment(Qt::AlignCenter);
    humiditySetting_->setAlignment(Qt::AlignCenter);
    connect(tempOffBar_, &QSlider::valueChanged, this, &ControlModePage::tempOffChanged);
    connect(humidityLevelBar_, &QSlider::valueChanged, this,
            &ControlModePage::humidityLevelChanged);
}

void ControlModePage::buildCurrentStatus() {
    auto* group = makeGroup(this, QStringLiteral("GroupBox10"),
                            QStringLiteral("  Current Status  "), 656, 8, 121, 161);
    valueGroups_.push_back(group);
    struct Row {
        const char* caption;
        const char* name;
        QLabel** label;
    };
    const Row rows[] = {
        {"Filter:", "Label89", &filterTime_},
        {"Temp:", "Label91", &temperature_},
        {"T_Off:", "Label99", &tempOff_},
        {"Humidity:", "Label102", &humidity_},
        {"Humidity lvl:", "Label103", &humidityLevel_},
        {"Bypass: ", "Label93", &bypass_},
        {"Voltage:", "Label95", &voltage_},
        {"Forse IN:", "Label97", &forceIn_},
    };
    int y = 20;
    for (const Row& row : rows) {
        makeLabel(group, QString(), QString::fromLatin1(row.caption), 6, y, 62);
        *row.label = makeLabel(group, QString::fromLatin1(row.name), QString(), 68, y, 50);
        y += 17;
    }
    filterTime_->setGeometry(52, 20, 48, 15);
    filterTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resetFilterTime_ =
        makeButton(group, QStringLiteral("Button14"), QStringLiteral("R"), 101, 19, 16, 17);
    connect(resetFilterTime_, &QPushButton::clicked, this,
            &ControlModePage::resetFilterTimeClicked);
}

void ControlModePage::buildHardwareConfig() {
    auto* group = makeGroup(this, QStringLiteral("GroupBox11"),
                            QStringLiteral("  Hardware Config  "), 656, 168, 121, 105);
    valueGroups_.push_back(group);
    makeLabel(group, QString(), QStringLiteral("FilterTimeAlarm"), 8, 20, 100);
    filterTimeAlarm_ =
        makeEdit(group, QStringLiteral("LabeledEdit1"), QStringLiteral("0"), 8, 36, 105);
    bypassEnabled_ = makeCheckBox(group, QStringLiteral("CheckBox6"), QStringLiteral("Bypass"),
                                  true, 8, 62, 105);
    bypassInverted_ = makeCheckBox(group, QStringLiteral("CheckBox1"),
                                   QStringLiteral("Invert Bypass"), false, 8, 82, 105);
    // The alarm is kept in units of 30 (parameter 85); it is written like the other settings.
    connect(filterTimeAlarm_, &QLineEdit::textChanged, this,
            [this] { editChanged(filterTimeAlarm_, &ControllerSettings::L_Time, 30); });
    connect(bypassEnabled_, &QCheckBox::toggled, this, &ControlModePage::bypassEnabledChanged);
    connect(bypassInverted_, &QCheckBox::toggled, this, &ControlModePage::bypassInvertedChanged);
}

void ControlModePage::buildErrorControl() {
    auto* group = makeGroup(this, QStringLiteral("GroupBox13"), QStringLiteral("Error Control"),
                            783, 14, 82, 259);
    valueGroups_.push_back(group);
    // scale is what one typed unit is worth in the record: 15 typed as Difference is stored as
    // 150, and showRecord divides by the same 10. Both places must change together.
    struct EditRow {
        const char* caption;
        const char* name;
        std::int32_t ControllerSettings::*field;
        int scale;
    };
    const EditRow rows[] = {
        {"Max IN, rpm", "Edit1", &ControllerSettings::MAX_IN_RPM, 1},
        {"Max OUT, rpm", "Edit2", &ControllerSettings::MAX_OUT_RPM, 1},
        {"Difference, %", "Edit3", &ControllerSettings::MAX_DIFF, 10},
        {"Disregard, sec", "Edit4", &ControllerSettings::DISREGARD, 1},
    };
    int y = 20;
    // The bound comes from edits_, so rows needs an entry for each of its four elements, and their
    // order fixes what edits_[0] to edits_[3] mean in showRecord and calibrationStep.
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        const EditRow& row = rows[i];
        makeLabel(group, QString(), QString::fromLatin1(row.caption), 5, y, 75);
        QLineEdit* edit =
            makeEdit(group, QString::fromLatin1(row.name), QStringLiteral("0"), 5, y + 16, 72);
        edits_[i] = edit;
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit, field = row.field, scale = row.scale] {
                    editChanged(edit, field, scale);
                });
        y += 44;
    }
    // The limits come from the calibration, not from typing.
    edits_[0]->setEnabled(false);
    // Disabled edits still emit textChanged when code sets their text, so editChanged keeps
    // working for them during a calibration.
    edits_[1]->setEnabled(false);

    pulseCountBox_ = new QComboBox(group);
    pulseCountBox_->setObjectName(QStringLiteral("ComboBox1"));
    pulseCountBox_->setGeometry(5, y + 8, 72, 22);
    // Entry 0 reads "1 pulse", so choosePulseCount adds one to the index. The handler is connected
    // after filling, as adding the first entry already changes the current index.
    for (int pulses = 1; pulses <= 6; ++pulses)
        pulseCountBox_->addItem(QStringLiteral("%1 pulse").arg(pulses));
    connect(pulseCountBox_, &QComboBox::currentIndexChanged, this,
            &ControlModePage::choosePulseCount);
}

void ControlModePage::buildButtonsAndCalibration() {
    auto* save =
        makeButton(this, QStringLiteral("Button9"), QStringLiteral("Save Config"), 7, 290, 75, 25);
    auto* open =
        makeButton(this, QStringLiteral("Button8"), QStringLiteral("Open Config"), 88, 290, 75, 25);
    storeButton_ = makeButton(this, QStringLiteral("Button10"), QStringLiteral("Write Config"), 169,
                              290, 75, 25);
    connect(save, &QPushButton::clicked, this, &ControlModePage::saveConfigurationClicked);
    connect(open, &QPushButton::clicked, this, &ControlModePage::openConfigurationClicked);
    connect(storeButton_, &QPushButton::clicked, this, &ControlModePage::storeConfigurationClicked);

    auto* group = makeGroup(this, QStringLiteral("GroupBox14"), QStringLiteral("Calibration"), 250,
                            272, 924, 52);
    startCalibration_ =
        makeButton(group, QStringLiteral("Button4"), QStringLiteral("Start"), 10, 19, 75, 25);
    calibrationProgress_ = makeVerticalProgress(group, QStringLiteral("ProgressBar5"),
                                                CalibrationTicks, 100, 27, 811, 10);
    connect(startCalibration_, &QPushButton::clicked, this, &ControlModePage::startCalibration);

    statusMemo_ = new QPlainTextEdit(this);
    statusMemo_->setObjectName(QStringLiteral("Memo2"));
    statusMemo_->setGeometry(871, 14, 303, 258);
    statusMemo_->setReadOnly(true);
    statusMemo_->setFont(statusFont());
    // The text area is the viewport, which paints itself in the base colour otherwise.
    statusMemo_->viewport()->setBackgroundRole(QPalette::Button);
}

void ControlModePage::addStatusLine(const QString& line) {
    statusMemo_->appendPlainText(line);
}

void ControlModePage::clearStatus() {
    statusMemo_->clear();
}

// Mirrors the bar for both uses: position 40 shows 100 - 40 = 60% and stores 1000 - 400 = 600. The
// field is written even while showRecord runs; markChanged decides whether the change is
// announced.
void ControlModePage::speedChanged(const SpeedBar& speed) {
    const int position = speed.bar->value();
    speed.label->setText(percentText(SpeedBarMax - position));
    prop_.*speed.field = speedFieldFromPosition(position);
    markChanged();
}

void ControlModePage::tempOffChanged() {
    const int tOff = tempOffFieldFromPosition(tempOffBar_->value());
    tempOffSetting_->setText(celsiusText(tOff));
    tempOff_->setText(celsiusText(tOff));
    prop_.T_Off = tOff;
    markChanged();
}

void ControlModePage::humidityLevelChanged() {
    const int level = humidityFieldFromPosition(humidityLevelBar_->value());
    humiditySetting_->setText(percentText(level));
    humidityLevel_->setText(percentText(level));
    prop_.H_Lvl = level;
    markChanged();
}

void ControlModePage::bypassInvertedChanged() {
    prop_.B_P_I = bypassInverted_->isChecked() ? 1 : 0;
    markChanged();
}

void ControlModePage::bypassEnabledChanged() {
    prop_.B_P_E = bypassEnabled_->isChecked() ? 1 : 0;
    markChanged();
}

// Writes the typed number times scale into the field. Text that is empty or not a number counts as
// 0, so clearing the edit to type a new value stores 0 for the moment. The showing_ check protects
// precision: an L_Time of 2165 is shown as 72, and writing that back would give 2160.
void ControlModePage::editChanged(QLineEdit* edit, std::int32_t ControllerSettings::*field,
                                  int scale) {
    // Shown from the record: the record holds the exact value, the edit only its scaled part.
    if (showing_)
        return;
    // Multiplied in long long and clamped before narrowing: 100000000 typed with scale 30 gives
    // 3000000000, which is stored as INT32_MAX.
    prop_.*field = static_cast<std::int32_t>(std::clamp<long long>(
        static_cast<long long>(integerOrZero(edit->text())) * scale, INT32_MIN, INT32_MAX));
    markChanged();
}

void ControlModePage::choosePulseCount(int index) {
    // Entries 0 to 5 give 1 to 6 pulses. showRecord divides by this value, so an index of -1 must
    // not get here.
    pulseCount_ = index + 1;
}

void ControlModePage::selectFirstPulseCount() {
    pulseCountBox_->setCurrentIndex(0);
    // setCurrentIndex emits nothing when entry 0 is already current, so the count is set directly
    // too.
    choosePulseCount(0);
}

// Single gate for settingsEdited: handlers and calibration steps pass through here, so updates
// made by showRecord are not taken for user edits.
void ControlModePage::markChanged() {
    if (!showing_)
        emit settingsEdited();
}

void ControlModePage::enableStore(bool enabled) {
    storeButton_->setEnabled(enabled);
}

bool ControlModePage::storeEnabled() const {
    // The window is greyed during a calibration; the button's own state is what counts.
    return storeButton_->isEnabledTo(this);
}

// The config buttons and the calibration group are not in valueGroups_ and keep their state when
// the controller goes silent.
void ControlModePage::showOnline(bool online) {
    for (QWidget* group : valueGroups_)
        group->setEnabled(online);
}

// Copies the record into the controls between setting and clearing showing_. There is no early
// return on the way; one that skipped the last line would leave typed edits ignored and other
// edits unannounced.
void ControlModePage::showRecord() {
    showing_ = true;
    for (const SpeedBar& speed : speedBars_)
        speed.bar->setValue(speedPositionFromField(prop_.*speed.field));
    tempOffBar_->setValue(tempOffPositionFromField(prop_.T_Off));
    humidityLevelBar_->setValue(humidityPositionFromField(prop_.H_Lvl));
    const std::array<std::pair<FanGroup, int>, 2> fans{
        {{inflow_, prop_.T_O_IN}, {outflow_, prop_.T_O_OUT}}};
    for (const auto& [fan, reading] : fans) {
        // A reading of 2500 with two pulses chosen gives 1250 rpm. The text shows that number as
        // it is, while the bar is held to 0..3600.
        const int rpm = reading / pulseCount_;
        fan.progress->setValue(std::clamp(rpm, 0, RpmBarMax));
        showText(fan.speed, rpmText(rpm));
    }
    showText(filterTime_, filterTimeText(prop_.Time));
    showText(temperature_, temperatureText(prop_.T_in));
    // tempOffChanged sets this label as well, but does not run when the bar stays put, as with a
    // first T_Off of 4, which is the starting position 27.
    showText(tempOff_, celsiusText(prop_.T_Off));
    showText(voltage_, voltageText(prop_.V_in));
    showText(humidity_, humidityText(prop_.V_in));
    showText(forceIn_, forceInText(prop_.F_In));
    bypassInverted_->setChecked(prop_.B_P_I == 1);
    bypassEnabled_->setChecked(prop_.B_P_E != 0);
    showText(bypass_, bypassText(prop_.B_P_E, prop_.B_P));
    showText(filterTimeAlarm_, QString::number(prop_.L_Time / 30));
    showText(edits_[0], QString::number(prop_.MAX_IN_RPM));
    showText(edits_[1], QString::number(prop_.MAX_OUT_RPM));
    showText(edits_[2], QString::number(prop_.MAX_DIFF / 10));
    showText(edits_[3], QString::number(prop_.DISREGARD));
    showing_ = false;
}

// Disables the whole window, so the user can edit no setting until calibrationStep enables it at
// the last tick. Mode 1 goes into the record and is announced like an edit; sending it is left to
// the listener.
void ControlModePage::startCalibration() {
    window()->setEnabled(false);
    calibrationTicks_ = 0;
    calibrationTimer.start();
    prop_.mode = 1;
    markChanged();
    addStatusLine(QStringLiteral("Start calibration"));
    startCalibration_->setEnabled(false);
}

// Runs once per timer tick. Up to tick 69 the limit edits follow the fan readings, at tick 70 the
// readings become the limits and the mode returns to 0, and tick 75 ends the run and requests the
// store.
void ControlModePage::calibrationStep() {
    ++calibrationTicks_;
    calibrationProgress_->setMaximum(CalibrationTicks);
    calibrationProgress_->setValue(calibrationTicks_);
    // Equality makes this happen once per run; with >= the later ticks would overwrite the limits.
    if (calibrationTicks_ == CalibrationLimitTick) {
        prop_.mode = 0;
        prop_.MAX_IN_RPM = prop_.T_O_IN;
        prop_.MAX_OUT_RPM = prop_.T_O_OUT;
        markChanged();
    }
    // Once the limits are taken the fans slow down again; following the readings then would
    // replace the measured maxima with the run-down speeds.
    const bool limitsTaken = calibrationTicks_ >= CalibrationLimitTick;
    // While the readings are followed, a changed text runs editChanged, which puts the reading
    // into the limit field and announces it. From tick 70 on the edits show the record's own
    // value, so editChanged can only write back the same number.
    showText(edits_[0], QString::number(limitsTaken ? prop_.MAX_IN_RPM : prop_.T_O_IN));
    showText(edits_[1], QString::number(limitsTaken ? prop_.MAX_OUT_RPM : prop_.T_O_OUT));
    if (calibrationTicks_ >= CalibrationTicks) {
        calibrationProgress_->setValue(0);
        calibrationTimer.stop();
        // The request goes out while the window is still disabled, so directly connected listeners
        // run before the user can change the record.
        emit storeConfigurationClicked();
        addStatusLine(QStringLiteral("Finish calibration"));
        startCalibration_->setEnabled(true);
        window()->setEnabled(true);
    }
}

} // namespace kiv::ui
