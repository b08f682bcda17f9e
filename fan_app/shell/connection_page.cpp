/*
 * Shows the saved connections as a tappable list with a bar of add, search, edit and remove images
 * below, and carries out what the user does there. A user's change first passes mayChangeList,
 * then alters the shared connections_ list, rebuilds the rows if entries changed, and ends in
 * selectConnection, which saves, resets the link's status and hands the link the chosen ID. Row
 * numbers equal list indexes and 0 is the built-in connection, so the rows must be rebuilt before
 * a new index is selected. The list object belongs to the caller and is changed in place through a
 * reference.
 */
#include "shell/connection_page.h"

#include "link/fan_link.h"
#include "screens/list_widgets.h"
#include "screens/overlay_scroll_bars.h"
#include "screens/widgets.h"
#include "shell/connection_dialog.h"
#include "shell/layout_rules.h"
#include "shell/list_file_texts.h"
#include "texts/messages.h"
#include "texts/screen_texts.h"
#include "texts/text_table.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScroller>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace talso::shell {

using screens::SvgImage;

namespace {

// Room for the help icon's finger-sized tap area.
constexpr int kRowHeight = 56;
constexpr int kBarIconSize = 32;
// fromRgba reads 0xAARRGGBB, so the leading FF makes this grey opaque.
const QColor kDetailGrey = QColor::fromRgba(0xFF586573);

// One row of the list box: the connection's name over its "ID: ..." detail.
QWidget* makeRow(const QString& objectName, const QString& name, const QString& detail) {
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(18, 4, 4, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(screens::makeLabel(row, "Text", name, 17, true));
    texts->addWidget(screens::makeLabel(row, "Detail", detail, 13, false, kDetailGrey));
    // The stretch gives the texts the spare width, so the help image that showRows adds later
    // lands at the row's right end.
    layout->addLayout(texts, 1);
    return row;
}

// Only one image of an edit or remove pair is visible at a time.
QWidget* imagePair(QWidget* parent, SvgImage* active, SvgImage* disabled) {
    auto* cell = new QWidget(parent);
    auto* stack = new QStackedLayout(cell);
    // StackOne would let the layout show and hide the images itself; StackAll only puts them in
    // the same place and leaves the choice to showSelection.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(active);
    stack->addWidget(disabled);
    return cell;
}

// A file the user may not read; what stands in the file's place (a folder) fails the save itself.
bool unreadableFile(const QString& path, const settings::LoadResult& loaded) {
    return loaded.status == settings::LoadStatus::Unreadable && QFileInfo(path).isFile();
}

// Loads the file anew on each call, so the answer describes the disk now and not the last load.
bool unreadableFile(const QString& path) {
    return unreadableFile(path, settings::loadConnectionList(path));
}

} // namespace

// The list and the link are kept as references, so both must outlive the page.
ConnectionListPage::ConnectionListPage(settings::ConnectionList& connections, link::FanLink& link,
                                       Dialogs dialogs, Hooks hooks, QWidget* parent)
    : QWidget(parent), connections_(connections), link_(link), dialogs_(std::move(dialogs)),
      hooks_(std::move(hooks)), discovery_(link.status()) {
    screens::initScreenResources();
    setObjectName("Layout_List");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    buildList();
    buildBottomBar();
    // The stretch factors share the height 86 to 14: a page 700 high gives the bar 98, and below
    // 400 the bar's minimum of 56 takes over.
    page->addWidget(listBoxConnection, 86);
    page->addWidget(rectangleListConnectionBottom, 14);

    // Read from hooks_, because the hooks parameter was already moved from. The veil must not be
    // null: closeDialog hides it without a check.
    rectangleAddEditConn = new ConnectionDialog(hooks_.veil);
    connect(rectangleAddEditConn->rectangleConfirmAddConn, &screens::ColorRect::clicked, this,
            &ConnectionListPage::onConfirmAddConnClicked);
    connect(rectangleAddEditConn->rectangleCancelAddConn, &screens::ColorRect::clicked, this,
            &ConnectionListPage::onCancelAddConnClicked);
    connect(rectangleAddEditConn->rectangleConfirmEditConn, &screens::ColorRect::clicked, this,
            &ConnectionListPage::onConfirmEditConnClicked);
    connect(rectangleAddEditConn->rectangleCancelEditConn, &screens::ColorRect::clicked, this,
            &ConnectionListPage::onCancelEditConnClicked);

    timerSearchFan.setObjectName("Timer_Search_fan");
    // The timer repeats but is not started here; onSearchClicked starts it and onSearchFanTimeout
    // stops it.
    timerSearchFan.setInterval(link::kSearchTickMs);
    connect(&timerSearchFan, &QTimer::timeout, this, &ConnectionListPage::onSearchFanTimeout);
    // These rows come from the list as it was handed in; loadConnectionList later replaces them
    // with the file's.
    showRows();
    showSelection();
}

void ConnectionListPage::buildList() {
    listBoxConnection = new QListWidget(this);
    listBoxConnection->setObjectName("ListBox_Connection");
    listBoxConnection->setFrameShape(QFrame::NoFrame);
    listBoxConnection->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling per item would make a finger drag jump by whole rows of 56 pixels.
    listBoxConnection->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listBoxConnection->setStyleSheet("QListWidget::item { border-bottom: 1px solid #E4E9EF; }"
                                     "QListWidget::item:selected { background: #DCEBFB; }");
    QScroller::grabGesture(listBoxConnection->viewport(), QScroller::LeftMouseButtonGesture);
    screens::useOverlayScrollBars(listBoxConnection);
    // Only a tap selects a connection; keys must not move the highlight away from it.
    listBoxConnection->setFocusPolicy(Qt::NoFocus);
    // itemClicked comes only from a tap. currentRowChanged would also fire on the setCurrentRow in
    // showSelection and start another selection and save.
    connect(listBoxConnection, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        onDefaultConnectionClicked(listBoxConnection->row(item));
    });
}

