/*
 * Lets a user choose a name and sites, checks the password and builds the session for the rest of
 * the program. The window can be built before there is a database; attach then supplies it and
 * fills the lists, and until then the handlers that need it return at once. Choosing a department
 * narrows the user list, and a change of the user text loads that user's sites. logIn reads the
 * user anew by number, takes the ticked sites and accepts. Showing the window places it and starts
 * the version check, if one is set.
 */
#include "app/login_window.h"

#include "common/permissions.h"
#include "common/names.h"
#include "common/read_or.h"
#include "ui/widgets.h"

#include "ui/enter_walk.h"
#include "common/lookups.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

LoginWindow::LoginWindow(platform::Db& db, platform::Prompter& prompter, const QString& editionText, QWidget* parent)
    : LoginWindow(prompter, editionText, parent)
{
    // The other constructor has built the widgets by now, which attach needs to fill them. The
    // window is not visible yet, so the version check waits for showEvent.
    attach(db);
}

LoginWindow::LoginWindow(platform::Prompter& prompter, const QString& editionText, QWidget* parent)
    : QDialog(parent)
    , prompter_(prompter)
{
    setObjectName(names::window::kLogin);
    setWindowTitle(QStringLiteral("登陆"));

    department_ = common::makeComboBox(QStringLiteral("Cmbz"));
    // A department is chosen, not typed: a click on its text drops the
    // list down as its arrow does.
    department_->lineEdit()->installEventFilter(this);
    user_ = common::makeComboBox(QStringLiteral("Cmb"));
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("Text2"));
    password_->setEchoMode(QLineEdit::Password);
    password_->installEventFilter(this);
    sites_ = new QListWidget;
    sites_->setObjectName(QStringLiteral("ListGd"));
    tickAll_ = new QRadioButton(QStringLiteral("全选"));
    tickAll_->setObjectName(QStringLiteral("Opt0"));
    untickAll_ = new QRadioButton(QStringLiteral("清除"));
    untickAll_->setObjectName(QStringLiteral("Opt1"));
    auto* edition = new QLabel(editionText);
    edition->setObjectName(QStringLiteral("VLab"));
    auto* enter = common::makeButton(QStringLiteral("Command1"), QStringLiteral("进入"));
    enter->setDefault(true);
    auto* change = common::makeButton(QStringLiteral("Command3"), QStringLiteral("修改"));
    auto* quit = common::makeButton(QStringLiteral("Command2"), QStringLiteral("退出"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户组"), department_);
    form->addRow(QStringLiteral("用户名"), user_);
    form->addRow(QStringLiteral("密码"), password_);
    form->addRow(new QLabel(QStringLiteral("请从下拉列表中选择您的用户名")));
    auto* tickRow = new QHBoxLayout;
    tickRow->addWidget(tickAll_);
    tickRow->addWidget(untickAll_);
    tickRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(edition);
    buttons->addStretch();
    buttons->addWidget(enter);
    buttons->addWidget(change);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("请选择管理的项目工地")));
    layout->addWidget(sites_);
    layout->addLayout(tickRow);
    layout->addLayout(buttons);

    // textActivated comes only from a choice by the user, so filling the department list does not
    // set it off. The user box reports every change of its text, typed or set by code, which is
    // why its refills block signals.
    connect(department_, &QComboBox::textActivated, this, &LoginWindow::departmentChosen);
    connect(user_, &QComboBox::currentTextChanged, this, &LoginWindow::userChanged);
    connect(tickAll_, &QRadioButton::clicked, this, [this] { tickAllSites(true); });
    connect(untickAll_, &QRadioButton::clicked, this, [this] { tickAllSites(false); });
    connect(enter, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(change, &QPushButton::clicked, this, &LoginWindow::passwordChangeRequested);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    common::installEnterWalk(this);

    // The place is worked out from the size, so the size must be settled first.
    adjustSize();
    placeBottomRight();
}

void LoginWindow::attach(platform::Db& db)
{
    db_ = &db;
    loadLists();
    // A window already on the screen gets no further show event, so the check is started from
    // here.
    if (isVisible())
        scheduleVersionCheck();
}

