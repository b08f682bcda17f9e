/*
 * Runs the demo tab, a simulated fan controller operated through bars, check boxes and clickable
 * pictures. Bars and labels are kept in maps by object name, and simulation_ holds the state.
 * stepTimer hands the positions from readControls to the simulation every 400 ms, while clicks and
 * the other timers call it directly; showSimulation brings pictures, texts, progress bars and
 * timers into line with its state. The settings can be saved to and loaded from a config file,
 * with problems reported through dialogs_.
 */
#include "ui/demo_page.h"

#include "controller/config_file.h"
#include "ui/control_conversions.h"
#include "ui/demo_picture_widget.h"
#include "ui/user_dialogs.h"
#include "ui/widget_builders.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

// The pictures live in this static library's resources, which need registering by hand.
static void registerDemoPictures() {
    // Q_INIT_RESOURCE declares an external function where it is used. Inside a namespace that
    // function would be sought in the namespace and not be found, hence this wrapper outside
    // kiv::ui.
    Q_INIT_RESOURCE(demo_pictures);
}

namespace kiv::ui {

namespace {
const QString Degrees = QStringLiteral("\u00B0C");
const QColor Plain(0x11, 0x11, 0x11);
const QColor LitBlue(0x1e, 0x88, 0xe5);
const QColor LitRed(0xe5, 0x39, 0x35);
} // namespace

// The order of the build calls matters: buildCurrentStatus looks up bars and labels that
// buildAirParameters registers, and showSimulation needs widgets from several groups, so it comes
// last.
DemoPage::DemoPage(UserDialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TabSheet3"));
    registerDemoPictures();
    // The six numbers are bar positions, not speeds: 100, 60 and 30 show as 0%, 40% and 70%, and 0
    // shows as 100%.
    buildSpeedGroup(
        QStringLiteral("GroupBoxDemoInflow"), QStringLiteral("Inflow Speed"), 8, 8,
        {"TrackBar15", "TrackBar14", "TrackBar12", "TrackBar13", "TrackBar16", "TrackBar24"},
        {"Label43", "Label44", "Label45", "Label46", "Label49", "Label2"}, {100, 60, 30, 0, 0, 0},
        QStringLiteral("ProgressBar3"), QStringLiteral("Label47"));
    buildSpeedGroup(
        QStringLiteral("GroupBoxDemoOutflow"), QStringLiteral("Outflow Speed"), 263, 15,
        {"TrackBar20", "TrackBar19", "TrackBar17", "TrackBar18", "TrackBar21", "TrackBar30"},
        {"Label54", "Label55", "Label56", "Label57", "Label60", "Label32"}, {100, 60, 30, 0, 0, 0},
        QStringLiteral("ProgressBar4"), QStringLiteral("Label58"));
    // buildSpeedGroup returns nothing, so the progress bars are fetched by object name; the names
    // must match those passed above.
    inflowProgress_ = findChild<QProgressBar*>(QStringLiteral("ProgressBar3"));
    outflowProgress_ = findChild<QProgressBar*>(QStringLiteral("ProgressBar4"));
    buildAirParameters();
    buildCurrentStatus();
    buildHardwareConfig();
    buildControl();

    const struct {
        QTimer* timer;
        const char* name;
        int interval;
        void (DemoPage::*tick)();
    } timers[] = {
        {&hourTimer, "Timer3", 100, &DemoPage::runningHour},
        {&filterHoldTimer, "Timer4", 4000, &DemoPage::filterHoldElapsed},
        {&blinkTimer, "Timer5", 800, &DemoPage::alarmBlink},
        {&stepTimer, "Timer6", 400, &DemoPage::simulationStep},
    };
    for (const auto& t : timers) {
        t.timer->setObjectName(QString::fromLatin1(t.name));
        t.timer->setInterval(t.interval);
        connect(t.timer, &QTimer::timeout, this, t.tick);
    }
    // The other three timers are left to showSimulation, which starts and stops them by the
    // simulation's state.
    stepTimer.start();
    showSimulation();
}

QSlider* DemoPage::bar(const char* name) const {
    return bars_.at(QString::fromLatin1(name));
}

QLabel* DemoPage::label(const char* name) const {
    return labels_.at(QString::fromLatin1(name));
}

// Builds one fan's six bars with their percent labels and registers both by object name for bar()
// and label(). The percentages exist in the labels alone; the simulation is given the raw
// positions.
void DemoPage::buildSpeedGroup(const QString& name, const QString& title, int x, int y,
                               const std::array<const char*, 6>& bars,
                               const std::array<const char*, 6>& labels,
                               const std::array<int, 6>& positions, const QString& progressName,
                               const QString& speedName) {
    static const std::array<const char*, 6> columns{"S0", "S1", "S2", "S3", "SF", "SH"};
    auto* group = makeGroup(this, name, title, x, y, name.endsWith("Inflow") ? 249 : 252, 265);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int left = 5 + static_cast<int>(i) * 31;
        makeLabel(group, QString(), QString::fromLatin1(columns[i]), left, 20, 30)
            ->setAlignment(Qt::AlignCenter);
        auto* slider = makeTrackBar(group, QString::fromLatin1(bars[i]), 0, 100, positions[i],
                                    left + 3, 38, 196);
        auto* text = makeLabel(group, QString::fromLatin1(labels[i]),
                               percentText(100 - positions[i]), left, 238, 32);
        text->setAlignment(Qt::AlignCenter);
        // The label is the connection's context object, so Qt drops the connection if the label is
        // destroyed and the captured pointer is not used afterwards.
        connect(slider, &QSlider::valueChanged, text,
                [text](int position) { text->setText(percentText(100 - position)); });
        bars_[slider->objectName()] = slider;
        labels_[text->objectName()] = text;
    }
    auto* speed = makeLabel(group, speedName, QStringLiteral("0 Rpm"), 192, 20, 54);
    speed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels_[speedName] = speed;
    makeVerticalProgress(group, progressName, 3600, 224, 40, 17, 209);
}

