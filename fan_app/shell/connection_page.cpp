#include "shell/connection_page.h"

#include "link/fan_link.h"
#include "screens/list_widgets.h"
#include "texts/messages.h"
#include "screens/overlay_scroll_bars.h"
#include "screens/widgets.h"
#include "shell/connection_dialog.h"
#include "shell/layout_rules.h"
#include "texts/text_table.h"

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

constexpr int kRowHeight = 50;
const QColor kDetailGrey = QColor::fromRgba(0xFF6B7A89);

// One row of the list box: the connection's name over its "ID: ..." detail.
QWidget* MakeRow(const QString& objectName, const QString& name, const QString& detail) {
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(18, 2, 12, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(screens::MakeLabel(row, "Text", name, 17, true));
    texts->addWidget(screens::MakeLabel(row, "Detail", detail, 13, false, kDetailGrey));
    layout->addLayout(texts, 1);
    return row;
}

// Only one image of an edit or remove pair is visible at a time.
QWidget* ImagePair(QWidget* parent, SvgImage* active, SvgImage* disabled) {
    auto* cell = new QWidget(parent);
    auto* stack = new QStackedLayout(cell);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(active);
    stack->addWidget(disabled);
    return cell;
}

} // namespace

ConnectionListPage::ConnectionListPage(settings::ConnectionList& connections, link::FanLink& link,
                                       Dialogs dialogs, Hooks hooks, QWidget* parent)
    : QWidget(parent), connections_(connections), link_(link), dialogs_(std::move(dialogs)),
      hooks_(std::move(hooks)), discovery_(link.Status()) {
    screens::InitScreenResources();
    setObjectName("Layout_List");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    BuildList();
    BuildBottomBar();
    page->addWidget(ListBox_Connection, 86);
    page->addWidget(Rectangle_List_connection_bottom, 14);

    Rectangle_add_edit_conn = new ConnectionDialog(hooks_.veil);
    connect(Rectangle_add_edit_conn->Rectangle_confirm_add_conn, &screens::ColorRect::clicked, this,
            &ConnectionListPage::onConfirmAddConnClicked);
    connect(Rectangle_add_edit_conn->Rectangle_cancel_add_conn, &screens::ColorRect::clicked, this,
            &ConnectionListPage::onCancelAddConnClicked);
    connect(Rectangle_add_edit_conn->Rectangle_confirm_edit_conn, &screens::ColorRect::clicked,
            this, &ConnectionListPage::onConfirmEditConnClicked);
    connect(Rectangle_add_edit_conn->Rectangle_cancel_edit_conn, &screens::ColorRect::clicked, this,
            &ConnectionListPage::onCancelEditConnClicked);

    Timer_Search_fan.setObjectName("Timer_Search_fan");
    Timer_Search_fan.setInterval(link::kSearchTickMs);
    connect(&Timer_Search_fan, &QTimer::timeout, this, &ConnectionListPage::onSearchFanTimeout);
    ShowRows();
    ShowSelection();
}

void ConnectionListPage::BuildList() {
    ListBox_Connection = new QListWidget(this);
    ListBox_Connection->setObjectName("ListBox_Connection");
    ListBox_Connection->setFrameShape(QFrame::NoFrame);
    ListBox_Connection->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox_Connection->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListBox_Connection->setStyleSheet("QListWidget::item { border-bottom: 1px solid #E4E9EF; }"
                                      "QListWidget::item:selected { background: #DCEBFB; }");
    QScroller::grabGesture(ListBox_Connection->viewport(), QScroller::LeftMouseButtonGesture);
    screens::UseOverlayScrollBars(ListBox_Connection);
    // Only a tap selects a connection; keys must not move the highlight away from it.
    ListBox_Connection->setFocusPolicy(Qt::NoFocus);
    connect(ListBox_Connection, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        onDefaultConnectionClicked(ListBox_Connection->row(item));
    });
}