// Near the bottom right corner of the screen's free area, the title bar and
// borders counted: they are known once the window is shown, guessed before.
void LoginWindow::placeBottomRight()
{
    QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QSize outer = frameGeometry().size();
    // Remembers the frame this place was worked out with; moveEvent compares against it.
    placedFrame_ = outer - size();
    // Equal sizes mean there is no frame yet. With a border of 4 and a title bar of 30, the guess
    // adds 8 to the width and 38 to the height.
    if (outer == size()) {
        const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        outer += QSize(2 * border, titleBar + 2 * border);
    }
    // A screen too low for the window shortens the site list, never the buttons.
    if (outer.height() > area.height()) {
        // resize() sets the size inside the frame, so only the excess is taken off: an outer
        // height of 800 on a free area of 768 makes the window 32 lower.
        resize(width(), height() - (outer.height() - area.height()));
        outer.setHeight(area.height());
    }
    // The free space is split 98 to 2: an outer width of 920 in an area of 1920 leaves 1000, so
    // the window starts 980 from the left and keeps 20 on the right.
    move(area.left() + int(0.98 * (area.width() - outer.width())),
         area.top() + int(0.98 * (area.height() - outer.height())));
}

// An entry begins with the user's number: its first six characters after trimming. Shorter text is
// returned whole, so a half-typed number is looked up as it stands.
QString LoginWindow::personIdOf(const QString& entry)
{
    return platform::trimmedText(entry).left(6);
}

void LoginWindow::loadLists()
{
    const admin::LoginLists lists = admin::loginLists(*db_);
    // Without the block, clearing and filling the box would run userChanged, and with it a
    // database read, for texts nobody chose.
    const QSignalBlocker block(user_);
    user_->clear();
    user_->addItems(lists.users);
    // Adding items to an empty combo box selects the first one; the text is emptied so that nobody
    // is preselected.
    user_->setEditText(QString());
    department_->clear();
    department_->addItems(lists.departments);
    department_->setEditText(QString());
}

void LoginWindow::departmentChosen(const QString& name)
{
    if (!db_ || common::isBlank(name))
        return;
    const QSignalBlocker block(user_);
    user_->clear();
    user_->addItems(admin::userComboEntriesOfDepartment(*db_, name));
    user_->setEditText(QString());
}

// Setting a text the box already shows sends no signal, so userChanged is called directly to make
// sure the sites are loaded.
void LoginWindow::pickUser(const QString& entry)
{
    user_->setEditText(entry);
    userChanged(entry);
}

void LoginWindow::userChanged(const QString& entry)
{
    if (!db_)
        return;
    // Runs at every key typed, so many entries match no user. picked_ then keeps the last user
    // found, and the list below is filled from that one. logIn does not rely on picked_.
    if (std::optional<admin::UserRow> row = admin::GetUserRow(*db_, personIdOf(entry)))
        picked_ = std::move(row);
    // The list is rebuilt at each change, so ticks made before it are lost.
    sites_->clear();
    if (picked_ && !picked_->gdList.isEmpty())
        fillSiteList(picked_->gdList);
}

