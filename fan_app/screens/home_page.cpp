/*
 * Builds the fan's home page as three stacked bands: a row of status icons, a middle with the
 * power button and room readings, and a boost area at the bottom. Two-state controls are pairs of
 * pictures in the same place, and the show methods swap which one is visible. Clicks go the other
 * way, through the shared screen context, as queued parameter writes. The power state and speed
 * last shown are kept here so that setTexts can redraw them in a new language. The build steps
 * must run before fitToWindow, which sizes the widgets they create.
 */
#include "screens/home_page.h"

#include "screens/screen_state.h"
#include "screens/user_change_debounce.h"
#include "screens/widgets.h"
#include "texts/messages.h"
#include "texts/screen_texts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talso::screens {

namespace {

constexpr int kStatusIconSize = 29;

// One row describes one status icon. The picture is a stem: "humidity" becomes status_humidity_off
// and status_humidity_on. The name is a message number, not a text, so it can be looked up again
// when the language changes.
struct StatusColumn {
    const char* layout;
    const char* off;
    const char* on;
    const char* picture;
    int name; // message saying what the icon stands for
};

// Column order of the status row.
constexpr std::array<StatusColumn, HomePage::StatusCount> kStatusColumns{{
    {"Layout_Any_timer_status", "Image_Any_timer_off", "Image_Any_timer_on", "any_timer",
     messages::Timers},
    {"Layout_Humidity_status", "Image_Humidity_off", "Image_Humidity_on", "humidity",
     messages::HumiditySensorMode},
    {"Layout_Light_status", "Image_Light_off", "Image_Light_on", "light", messages::LightSensor},
    {"Layout_Temperature_status", "Image_Temperature_off", "Image_Temperature_on", "temperature",
     messages::TemperatureSensor},
    {"Layout_Alarm_status", "Image_Alarm_off", "Image_Alarm_on", "alarm", messages::LowBattery},
    {"Layout_External_switch_status", "Image_External_switch_off", "Image_External_switch_on",
     "external_switch", messages::ExternalSwitch},
    {"Layout_Motion_status", "Image_Motion_off", "Image_Motion_on", "motion",
     messages::MotionSensor},
    {"Layout_Interval_ventilation_status", "Image_Interval_ventilation_off",
     "Image_Interval_ventilation_on", "interval_ventilation", messages::IntervalVentilation},
    {"Layout_Silent_mode_status", "Image_Silent_mode_off", "Image_Silent_mode_on", "silent_mode",
     messages::DoNotDisturb},
}};

// Boost area, boost square, remaining-time top margin and power picture size per window height.
struct HomeSizes {
    int boostHeight;
    int boostSquare;
    int timeTop;
    int power;
};

// The limits are uneven: 750 still gets the middle set and 751 the large one, while 550 is in the
// middle set and 549 in the small one. The values are filled by position, so their order must
// match the fields of HomeSizes.
HomeSizes sizesForHeight(int height) {
    if (height > 750)
        return {250, 160, 70, 120};
    if (height >= 550)
        return {220, 135, 60, 95};
    return {190, 120, 50, 85};
}

QString iconResource(const QString& name) {
    return QStringLiteral(":/fan/icons/%1.svg").arg(name);
}

} // namespace

// Exactly one of the two pictures is left visible. Both must have been created before this is
// called.
void StatusIcon::show(bool active) {
    off->setVisible(!active);
    on->setVisible(active);
}

HomePage::HomePage(ScreenContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    initScreenResources();
    setObjectName("Layout_Home");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 3, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildStatusRow());
    // The middle is the one band with a stretch factor, so it takes the spare height between the
    // fixed-height bands above and below it.
    column->addWidget(buildMiddle(), 1);
    column->addWidget(buildBoostArea());
    // A starting height that selects the middle size set, so the page has valid geometry before
    // the real window height is passed in. It comes last because it uses the power pictures and
    // the boost widgets.
    fitToWindow(640);
}

