/*
 * Builds the controls of a document header from a table of field specs and afterwards reaches them
 * by member name. The constructor makes one Controls entry per spec in the same order, and layout
 * and lockForShown rely on that shared index. The reading and writing methods go through find,
 * then tell the kind of field by which pointers of the entry are set. HeaderFields moves a whole
 * document in and out through setText and text.
 */
#include "ui/header_fields.h"

#include "ui/figure_boxes.h"
#include "ui/widgets.h"
#include "platform/db/db.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace common {

namespace {

class FocusShade : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool in = event->type() == QEvent::FocusIn;
        if (in || event->type() == QEvent::FocusOut) {
            if (common::isUsersFocusMove(*event))
                shadeForFocus(static_cast<QWidget*>(watched), in);
        }
        // The event is never consumed, so the field still does its own focus handling.
        return false;
    }
};

} // namespace

void installFocusShade(QWidget* field)
{
    // The field is the filter's parent, so the filter is deleted together with it.
    field->installEventFilter(new FocusShade(field));
}

// The control pointer is set for every kind: it is the text box of a Text or Date, the list of a
// List and the picker of a Day. A Date has a picker too, so only a picker without a text box means
// Day.
struct HeaderFieldSet::Controls {
    QString member;
    QString problemField;
    QWidget* control = nullptr;
    QLineEdit* text = nullptr;
    QComboBox* list = nullptr;
    QPushButton* button = nullptr;
    QDateEdit* picker = nullptr;
    QLabel* caption = nullptr;
};

HeaderFieldSet::HeaderFieldSet(std::vector<FieldSpec> specs, QObject* parent) : QObject(parent), specs_(std::move(specs))
{
    for (const FieldSpec& spec : specs_) {
        Controls c;
        c.member = spec.member;
        c.problemField = spec.problemField.isEmpty() ? spec.member : spec.problemField;
        if (spec.kind == FieldKind::List) {
            c.list = makeComboBox(spec.objectName, spec.items);
            c.control = c.list;
        } else if (spec.kind == FieldKind::Day) {
            c.picker = makeDatePicker(spec.objectName);
            c.control = c.picker;
        } else {
            c.text = makeTextBox(spec.objectName);
            c.control = c.text;
        }
        if (spec.kind == FieldKind::Date) {
            c.picker = makeDatePicker(spec.pickerName, c.text);
            QLineEdit* box = c.text;
            // The box is the connection's context, so the lambda, which holds a plain pointer to
            // it, cannot run once the box is gone.
            connect(c.picker, &QDateEdit::dateChanged, box,
                    [box](const QDate& day) { box->setText(day.toString(Qt::ISODate)); });
        }
        // In a list the figure is typed into its line edit, so that is what gets declared. A Day
        // has neither box, and its figure setting is passed over.
        if (QLineEdit* box = c.list ? c.list->lineEdit() : c.text; box && spec.figure != FigureEntry::None)
            declareFigure(*box, {spec.caption, c.problemField, spec.figure == FigureEntry::Signed, spec.figureRefusal,
                                 spec.money});
        if (!spec.button.isEmpty())
            c.button = makeButton(spec.button, QStringLiteral("…"));
        c.caption = new QLabel(spec.caption);
        if (!spec.captionName.isEmpty())
            c.caption->setObjectName(spec.captionName);
        if (spec.access == FieldAccess::ReadOnly && c.text)
            c.text->setReadOnly(true);
        // Only the control is greyed; a picker button beside it stays usable, and focus relies on
        // that.
        if (spec.access == FieldAccess::Picked)
            c.control->setEnabled(false);
        installFocusShade(c.control);
        controls_.push_back(c);
    }
}

HeaderFieldSet::~HeaderFieldSet() = default;

QGridLayout* HeaderFieldSet::layout(int block)
{
    if (QGridLayout* made = layouts_[block])
        return made;
    auto* grid = new QGridLayout;
    layouts_[block] = grid;
    for (size_t i = 0; i < specs_.size(); ++i) {
        const FieldSpec& spec = specs_[i];
        if (spec.block != block)
            continue;
        const Controls& c = controls_[i];
        // A caption and field pair takes two grid columns: column 1 with span 2 puts the caption
        // in grid column 2 and the control in 3 to 5, so the next free pair is column 3, starting
        // at 6.
        grid->addWidget(c.caption, spec.row, spec.column * 2);
        // A picker button has first claim on the place beside the control, then a Date's calendar.
        // A Day's picker is already the control, so it must not be placed a second time.
        QWidget* beside = c.button ? static_cast<QWidget*>(c.button) : c.text ? c.picker : nullptr;
        if (!beside) {
            grid->addWidget(c.control, spec.row, spec.column * 2 + 1, 1, spec.span * 2 - 1);
            continue;
        }
        auto* row = new QHBoxLayout;
        row->addWidget(c.control, 1);
        row->addWidget(beside);
        grid->addLayout(row, spec.row, spec.column * 2 + 1, 1, spec.span * 2 - 1);
    }
    return grid;
}