void ConnectionListPage::BuildBottomBar() {
    Rectangle_List_connection_bottom =
        new screens::ColorRect(this, "Rectangle_List_connection_bottom", screens::kWhite);
    Rectangle_List_connection_bottom->setMinimumHeight(56);
    connect(Rectangle_List_connection_bottom, &screens::ColorRect::clicked, this, [this] {
        if (hooks_.barTapped)
            hooks_.barTapped();
    });
    auto* centring = new QHBoxLayout(Rectangle_List_connection_bottom);
    centring->setContentsMargins(0, 0, 0, 0);
    Grid_List_buttons = new QWidget(Rectangle_List_connection_bottom);
    Grid_List_buttons->setObjectName("Grid_List_buttons");
    centring->addWidget(Grid_List_buttons, 0, Qt::AlignHCenter);
    auto* grid = new QGridLayout(Grid_List_buttons);
    grid->setContentsMargins(8, 8, 8, 8);
    auto* bar = Grid_List_buttons;
    Image_Add = new SvgImage(bar, "Image_Add", ":/fan/icons/add.svg");
    Image_search = new SvgImage(bar, "Image_search", ":/fan/icons/search.svg");
    Image_Edit_OFF = new SvgImage(bar, "Image_Edit_OFF", ":/fan/icons/edit.svg");
    Image_Edit_disable = new SvgImage(bar, "Image_Edit_disable", ":/fan/icons/edit_disabled.svg");
    Image_Remove_OFF = new SvgImage(bar, "Image_Remove_OFF", ":/fan/icons/remove.svg");
    Image_Remove_disable =
        new SvgImage(bar, "Image_Remove_disable", ":/fan/icons/remove_disabled.svg");
    grid->addWidget(Image_Add, 0, 0);
    grid->addWidget(Image_search, 0, 1);
    grid->addWidget(ImagePair(bar, Image_Edit_OFF, Image_Edit_disable), 0, 2);
    grid->addWidget(ImagePair(bar, Image_Remove_OFF, Image_Remove_disable), 0, 3);
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    connect(Image_Add, &SvgImage::clicked, this, &ConnectionListPage::onAddClicked);
    connect(Image_search, &SvgImage::clicked, this, &ConnectionListPage::onSearchClicked);
    connect(Image_Edit_OFF, &SvgImage::clicked, this, &ConnectionListPage::onEditOffClicked);
    connect(Image_Remove_OFF, &SvgImage::clicked, this, &ConnectionListPage::onRemoveOffClicked);
}

void ConnectionListPage::fitToWindow(int windowWidth) {
    Grid_List_buttons->setFixedWidth(ListButtonsWidth(windowWidth));
}

void ConnectionListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWindow(width());
}

void ConnectionListPage::SetTexts() {
    Rectangle_add_edit_conn->SetTexts([](int k) { return texts::Text(k); });
    ShowRows();
    ShowSelection();
}

void ConnectionListPage::ShowRows() {
    ListBox_Connection->clear();
    Image_default_conn_help = nullptr;
    for (int i = 0; i < connections_.count(); ++i) {
        auto* item = new QListWidgetItem(ListBox_Connection);
        item->setSizeHint(QSize(0, kRowHeight));
        const bool builtIn = i == 0;
        QWidget* row = MakeRow(builtIn ? "ListBoxItem_default_connection"
                                       : QStringLiteral("ListBoxItem_connection_%1").arg(i),
                               connections_.name(i), connections_.detail(i));
        if (builtIn) {
            Image_default_conn_help = screens::MakeHelpImage(row, "Image_default_conn_help");
            row->layout()->addWidget(Image_default_conn_help);
            connect(Image_default_conn_help, &SvgImage::clicked, this,
                    &ConnectionListPage::onDefaultConnHelpClicked);
        }
        ListBox_Connection->setItemWidget(item, row);
    }
}

void ConnectionListPage::ShowSelection() {
    ListBox_Connection->setCurrentRow(connections_.selected());
    const bool userFan = connections_.selected() != 0;
    Image_Edit_OFF->setVisible(userFan);
    Image_Remove_OFF->setVisible(userFan);
    Image_Edit_disable->setVisible(!userFan);
    Image_Remove_disable->setVisible(!userFan);
}