QWidget* HomePage::buildStatusRow() {
    auto* row = new QWidget(this);
    row->setObjectName("Grid_Status_Bar");
    // High enough for a finger on the low-battery warning, the one icon that takes a tap.
    row->setFixedHeight(kFingerSize);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(6, 0, 6, 0);
    grid->setSpacing(0);
    for (int i = 0; i < StatusCount; ++i) {
        // The same index picks the table row, the status_ entry and the grid column, so the table
        // order and the status enumeration must change together.
        const StatusColumn& spec = kStatusColumns[i];
        auto* cell = new QWidget(row);
        cell->setObjectName(spec.layout);
        auto* stack = new QGridLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        StatusIcon& icon = status_[i];
        icon.layout = cell;
        // Made a QString because joining "status_" to a plain char pointer with + would not
        // compile.
        const QString picture = spec.picture;
        icon.off = new SvgImage(cell, spec.off, iconResource("status_" + picture + "_off"));
        icon.on = new SvgImage(cell, spec.on, iconResource("status_" + picture + "_on"));
        for (SvgImage* image : {icon.off, icon.on}) {
            image->setIconSize(kStatusIconSize);
            // Both pictures share one grid cell, so the icon stays in its place when the state
            // changes.
            stack->addWidget(image, 0, 0);
        }
        icon.show(false);
        grid->addWidget(cell, 0, i);
        grid->setColumnStretch(i, 1);
    }
    grid->setColumnMinimumWidth(Alarm, kFingerSize);
    // The off picture is not connected, so a tap on it shows no warning.
    connect(status_[Alarm].on, &SvgImage::clicked, this, &HomePage::onAlarmOnClicked);
    return row;
}

QWidget* HomePage::buildMiddle() {
    auto* middle = new QWidget(this);
    middle->setObjectName("Grid_Power_sensors_modes");
    auto* rows = new QVBoxLayout(middle);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto* power = new QWidget(middle);
    power->setObjectName("Layout_Power");
    auto* powerStack = new QGridLayout(power);
    powerOff_ = new SvgImage(power, "Image_Button_power_off", iconResource("power_off"));
    powerOn_ = new SvgImage(power, "Image_Button_power_on", iconResource("power_on"));
    for (SvgImage* image : {powerOff_, powerOn_}) {
        image->setCursor(Qt::PointingHandCursor);
        powerStack->addWidget(image, 0, 0, Qt::AlignCenter);
    }
    // A new user reads the state under the button, not only its colour.
    powerState_ = makeLabel(power, "Label_Power_state", QString(), 16, true);
    powerState_->setAlignment(Qt::AlignCenter);
    powerState_->setAttribute(Qt::WA_TransparentForMouseEvents);
    powerStack->addWidget(powerState_, 1, 0, Qt::AlignHCenter | Qt::AlignTop);
    // Sets the text and both pictures, so it has to follow the creation of all three.
    showPower(false);
    connect(powerOff_, &SvgImage::clicked, this, &HomePage::onPowerOffClicked);
    connect(powerOn_, &SvgImage::clicked, this, &HomePage::onPowerOnClicked);
    rows->addWidget(power, 1);

    auto* climate = new QWidget(middle);
    climate->setObjectName("Grid_Sensors_modes");
    auto* columns = new QHBoxLayout(climate);
    columns->setContentsMargins(16, 0, 16, 8);
    // Adds one icon-and-value pair and returns the value label, which the caller keeps for later
    // updates. It captures local variables by reference, so it must not outlive this method.
    auto addReading = [&](const char* layoutName, const char* iconName, const char* labelName,
                          const QString& designText) {
        auto* cell = new QWidget(climate);
        cell->setObjectName(layoutName);
        auto* line = new QHBoxLayout(cell);
        line->setAlignment(Qt::AlignCenter);
        line->setSpacing(6);
        auto* icon = new SvgImage(cell, QString(), iconResource(iconName));
        icon->setFixedSize(30, 30);
        auto* label = makeLabel(cell, labelName, designText, 26);
        label->setAlignment(Qt::AlignCenter);
        line->addWidget(icon);
        line->addWidget(label);
        columns->addWidget(cell, 1);
        return label;
    };
    // These sample readings stay on screen until showHumidity and showTemperature replace them.
    humidity_ = addReading("Layout_humidity", "room_humidity", "Label_humidity_value", "50 %");
    temperature_ = addReading("Layout_temperature", "room_temperature", "Label_temp_value",
                              QStringLiteral("23 \u00B0C"));
    rows->addWidget(climate, 1);
    return middle;
}