void DemoPage::buildAirParameters() {
    auto* group = makeGroup(this, QStringLiteral("GroupBoxDemoAir"),
                            QStringLiteral("Air Parameters"), 521, 15, 113, 265);
    makeLabel(group, QString(), QStringLiteral("Temp Off"), 4, 20, 52)
        ->setAlignment(Qt::AlignCenter);
    makeLabel(group, QString(), QStringLiteral("Humidity"), 58, 20, 52)
        ->setAlignment(Qt::AlignCenter);
    auto* frost = makeTrackBar(group, QStringLiteral("TrackBar22"), 0, 30, 28, 18, 38, 196);
    // The range 30..80 is mirrored by 110 - position, so the top of the bar stands for 80% and the
    // starting position 50 for 60%.
    auto* threshold = makeTrackBar(group, QStringLiteral("TrackBar25"), 30, 80, 50, 72, 38, 196);
    auto* frostText = makeLabel(group, QStringLiteral("Label73"), QString(), 4, 238, 52);
    auto* thresholdText = makeLabel(group, QStringLiteral("Label78"), QString(), 58, 238, 52);
    frostText->setAlignment(Qt::AlignCenter);
    thresholdText->setAlignment(Qt::AlignCenter);
    bars_[frost->objectName()] = frost;
    bars_[threshold->objectName()] = threshold;
    labels_[frostText->objectName()] = frostText;
    labels_[thresholdText->objectName()] = thresholdText;
}

void DemoPage::buildCurrentStatus() {
    auto* group = makeGroup(this, QStringLiteral("GroupBoxDemoStatus"),
                            QStringLiteral("Current Status"), 640, 9, 121, 161);
    const std::pair<const char*, const char*> rows[] = {
        {"Filter:", "Label67"},   {"Temp:", "Label68"},         {"T_Off:", "Label76"},
        {"Humidity:", "Label81"}, {"Humidity lvl:", "Label82"}, {"Bypass: ", "Label69"},
        {"Voltage:", "Label70"},  {"Forse IN:", "Label71"},
    };
    int y = 20;
    for (const auto& [caption, name] : rows) {
        makeLabel(group, QString(), QString::fromLatin1(caption), 6, y, 62);
        labels_[QString::fromLatin1(name)] =
            makeLabel(group, QString::fromLatin1(name), QString(), 68, y, 50);
        y += 17;
    }
    label("Label67")->setText(simulation_.filterHoursText());

    auto* frost = bar("TrackBar22");
    auto showFrost = [this, frost] {
        label("Label73")->setText(QString::number(31 - frost->value()) + Degrees);
    };
    connect(frost, &QSlider::valueChanged, this, showFrost);
    // Connecting emits nothing, so the handler runs once by hand to show the starting position: 31
    // - 28 = 3 degrees.
    showFrost();
    auto* threshold = bar("TrackBar25");
    auto showThreshold = [this, threshold] {
        label("Label78")->setText(percentText(110 - threshold->value()));
        label("Label82")->setText(percentText(110 - threshold->value()));
    };
    connect(threshold, &QSlider::valueChanged, this, showThreshold);
    showThreshold();
}