void ConnectionListPage::buildBottomBar() {
    rectangleListConnectionBottom =
        new screens::ColorRect(this, "Rectangle_List_connection_bottom", screens::kWhite);
    rectangleListConnectionBottom->setMinimumHeight(56);
    // The hook may be left empty, and calling an empty std::function throws.
    connect(rectangleListConnectionBottom, &screens::ColorRect::clicked, this, [this] {
        if (hooks_.barTapped)
            hooks_.barTapped();
    });
    auto* centring = new QHBoxLayout(rectangleListConnectionBottom);
    centring->setContentsMargins(0, 0, 0, 0);
    gridListButtons = new QWidget(rectangleListConnectionBottom);
    gridListButtons->setObjectName("Grid_List_buttons");
    // The alignment keeps the grid at its own width, which fitToWindow fixes, instead of
    // stretching it across the bar.
    centring->addWidget(gridListButtons, 0, Qt::AlignHCenter);
    auto* grid = new QGridLayout(gridListButtons);
    grid->setContentsMargins(8, 8, 8, 8);
    auto* bar = gridListButtons;
    imageAdd = new SvgImage(bar, "Image_Add", ":/fan/icons/add.svg");
    imageSearch = new SvgImage(bar, "Image_search", ":/fan/icons/search.svg");
    imageEditOff = new SvgImage(bar, "Image_Edit_OFF", ":/fan/icons/edit.svg");
    imageEditDisable = new SvgImage(bar, "Image_Edit_disable", ":/fan/icons/edit_disabled.svg");
    imageRemoveOff = new SvgImage(bar, "Image_Remove_OFF", ":/fan/icons/remove.svg");
    imageRemoveDisable =
        new SvgImage(bar, "Image_Remove_disable", ":/fan/icons/remove_disabled.svg");
    for (SvgImage* image : {imageAdd, imageSearch, imageEditOff, imageEditDisable, imageRemoveOff,
                            imageRemoveDisable}) {
        image->setMinimumSize(screens::kFingerSize, screens::kFingerSize);
        image->setIconSize(kBarIconSize);
    }
    grid->addWidget(imageAdd, 0, 0);
    grid->addWidget(imageSearch, 0, 1);
    // Each pair takes a single column, so swapping its images does not shift the others.
    grid->addWidget(imagePair(bar, imageEditOff, imageEditDisable), 0, 2);
    grid->addWidget(imagePair(bar, imageRemoveOff, imageRemoveDisable), 0, 3);
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    connect(imageAdd, &SvgImage::clicked, this, &ConnectionListPage::onAddClicked);
    connect(imageSearch, &SvgImage::clicked, this, &ConnectionListPage::onSearchClicked);
    // Only the active images get a handler; a tap on a disabled picture starts neither edit nor
    // remove.
    connect(imageEditOff, &SvgImage::clicked, this, &ConnectionListPage::onEditOffClicked);
    connect(imageRemoveOff, &SvgImage::clicked, this, &ConnectionListPage::onRemoveOffClicked);
}

void ConnectionListPage::fitToWindow(int windowWidth) {
    gridListButtons->setFixedWidth(listButtonsWidth(windowWidth));
}

void ConnectionListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWindow(width());
}

void ConnectionListPage::setTexts() {
    rectangleAddEditConn->setTexts([](int k) { return texts::text(k); });
    listBoxConnection->setAccessibleName(texts::text(messages::ConnectionList));
    // The bar's tap starts the quick Wi-Fi setup; it shows no word of its own.
    rectangleListConnectionBottom->setAccessibleName(texts::text(messages::WifiSetup));
    // The built-in row's detail can be a translated text, so the rows are rebuilt; that loses the
    // highlight, which showSelection then restores.
    showRows();
    showSelection();
}