ColorRect* HomePage::buildBoostArea() {
    boostArea_ = new ColorRect(this, "Rectangle_Boost", kBrandBlue);
    auto* column = new QVBoxLayout(boostArea_);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(15);
    speed_ = makeLabel(boostArea_, "Label_Speed_RPM", QString(), 18, false, kWhite);
    speed_->setAlignment(Qt::AlignCenter);
    column->addWidget(speed_);

    // This square gets no layout: the texts must lie over the ring, so placeBoostChildren
    // positions everything in it by hand.
    boostSquare_ = new QWidget(boostArea_);
    boostSquare_->setObjectName("Layout_Boost");
    boostOff_ = new SvgImage(boostSquare_, "Image_Boost_disable", iconResource("boost_off"));
    boostOn_ = new SvgImage(boostSquare_, "Image_Boost_on", iconResource("boost_on"));
    boostLabel_ = makeLabel(boostSquare_, "Label_Boost", "BOOST", 23, false, kIdleBoostBlue);
    boostTime_ =
        makeLabel(boostSquare_, "Label_Leftover_boost_time", "00:00", 18, false, kIdleBoostBlue);
    for (QLabel* label : {boostLabel_, boostTime_}) {
        label->setAlignment(Qt::AlignCenter);
        // The texts cover part of the ring. Letting mouse events through means a tap on the words
        // still reaches the picture beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (SvgImage* image : {boostOff_, boostOn_})
        image->setCursor(Qt::PointingHandCursor);
    // Without a layout the children do not follow the square's size, so its resize events are
    // watched to place them again.
    boostSquare_->installEventFilter(this);
    connect(boostOff_, &SvgImage::clicked, this, &HomePage::onBoostDisableClicked);
    connect(boostOn_, &SvgImage::clicked, this, &HomePage::onBoostOnClicked);
    column->addWidget(boostSquare_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    showBoost(false);
    return boostArea_;
}

// The event is passed on after the children are placed, so the square still handles its own
// resize.
bool HomePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == boostSquare_ && event->type() == QEvent::Resize)
        placeBoostChildren();
    return QWidget::eventFilter(watched, event);
}

// boostTimeTop_ is the line where the two texts meet: the label ends there and the time starts
// there. With a top of 60 and a label 20 high, the label covers 40 to 60.
void HomePage::placeBoostChildren() {
    const QRect square = boostSquare_->rect();
    boostOff_->setGeometry(square);
    boostOn_->setGeometry(square);
    // The fonts must be set first, because the heights below are measured from them.
    setBoostFonts();
    const int labelHeight = boostLabel_->fontMetrics().height();
    boostLabel_->setGeometry(0, boostTimeTop_ - labelHeight, square.width(), labelHeight);
    boostTime_->setGeometry(0, boostTimeTop_, square.width(), boostTime_->fontMetrics().height());
    // Keeps the texts above the two pictures, which fill the whole square.
    boostLabel_->raise();
    boostTime_->raise();
}

void HomePage::setBoostFonts() {
    // The texts grow with the ring and keep clear of it at every window size.
    const int square = boostSquare_->width();
    // Integer arithmetic with a cap: a square of 160 gives 22 for the label and 18 for the time
    // (19 before the cap), and a square of 120 gives 16 and 14.
    boostLabel_->setFont(appFont(qMin(23, square * 14 / 100), boostRunning_));
    boostTime_->setFont(appFont(qMin(18, square * 12 / 100)));
}

// Must be called once after construction too, since the speed line and the accessible names are
// empty until then. Humidity, temperature and boost time are not redrawn here.
void HomePage::setTexts() {
    // A new language keeps the speed the fan last reported, and the power state.
    showSpeedRpm(rpm_);
    showPower(powerRunning_);
    // The icon-only controls say what they are in the chosen language.
    for (int i = 0; i < StatusCount; ++i) {
        const QString name = context_.text(kStatusColumns[i].name);
        status_[i].off->setAccessibleName(name);
        status_[i].on->setAccessibleName(name);
    }
    makeKeyboardButton(status_[Alarm].on, context_.text(messages::LowBattery));
    // Both pictures of a pair are set up, since either may be the visible one when a key is
    // pressed.
    for (SvgImage* power : {powerOff_, powerOn_})
        makeKeyboardButton(power, context_.buttons.power);
    for (SvgImage* boost : {boostOff_, boostOn_})
        makeKeyboardButton(boost, boostLabel_->text(), kWhite);
}