void DemoPage::buildHardwareConfig() {
    auto* group = makeGroup(this, QStringLiteral("GroupBoxDemoHardware"),
                            QStringLiteral("Hardware Config"), 640, 176, 121, 97);
    bypass_ = makeCheckBox(group, QStringLiteral("CheckBox2"), QStringLiteral("Bypass"), true, 8,
                           20, 105);
    makeLabel(group, QString(), QStringLiteral("FilterTimeAlarm"), 8, 40, 105);
    // No change handler is connected here; the text is read when the Filter button,
    // takeFilterTimeAlarm or saveDemoSettings needs it.
    filterTimeAlarm_ =
        makeEdit(group, QStringLiteral("FilterTimeAlarm"), QStringLiteral("2160"), 8, 56, 60);
    auto* filter =
        makeButton(group, QStringLiteral("Button11"), QStringLiteral("Filter"), 72, 56, 42, 21);
    connect(filter, &QPushButton::clicked, this, &DemoPage::takeFilterAlarm);
}

void DemoPage::buildControl() {
    auto* group = makeGroup(this, QStringLiteral("GroupBoxDemoControl"), QStringLiteral("Control"),
                            767, 8, 410, 289);
    buildPanel(group);
    makeLabel(group, QString(), QStringLiteral("Temp, \u00B0C"), 276, 20, 60)
        ->setAlignment(Qt::AlignCenter);
    makeLabel(group, QString(), QStringLiteral("Humidity"), 340, 20, 60)
        ->setAlignment(Qt::AlignCenter);
    // Positions run from -40 to 20 and go to the simulation unconverted; the temperature text
    // comes back through its status, so this bar needs no handler.
    auto* temperature =
        makeTrackBar(group, QStringLiteral("TrackBar23"), -40, 20, -20, 294, 38, 190);
    auto* humidity = makeTrackBar(group, QStringLiteral("TrackBar26"), 30, 80, 80, 358, 38, 190);
    bars_[temperature->objectName()] = temperature;
    bars_[humidity->objectName()] = humidity;
    auto showHumidity = [this, humidity] {
        label("Label81")->setText(percentText(110 - humidity->value()));
    };
    connect(humidity, &QSlider::valueChanged, this, showHumidity);
    showHumidity();
    forceIn_ = makeCheckBox(group, QStringLiteral("CheckBox3"), QStringLiteral("ForceIN"), false,
                            280, 240, 120);
    alarm_ = makeCheckBox(group, QStringLiteral("CheckBox5"), QStringLiteral("Alarm"), false, 280,
                          262, 120);
}