// Clearing the box also drops the current row, so callers follow this with showSelection or
// selectConnection.
void ConnectionListPage::showRows() {
    listBoxConnection->clear();
    // The help image goes with the old rows, so its pointer is dropped until row 0 is built again.
    imageDefaultConnHelp = nullptr;
    for (int i = 0; i < connections_.count(); ++i) {
        auto* item = new QListWidgetItem(listBoxConnection);
        // The row's height comes from this hint; a widget set on an item does not size it.
        item->setSizeHint(QSize(0, kRowHeight));
        // Index 0 alone gets the help image and the fixed object name that showDefaultFanId
        // searches for; index 2, for example, is named ListBoxItem_connection_2.
        const bool builtIn = i == 0;
        QWidget* row =
            makeRow(builtIn ? "ListBoxItem_default_connection"
                            : QStringLiteral("ListBoxItem_connection_%1").arg(i),
                    connections_.name(i), builtIn ? defaultDetail() : connections_.detail(i));
        if (builtIn) {
            imageDefaultConnHelp = screens::makeHelpImage(row, "Image_default_conn_help");
            row->layout()->addWidget(imageDefaultConnHelp);
            connect(imageDefaultConnHelp, &SvgImage::clicked, this,
                    &ConnectionListPage::onDefaultConnHelpClicked);
        }
        listBoxConnection->setItemWidget(item, row);
    }
}

QString ConnectionListPage::defaultDetail() const {
    // The wildcard ID addresses whatever fan answers; it means nothing to a user.
    if (defaultFanId_.isEmpty())
        return texts::screenText(texts::ScreenText::DefaultConnection);
    return QString::fromLatin1(settings::DeviceIdDetailPrefix) + defaultFanId_;
}

// Changes the label in place instead of rebuilding the rows, so the highlight and the scroll
// position stay. The ID is kept in defaultFanId_, from which later rebuilds take it.
void ConnectionListPage::showDefaultFanId(const QString& deviceId) {
    // An empty ID, the wildcard or the ID already shown changes nothing.
    if (deviceId.isEmpty() || deviceId == QLatin1String(settings::DefaultDeviceId) ||
        deviceId == defaultFanId_)
        return;
    defaultFanId_ = deviceId;
    if (auto* row = listBoxConnection->findChild<QWidget*>("ListBoxItem_default_connection"))
        if (auto* detail = row->findChild<QLabel*>("Detail"))
            detail->setText(defaultDetail());
}

void ConnectionListPage::showSelection() {
    listBoxConnection->setCurrentRow(connections_.selected());
    // With index 0 selected the disabled pictures show; with 1 or higher the active ones do.
    const bool userFan = connections_.selected() != 0;
    imageEditOff->setVisible(userFan);
    imageRemoveOff->setVisible(userFan);
    imageEditDisable->setVisible(!userFan);
    imageRemoveDisable->setVisible(!userFan);
}

void ConnectionListPage::loadConnectionList() {
    const QString path = settings::settingsFilePath();
    const settings::LoadResult loaded = settings::loadConnectionList(path);
    // Remembered so that mayChangeList can tell when a file that was unreadable has become
    // readable again.
    listUnreadable_ = unreadableFile(path, loaded);
    connections_ = loaded.list;
    showRows();
    // What was not read must survive the rewrite; without a copy the file stays untouched.
    const bool mayRewrite = loaded.readInFull || !settings::keepOriginalBeside(path).isEmpty();
    // keepOriginalBeside runs only if the file was not read in full. If it then returns an empty
    // path, the selection still reaches the link and the screen, but nothing is written.
    selectConnection(connections_.selected(), mayRewrite);
}

bool ConnectionListPage::saveConnectionList(int chosen) {
    if (settings::saveConnectionList(connections_, chosen))
        return true;
    // Queued, so a failure while the window is still being built is shown once it is up.
    if (!saveFailureShown_) {
        // Stays set until the queued message runs, so several failed saves in a row produce one
        // message.
        saveFailureShown_ = true;
        QTimer::singleShot(0, this, [this] {
            saveFailureShown_ = false;
            dialogs_.showMessage(texts::text(messages::Failure));
        });
    }
    return false;
}