void LoginWindow::fillSiteList(const QString& gdList)
{
    // A failed read leaves the list empty.
    common::tryDb([&] {
        const QStringList sites = common::splitStoredList(gdList);
        // One call asks about all the sites together, not one for each line.
        const QSet<QString> closed = common::ClosedSites(*db_, sites);
        for (const QString& site : sites) {
            // Only the comparison uses the trimmed name; the line itself keeps the site as it is
            // stored.
            if (closed.contains(platform::trimmedText(site)))
                continue;
            // Giving the list as parent adds the item to it and makes the list its owner.
            auto* item = new QListWidgetItem(site, sites_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A line shows its box only once it has a check state, so this is needed even though
            // it sets no tick.
            item->setCheckState(Qt::Unchecked);
        }
    });
}

void LoginWindow::tickAllSites(bool ticked)
{
    for (int i = 0; i < sites_->count(); ++i)
        sites_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QStringList LoginWindow::offeredSites() const
{
    QStringList out;
    for (int i = 0; i < sites_->count(); ++i)
        out << sites_->item(i)->text();
    return out;
}

QStringList LoginWindow::tickedSites() const
{
    QStringList out;
    for (int i = 0; i < sites_->count(); ++i)
        if (sites_->item(i)->checkState() == Qt::Checked)
            out << sites_->item(i)->text();
    return out;
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Now the window manager has framed it.
    QTimer::singleShot(0, this, &LoginWindow::placeBottomRight);
    if (db_)
        scheduleVersionCheck();
}

// A window manager frames the window after it is shown, and says so by
// moving it: placed again with the frame it really has, its lower edge
// stays on the screen. A move by the user keeps the frame and the place.
void LoginWindow::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // placeBottomRight moves the window and so leads back here. By then it has stored the present
    // frame, the sizes agree, and the chain ends.
    if (isVisible() && frameGeometry().size() - size() != placedFrame_)
        QTimer::singleShot(0, this, &LoginWindow::placeBottomRight);
}

// Called from both attach and showEvent, whichever finds the window ready. The flag is set when
// the check is scheduled, not when it has run, so a second call in between does not start another.
void LoginWindow::scheduleVersionCheck()
{
    if (!versionCheck_ || versionChecked_)
        return;
    versionChecked_ = true;
    // The window paints first; the check may take a moment on the network.
    QTimer::singleShot(0, this, &LoginWindow::runVersionCheck);
}

void LoginWindow::runVersionCheck()
{
    // Rejecting ends the login just as 退出 does. The callback is known to be set, because
    // scheduleVersionCheck returns early without one.
    if (versionCheck_() == VersionVerdict::EndProgram)
        reject();
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the field handles the event, so the selection waits for the event
    // loop; made here, a mouse click could undo it.
    if (watched == password_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, password_, &QLineEdit::selectAll);
    // With the list already open the press takes its normal way.
    if (watched == department_->lineEdit() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !department_->view()->isVisible()) {
        // The press is swallowed below, so the line edit never takes the focus from it and the box
        // must be given it here.
        department_->setFocus(Qt::MouseFocusReason);
        pressDepartmentArrow(*static_cast<QMouseEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The press goes to the arrow as the combo box's own: it drops the list so
// that the release ending this click leaves it open, as a click on the
// arrow does (the list opened by hand would close on that release).
void LoginWindow::pressDepartmentArrow(const QMouseEvent& click)
{
    QStyleOptionComboBox option;
    option.initFrom(department_);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    // The style decides where the arrow is, so its rectangle is asked for instead of assumed.
    const QPoint arrow =
        department_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, department_).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, department_->mapToGlobal(arrow), Qt::LeftButton, click.buttons(),
                      click.modifiers());
    // Sent to the combo box and not to its line edit, so the filter does not catch it again.
    // sendEvent returns after delivery and takes no ownership, which allows an event on the stack.
    QCoreApplication::sendEvent(department_, &press);
}

void LoginWindow::logIn()
{
    if (!db_)
        return;
    const QString personId = personIdOf(user_->currentText());
    // The user's row comes with the password: one read.
    const std::optional<admin::LoginPermissions> granted =
        admin::CheckLogin(*db_, personId, password_->text().trimmed());
    // Points into granted and is valid only as long as that lives; it is null only on the path
    // that returns below.
    const admin::UserRow* row = granted ? &granted->user : nullptr;
    if (!granted) {
        prompter_.tell(QStringLiteral("用户名或密码不正确，请重新输入！"));
        password_->setFocus();
        password_->selectAll();
        return;
    }
    common::Session session;
    session.personId = row->personId;
    session.personName = row->personName;
    session.groupId = row->groupId;
    session.functionList = granted->functionList;
    // Derived from the function list, so it must come after that is set.
    session.grantedPages = app::grantedPageEntries(session.functionList);
    session.queryList = granted->queryList;
    // Only the ticked sites go into the session, not all that the user's row lists. With none
    // ticked the list is empty, and the login still goes on.
    session.sites = tickedSites();
    session.stores = common::storeNumbers(row->kfList);
    session.ownNameTag = db_->ownNameTag();
    // Set only after the password was accepted, so a failed try leaves session_ untouched;
    // accept() comes last so that the caller finds it filled.
    session_ = std::move(session);
    accept();
}

} // namespace app