void ConnectionListPage::loadConnectionList() {
    const QString path = settings::SettingsFilePath();
    const settings::LoadResult loaded = settings::LoadConnectionList(path);
    connections_ = loaded.list;
    ShowRows();
    // What was not read must survive the rewrite; without a copy the file stays untouched.
    const bool mayRewrite = loaded.readInFull || !settings::KeepOriginalBeside(path).isEmpty();
    SelectConnection(connections_.selected(), mayRewrite);
}

bool ConnectionListPage::saveConnectionList(int chosen) {
    if (settings::SaveConnectionList(connections_, chosen))
        return true;
    // Queued, so a failure while the window is still being built is shown once it is up.
    if (!saveFailureShown_) {
        saveFailureShown_ = true;
        QTimer::singleShot(0, this, [this] {
            saveFailureShown_ = false;
            dialogs_.showMessage(texts::Text(messages::Failure));
        });
    }
    return false;
}

void ConnectionListPage::onDefaultConnectionClicked(int index) {
    SelectConnection(index, true);
}

void ConnectionListPage::SelectConnection(int index, bool save) {
    connections_.select(index);
    if (save)
        saveConnectionList(-1);
    link_.Status().ResetForNewConnection();
    const int selected = connections_.selected();
    link_.SetSelectedConnection({selected, connections_.deviceId(selected).toStdString()});
    ShowSelection();
}

void ConnectionListPage::onAddClicked() {
    Rectangle_add_edit_conn->Open(false, {}, {});
}

void ConnectionListPage::onEditOffClicked() {
    const int selected = connections_.selected();
    if (selected <= 0)
        return;
    Rectangle_add_edit_conn->Open(true, connections_.name(selected),
                                  connections_.deviceId(selected));
}

void ConnectionListPage::onRemoveOffClicked() {
    if (connections_.selected() <= 0)
        return;
    dialogs_.confirm(texts::Text(messages::DeleteQuestion), [this] {
        const int removed = connections_.selected();
        if (!connections_.remove(removed))
            return;
        ShowRows();
        onDefaultConnectionClicked(removed - 1);
    });
}

void ConnectionListPage::onConfirmAddConnClicked() {
    const QString name = Rectangle_add_edit_conn->Edit_name_conn->text();
    const QString id = Rectangle_add_edit_conn->Edit_ID_device->text();
    if (const auto problem = settings::ConnectionInputProblem(name, id)) {
        dialogs_.showMessage(texts::Text(*problem));
        return;
    }
    AppendAndSelect({name, id});
    CloseDialog();
}

void ConnectionListPage::onConfirmEditConnClicked() {
    const QString name = Rectangle_add_edit_conn->Edit_name_conn->text();
    const QString id = Rectangle_add_edit_conn->Edit_ID_device->text();
    if (const auto problem = settings::ConnectionInputProblem(name, id)) {
        dialogs_.showMessage(texts::Text(*problem));
        return;
    }
    const int selected = connections_.selected();
    if (connections_.edit(selected, {name, id})) {
        ShowRows();
        onDefaultConnectionClicked(selected);
    }
    CloseDialog();
}

void ConnectionListPage::onCancelAddConnClicked() {
    CloseDialog();
}

void ConnectionListPage::onCancelEditConnClicked() {
    CloseDialog();
}

void ConnectionListPage::onDefaultConnHelpClicked() {
    dialogs_.showMessage(texts::Text(messages::DefaultConnectionHelp));
}

void ConnectionListPage::AppendAndSelect(settings::ConnectionItem item) {
    const int index = connections_.append(std::move(item));
    ShowRows();
    onDefaultConnectionClicked(index);
}

bool ConnectionListPage::Listed(const QString& deviceId) const {
    for (int i = 0; i < connections_.count(); ++i)
        if (connections_.deviceId(i) == deviceId)
            return true;
    return false;
}

void ConnectionListPage::CloseDialog() {
    Rectangle_add_edit_conn->hide();
    hooks_.veil->hide();
}

} // namespace talso::shell