// Checks the file before a change and has three outcomes: readable and already loaded allows the
// change; readable again after a failure loads it and refuses; unreadable refuses with a message.
bool ConnectionListPage::mayChangeList() {
    const QString path = settings::settingsFilePath();
    if (!unreadableFile(path)) {
        if (!listUnreadable_)
            return true;
        // The list in memory does not yet hold the file's fans, so a save now would overwrite
        // them. Loading replaces the list, and the action that was asked for is dropped because
        // its index may no longer fit.
        loadConnectionList();
        return false;
    }
    // Set here too, for a file that was read earlier and became unreadable since; the next
    // successful check then reloads it.
    listUnreadable_ = true;
    // A tap has already moved the highlight.
    showSelection();
    dialogs_.showMessage(unreadableListText(QDir::toNativeSeparators(path)));
    return false;
}

void ConnectionListPage::onDefaultConnectionClicked(int index) {
    if (mayChangeList())
        selectConnection(index, true);
}

void ConnectionListPage::selectDefaultConnection() {
    const QString path = settings::settingsFilePath();
    // The link and the highlight move to index 0 in either case; only the write depends on the
    // file.
    selectConnection(0, !unreadableFile(path));
}

// The list must take the new index first, because the save with -1 records the current selection.
// A failed save does not stop the switch.
void ConnectionListPage::selectConnection(int index, bool save) {
    connections_.select(index);
    if (save)
        saveConnectionList(-1);
    link_.status().resetForNewConnection();
    // Read back from the list, so the link gets the index and ID the list really holds.
    const int selected = connections_.selected();
    link_.setSelectedConnection({selected, connections_.deviceId(selected).toStdString()});
    showSelection();
}

void ConnectionListPage::onAddClicked() {
    if (mayChangeList())
        rectangleAddEditConn->open(false, {}, {});
}

void ConnectionListPage::onEditOffClicked() {
    const int selected = connections_.selected();
    // The index is tested first, so the built-in connection does not even cause a file check. If
    // mayChangeList replaces the list it returns false, so the index read above is not used on the
    // new one.
    if (selected <= 0 || !mayChangeList())
        return;
    rectangleAddEditConn->open(true, connections_.name(selected), connections_.deviceId(selected));
}

void ConnectionListPage::onRemoveOffClicked() {
    if (connections_.selected() <= 0 || !mayChangeList())
        return;
    dialogs_.confirm(texts::text(messages::DeleteQuestion), [this] {
        // The selection is read when the answer comes, since it may have changed while the
        // question was open.
        const int removed = connections_.selected();
        if (!connections_.remove(removed))
            return;
        showRows();
        // The entry before the removed one is selected: removing 3 selects 2, and removing 1 falls
        // back to the built-in 0.
        selectConnection(removed - 1, true);
    });
}

void ConnectionListPage::onConfirmAddConnClicked() {
    const QString name = rectangleAddEditConn->editNameConn->text();
    const QString id = rectangleAddEditConn->editIdDevice->text();
    // On a problem the dialog stays open, so the user can correct what was typed.
    if (const auto problem = settings::connectionInputProblem(name, id)) {
        dialogs_.showMessage(texts::text(*problem));
        return;
    }
    // Asked again although onAddClicked did so, because the file may have changed while the dialog
    // was open.
    if (!mayChangeList())
        return;
    appendAndSelect({name, id});
    closeDialog();
}

void ConnectionListPage::onConfirmEditConnClicked() {
    const QString name = rectangleAddEditConn->editNameConn->text();
    const QString id = rectangleAddEditConn->editIdDevice->text();
    if (const auto problem = settings::connectionInputProblem(name, id)) {
        dialogs_.showMessage(texts::text(*problem));
        return;
    }
    const int selected = connections_.selected();
    if (!mayChangeList())
        return;
    if (connections_.edit(selected, {name, id})) {
        showRows();
        // Selecting the same index again is needed: it saves the entry and gives the link the
        // edited ID.
        selectConnection(selected, true);
    }
    closeDialog();
}

void ConnectionListPage::onCancelAddConnClicked() {
    closeDialog();
}

void ConnectionListPage::onCancelEditConnClicked() {
    closeDialog();
}

void ConnectionListPage::onDefaultConnHelpClicked() {
    dialogs_.showMessage(texts::text(messages::DefaultConnectionHelp));
}

void ConnectionListPage::appendAndSelect(settings::ConnectionItem item) {
    const int index = connections_.append(std::move(item));
    // The new row must exist before selectConnection can highlight it.
    showRows();
    selectConnection(index, true);
}

// Compares IDs exactly, case included, and covers the built-in entry as well.
bool ConnectionListPage::listed(const QString& deviceId) const {
    for (int i = 0; i < connections_.count(); ++i)
        if (connections_.deviceId(i) == deviceId)
            return true;
    return false;
}

void ConnectionListPage::closeDialog() {
    // Hidden on its own as well as with the veil, so it does not reappear when the veil is shown
    // for the wait indication.
    rectangleAddEditConn->hide();
    hooks_.veil->hide();
}

} // namespace talso::shell