void HomePage::fitToWindow(int windowHeight) {
    const HomeSizes sizes = sizesForHeight(windowHeight);
    boostArea_->setFixedHeight(sizes.boostHeight);
    boostSquare_->setFixedSize(sizes.boostSquare, sizes.boostSquare);
    boostTimeTop_ = sizes.timeTop;
    powerOff_->setFixedSize(sizes.power, sizes.power);
    powerOn_->setFixedSize(sizes.power, sizes.power);
    // An explicit call is needed because a resize event from setFixedSize may arrive before the
    // new boostTimeTop_ is stored, or be held back while the page is hidden.
    placeBoostChildren();
}

// The handler is named after the picture that was clicked, so a click on "off" starts the fan. The
// page and the shared state change at once, without waiting for an answer. The request is function
// 3, write then read, with parameter 0x01 set to 1.
void HomePage::onPowerOffClicked() {
    context_.userChange.mark();
    showPower(true);
    context_.state.powerState = 1;
    context_.queue(3, {0x01, 0x01});
}

void HomePage::onPowerOnClicked() {
    context_.userChange.mark();
    showPower(false);
    context_.state.powerState = 0;
    context_.queue(3, {0x01, 0x00});
}

// Any power state other than 1 counts as stopped.
void HomePage::onBoostDisableClicked() {
    // Boost cannot be started on a stopped fan; the user is told why nothing happens.
    if (context_.state.powerState != 1) {
        context_.showMessage(texts::screenText(texts::ScreenText::BoostNeedsPower));
        return;
    }
    // Writes 1 to parameter 0x05, then the 0xFC marker switches to function 1 to read the boost
    // time left (0x06) and the timer flag (0x07). The picture is not changed here; that waits for
    // a call to showBoost.
    context_.queue(3, {0x05, 0x01, 0xFC, 0x01, 0x06, 0x07});
}

void HomePage::onBoostOnClicked() {
    context_.queue(3, {0x05, 0x00, 0xFC, 0x01, 0x06, 0x07});
}

void HomePage::onAlarmOnClicked() {
    context_.showMessage(context_.text(messages::LowBattery));
}

// Changes the display and the copy kept for setTexts, but not context_.state.powerState. The boost
// check reads that shared value, so the click handlers set it separately.
void HomePage::showPower(bool running) {
    powerRunning_ = running;
    powerState_->setText(
        texts::screenText(running ? texts::ScreenText::PowerOn : texts::ScreenText::PowerOff));
    powerOff_->setVisible(!running);
    powerOn_->setVisible(running);
}

void HomePage::showBoost(bool running) {
    const QColor colour = running ? kWhite : kIdleBoostBlue;
    setTextColour(boostLabel_, colour);
    setTextColour(boostTime_, colour);
    // Must be stored before setBoostFonts, which reads it to choose the label's font.
    boostRunning_ = running;
    setBoostFonts();
    boostOff_->setVisible(!running);
    boostOn_->setVisible(running);
}

void HomePage::showSpeedRpm(unsigned rpm) {
    // The bare number is kept so that setTexts can rebuild the line with translated words.
    rpm_ = rpm;
    speed_->setText(context_.text(messages::CurrentSpeed) + ": " + QString::number(rpm) + " " +
                    context_.text(messages::Rpm));
}

// The text arrives ready formatted and no copy of the value is kept, as with humidity and
// temperature below.
void HomePage::showBoostTimeLeft(const QString& text) {
    boostTime_->setText(text);
}
void HomePage::showHumidity(const QString& text) {
    humidity_->setText(text);
}
void HomePage::showTemperature(const QString& text) {
    temperature_->setText(text);
}

} // namespace talso::screens