// Puts the pictures over the background in a grid of two columns and three rows. A plain and a lit
// picture share a cell, and showSimulation sets which of them are visible.
void DemoPage::buildPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("Panel3"));
    panel->setGeometry(8, 22, 257, 257);
    auto* background = new DemoPictureWidget(QStringLiteral("panel"), Plain, panel);
    background->setObjectName(QStringLiteral("Image13"));
    background->setFixedSize(257, 257);
    background->setCursor(Qt::ArrowCursor);

    struct Picture {
        DemoPicture id;
        const char* symbol;
        QColor color;
        int column;
        int row;
        // The simulation method a click calls; nullptr leaves the picture without a click handler.
        void (DemoSimulation::*click)();
    };
    const Picture pictures[] = {
        {DemoPicture::Image3, "speed3", Plain, 0, 0, &DemoSimulation::pressSpeed3},
        {DemoPicture::Image9, "speed3", LitBlue, 0, 0, &DemoSimulation::pressLitSpeed3},
        {DemoPicture::Image2, "speed2", Plain, 0, 1, &DemoSimulation::pressSpeed2},
        {DemoPicture::Image8, "speed2", LitBlue, 0, 1, &DemoSimulation::pressLitSpeed2},
        {DemoPicture::Image1, "speed1", Plain, 0, 2, &DemoSimulation::pressSpeed1},
        {DemoPicture::Image7, "speed1", LitBlue, 0, 2, &DemoSimulation::pressLitSpeed1},
        {DemoPicture::Image4, "filter", Plain, 1, 0, nullptr},
        {DemoPicture::Image10, "filter", LitRed, 1, 0, nullptr},
        {DemoPicture::Image5, "damper", Plain, 1, 1, &DemoSimulation::openBypass},
        {DemoPicture::Image11, "damper", LitBlue, 1, 1, &DemoSimulation::closeBypass},
        {DemoPicture::Image6, "warning", Plain, 1, 2, nullptr},
        {DemoPicture::Image12, "warning", LitRed, 1, 2, nullptr},
    };
    for (const Picture& p : pictures) {
        auto* widget = new DemoPictureWidget(QString::fromLatin1(p.symbol), p.color, panel);
        widget->setObjectName(QStringLiteral("Image%1").arg(static_cast<int>(p.id)));
        // Cells are 127 apart across and 79 down: column 1, row 2 lands at 157, 172.
        widget->move(30 + p.column * 127, 14 + p.row * 79);
        pictures_[p.id] = widget;
        if (p.click) {
            // The method pointer is copied because p refers to a local table. The simulation
            // changes first and the page is refreshed after it.
            connect(widget, &DemoPictureWidget::clicked, this, [this, click = p.click] {
                (simulation_.*click)();
                showSimulation();
            });
        }
    }
    // The lit filter picture reacts to press and release instead of a click. Once filterResetHeld
    // reports true, showSimulation starts the 4000 ms filterHoldTimer, and it stops the timer when
    // that turns false.
    auto* filterAlarm = pictures_.at(DemoPicture::Image10);
    connect(filterAlarm, &DemoPictureWidget::pressed, this, [this] {
        simulation_.pressFilter();
        showSimulation();
    });
    connect(filterAlarm, &DemoPictureWidget::released, this, [this] {
        simulation_.releaseFilter();
        showSimulation();
    });
}

// Collects raw bar positions; a speed bar at 60 is passed on as 60, not as the 40% its label
// shows. The name lists follow the order S0 to S3, which showControls repeats and must keep to.
DemoControls DemoPage::readControls() const {
    DemoControls c;
    const char* inflow[] = {"TrackBar15", "TrackBar14", "TrackBar12", "TrackBar13"};
    const char* outflow[] = {"TrackBar20", "TrackBar19", "TrackBar17", "TrackBar18"};
    for (std::size_t i = 0; i < 4; ++i) {
        c.inflowMode[i] = bar(inflow[i])->value();
        c.outflowMode[i] = bar(outflow[i])->value();
    }
    c.inflowForced = bar("TrackBar16")->value();
    c.inflowHumid = bar("TrackBar24")->value();
    c.outflowForced = bar("TrackBar21")->value();
    c.outflowHumid = bar("TrackBar30")->value();
    c.temperature = bar("TrackBar23")->value();
    c.humidity = bar("TrackBar26")->value();
    c.frostThreshold = bar("TrackBar22")->value();
    c.humidityThreshold = bar("TrackBar25")->value();
    c.forceIn = forceIn_->isChecked();
    c.alarm = alarm_->isChecked();
    c.bypassFitted = bypass_->isChecked();
    return c;
}

// Sets bars from positions in the same terms as readControls. The labels need no update here,
// since moving a bar runs its valueChanged handler, and setValue keeps a position within the bar's
// range.
void DemoPage::showControls(const DemoControls& c) {
    const char* inflow[] = {"TrackBar15", "TrackBar14", "TrackBar12", "TrackBar13"};
    const char* outflow[] = {"TrackBar20", "TrackBar19", "TrackBar17", "TrackBar18"};
    for (std::size_t i = 0; i < 4; ++i) {
        bar(inflow[i])->setValue(c.inflowMode[i]);
        bar(outflow[i])->setValue(c.outflowMode[i]);
    }
    bar("TrackBar16")->setValue(c.inflowForced);
    bar("TrackBar21")->setValue(c.outflowForced);
    bar("TrackBar22")->setValue(c.frostThreshold);
    bar("TrackBar25")->setValue(c.humidityThreshold);
}