const HeaderFieldSet::Controls* HeaderFieldSet::find(const QString& member) const
{
    // When two fields share a member name, the first in table order is found.
    for (const Controls& c : controls_)
        if (c.member == member)
            return &c;
    return nullptr;
}

QWidget* HeaderFieldSet::control(const QString& member) const
{
    const Controls* c = find(member);
    return c ? c->control : nullptr;
}

QLineEdit* HeaderFieldSet::textBox(const QString& member) const
{
    const Controls* c = find(member);
    return c ? c->text : nullptr;
}

QComboBox* HeaderFieldSet::list(const QString& member) const
{
    const Controls* c = find(member);
    return c ? c->list : nullptr;
}

QPushButton* HeaderFieldSet::button(const QString& member) const
{
    const Controls* c = find(member);
    return c ? c->button : nullptr;
}

QDateEdit* HeaderFieldSet::picker(const QString& member) const
{
    const Controls* c = find(member);
    return c ? c->picker : nullptr;
}

QLabel* HeaderFieldSet::captionLabel(const QString& member) const
{
    const Controls* c = find(member);
    return c ? c->caption : nullptr;
}

QString HeaderFieldSet::text(const QString& member) const
{
    const Controls* c = find(member);
    if (!c)
        return {};
    // Day only: a Date is read from its text box, as typed, further down.
    if (!c->text && c->picker)
        return isBlankDate(*c->picker) ? QString() : c->picker->date().toString(Qt::ISODate);
    // As the stores bind it: a field of nothing but blanks and characters
    // that show nothing reads empty, so its "filled" check refuses it.
    return platform::trimmedText(c->list ? c->list->currentText() : c->text->text());
}

void HeaderFieldSet::setText(const QString& member, const QString& text)
{
    const Controls* c = find(member);
    if (!c)
        return;
    if (c->list) {
        c->list->setEditText(text);
        return;
    }
    if (!c->text) {
        const QDate day = dateFromText(text);
        // A date picker always holds some day, so a text that is no date is stored as its earliest
        // one.
        c->picker->setDate(day.isValid() ? day : c->picker->minimumDate());
        return;
    }
    c->text->setText(text);
}

void HeaderFieldSet::setDate(const QString& member, const QDate& day)
{
    const Controls* c = find(member);
    // An invalid day formats as an empty string, so it empties a text field. A list has neither a
    // text box nor a picker and is left alone.
    if (c && c->text)
        c->text->setText(day.toString(Qt::ISODate));
    else if (c && c->picker)
        c->picker->setDate(day);
}

void HeaderFieldSet::watch(QObject* filter, std::initializer_list<const char*> members) const
{
    // Each name must be a member of the table, as the result of control is used unchecked. Qt runs
    // the filter installed last first, so this one sees an event before the focus shade does, and
    // the shade misses what it consumes.
    for (const char* member : members)
        control(QString::fromLatin1(member))->installEventFilter(filter);
}

void HeaderFieldSet::clear()
{
    for (const Controls& c : controls_) {
        if (c.list)
            c.list->setEditText(QString());
        else if (c.text)
            c.text->clear();
    }
}

bool HeaderFieldSet::focus(const QString& problemField) const
{
    // Fields that hold no member may have an empty problem field as well; without this check an
    // empty name would match the first of them.
    if (problemField.isEmpty())
        return false;
    for (const Controls& c : controls_) {
        if (c.problemField != problemField)
            continue;
        QWidget* target = !c.control->isEnabled() && c.button ? static_cast<QWidget*>(c.button) : c.control;
        target->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void HeaderFieldSet::lockForShown(bool shown)
{
    // Picked fields are not touched, so going back to a new document does not enable them by
    // mistake.
    for (size_t i = 0; i < specs_.size(); ++i)
        if (specs_[i].access == FieldAccess::LockedWhenShown)
            controls_[i].control->setEnabled(!shown);
}

} // namespace common
