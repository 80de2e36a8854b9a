/*
 * Keeps a project box, a site box and a method box in step for the windows that show them.
 * Projects are read by fillProjects; leaving the project box then reads that project's sites into
 * the site box. An event filter on both name boxes drives this, along with the focus shading and
 * the rule that a project comes before a site.
 */
#include "costs/scope_boxes.h"

#include "common/read_or.h"
#include "platform/prompter.h"
#include "ui/widgets.h"
#include "common/text_checks.h"
#include "platform/db/text_ends.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>

namespace costs {

ScopeBoxes::ScopeBoxes(CostStore& store, platform::Prompter& prompter, QWidget& window)
    : QObject(&window), store_(store), prompter_(prompter)
{
    project_ = common::makeComboBox(QStringLiteral("cmbxm"));
    site_ = common::makeComboBox(QStringLiteral("Cmb"));
    // An editable combo box and its inner line edit are separate objects, and either may receive
    // an event, so the filter watches both.
    for (QComboBox* box : {project_, site_}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    // textActivated is emitted for a user's choice only, so refilling the list from code does not
    // report a chosen site.
    connect(site_, &QComboBox::textActivated, this, &ScopeBoxes::siteChosen);
    method_ = new QComboBox;
    method_->setObjectName(QStringLiteral("CmbFs"));
    method_->addItems({kByIssue, kByReceipt});
    // No method is preselected: until the user picks one, the current text is empty and
    // chosenMethod passes that to methodOf.
    method_->setCurrentIndex(-1);
}

MaterialMethod ScopeBoxes::chosenMethod() const
{
    return methodOf(method_->currentText());
}

QLayout* ScopeBoxes::row() const
{
    // method_ has no parent until this layout is set on a widget, which then owns it. Each call
    // builds new labels around the same three boxes, so one call per window is enough.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("工程项目名称")));
    row->addWidget(project_);
    row->addWidget(new QLabel(QStringLiteral("请选择工地名称")));
    row->addWidget(site_);
    row->addWidget(new QLabel(QStringLiteral("请选择材料统计方式：")));
    row->addWidget(method_);
    return row;
}

void ScopeBoxes::fillProjects()
{
    QStringList projects;
    // A failed read leaves the project list as it was, but the site list is emptied either way.
    if (common::tryDb([&] { projects = store_.projects(); }))
        common::replaceItems(project_, projects);
    common::replaceItems(site_, {});
}

// Leaving the project box with a name lists its sites within the user's;
// the site box starts empty again each time.
void ScopeBoxes::fillSites()
{
    const QString project = platform::trimmedText(project_->currentText());
    if (project.isEmpty())
        return;
    QStringList sites;
    // If the read fails, sites stays empty and the box is cleared, so sites of an earlier project
    // cannot linger under the new one.
    common::tryDb([&] { sites = store_.projectSites(project); });
    common::replaceItems(site_, sites);
}

bool ScopeBoxes::eventFilter(QObject* watched, QEvent* event)
{
    const bool onProject = watched == project_ || watched == project_->lineEdit();
    const bool onSite = watched == site_ || watched == site_->lineEdit();
    if (!onProject && !onSite)
        return QObject::eventFilter(watched, event);
    QComboBox* box = onProject ? project_ : site_;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Names are chosen from the lists: a typed character starts the box afresh.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Clearing comes before the line edit handles the key, so typing "a" then "b" leaves just
        // "b". Arrow keys carry no text and Backspace no printable one, so they pass without
        // clearing.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            box->clearEditText();
        break;
    }
    case QEvent::FocusIn:
        // Only the box's own focus event counts; one seen at its line edit must not repeat the
        // shading or the message.
        if (watched != box)
            break;
        common::shadeForFocus(box, true);
        if (onSite && common::isUsersFocusMove(*event) && common::isBlank(project_->currentText())) {
            prompter_.tell(kChooseProjectFirst);
            project_->setFocus(Qt::OtherFocusReason);
        }
        break;
    case QEvent::FocusOut:
        if (watched != box)
            break;
        common::shadeForFocus(box, false);
        // Opening the box's own drop-down also takes the focus, with the popup reason; refilling
        // then would read the sites and empty the site box before a project was picked.
        if (onProject && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            fillSites();
        break;
    default:
        break;
    }
    // The base filter returns false, so the widget still gets the event after the work above.
    return QObject::eventFilter(watched, event);
}

} // namespace costs