// Pulls the simulation's state onto the page. It keeps nothing of its own, so it can be called
// after any change and as often as needed.
void DemoPage::showSimulation() {
    for (auto [id, widget] : pictures_)
        widget->setVisible(simulation_.visible(id));
    inflowProgress_->setValue(simulation_.inflowRpm());
    outflowProgress_->setValue(simulation_.outflowRpm());
    const DemoStatus& status = simulation_.status();
    const std::pair<const char*, const QString*> texts[] = {
        {"Label47", &status.inflow},      {"Label58", &status.outflow},
        {"Label68", &status.temperature}, {"Label70", &status.voltage},
        {"Label71", &status.forceIn},     {"Label76", &status.frostThreshold},
        {"Label69", &status.bypass},
    };
    for (const auto& [name, text] : texts) {
        // An empty status text means leave the label as it is, so text shown earlier stays.
        if (!text->isEmpty())
            label(name)->setText(*text);
    }
    label("Label67")->setText(simulation_.filterHoursText());

    const std::pair<QTimer*, bool> timers[] = {{&hourTimer, simulation_.filterCounting()},
                                               {&filterHoldTimer, simulation_.filterResetHeld()},
                                               {&blinkTimer, simulation_.alarmBlinking()}};
    // Enabling a running timer leaves its phase alone; only a change starts or stops it.
    for (auto [timer, running] : timers) {
        // stepTimer leads here every 400 ms. A plain start() would restart the 4000 ms hold timer
        // each time, and it would not run out; hence the isActive test.
        if (running && !timer->isActive())
            timer->start();
        else if (!running && timer->isActive())
            timer->stop();
    }
}

// The controls are read afresh at each step, so a moved bar reaches the simulation within about
// 400 ms without a handler for it.
void DemoPage::simulationStep() {
    simulation_.simulationStep(readControls());
    showSimulation();
}

void DemoPage::runningHour() {
    simulation_.runningHour();
    label("Label67")->setText(simulation_.filterHoursText());
}

// The timer repeats, so it is showSimulation that stops it, as soon as filterResetHeld is false.
void DemoPage::filterHoldElapsed() {
    simulation_.filterHoldElapsed();
    showSimulation();
}

void DemoPage::alarmBlink() {
    simulation_.alarmBlink();
    showSimulation();
}

// Parses the edit for callers that need a number: text that is not an integer opens an error
// dialog and gives nullopt, so callers must test the result before using it.
std::optional<int> DemoPage::filterTimeAlarm() {
    bool ok = false;
    const int value = filterTimeAlarm_->text().trimmed().toInt(&ok, 10);
    if (ok)
        return value;
    dialogs_.showError(
        this, QStringLiteral("'%1' is not a valid integer value").arg(filterTimeAlarm_->text()));
    return std::nullopt;
}

// Quiet counterpart of takeFilterAlarm: bad text raises no dialog and leaves Time_Al as it was.
void DemoPage::takeFilterTimeAlarm() {
    bool ok = false;
    const int value = filterTimeAlarm_->text().toInt(&ok, 10);
    if (ok)
        simulation_.settings.Time_Al = value;
}

void DemoPage::takeFilterAlarm() {
    if (const auto value = filterTimeAlarm())
        simulation_.settings.Time_Al = *value;
}

// Works on the simulation's own record, not on a copy. Bars and alarm are stored before the file
// dialog opens, so cancelling it or a failed write leaves the new values in simulation_.settings.
void DemoPage::saveDemoSettings() {
    ControllerSettings& prop = simulation_.settings;
    // The bars go into the record first; a bad threshold stops the save before its dialog.
    demoSettingsToRecord(readControls(), prop.L_Time, prop);
    const auto alarm = filterTimeAlarm();
    if (!alarm)
        return;
    prop.L_Time = *alarm;
    const auto path = dialogs_.saveConfigFile(this);
    if (!path)
        return;
    if (const auto result = saveConfigFile(*path, prop); !result.ok())
        dialogs_.showError(this, result.error);
}

void DemoPage::loadDemoSettings() {
    const auto path = dialogs_.openConfigFile(this);
    if (!path)
        return;
    // Loading goes into a copy, so a failed load, even one that had already filled some fields,
    // leaves the simulation's settings untouched.
    ControllerSettings loaded = simulation_.settings;
    if (const auto result = loadConfigFile(*path, loaded); !result.ok()) {
        dialogs_.showError(this, result.error);
        return;
    }
    simulation_.settings = loaded;
    // Starting from the present positions means that a field demoSettingsFromRecord does not set
    // keeps its current value, and its bar stays where it is.
    DemoControls controls = readControls();
    demoSettingsFromRecord(loaded, controls);
    showControls(controls);
    filterTimeAlarm_->setText(QString::number(loaded.L_Time));
}

} // namespace kiv::ui
