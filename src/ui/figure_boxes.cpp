#include "ui/figure_boxes.h"

#include "common/number_format.h"
#include "common/rounding.h"
#include "common/save_protocol.h"
#include "common/text_checks.h"
#include "platform/prompter.h"
#include "platform/db/text_ends.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <limits>
#include <optional>

namespace common {

namespace {

// The declaration lives on the box as a child, so it goes with the box.
class FigureDeclaration : public QObject {
public:
    FigureDeclaration(QLineEdit& box, FigureSpec spec) : QObject(&box), spec(std::move(spec)) {}
    FigureSpec spec;
};

// Keeps a proposal the program wrote into a figure box (proposeFigure)
// until the user edits it or the program writes anything else there;
// while it stands, entering the box selects it, whether by Tab or by a
// click. After a click the text is selected again once the click has
// placed the cursor, while armed; the first key, the focus leaving or that
// click disarm it. Installed with the declaration, never while an event is
// on its way to the box: a filter installed then would see that event's
// other filters run a second time.
class EntrySelection : public QObject {
public:
    explicit EntrySelection(QLineEdit& box) : QObject(&box), box_(box)
    {
        box.installEventFilter(this);
        connect(&box, &QLineEdit::textEdited, this, [this] { proposal.reset(); });
        connect(&box, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (proposal && *proposal != text)
                proposal.reset();
        });
    }
    bool armed = false;
    std::optional<QString> proposal;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && proposal) {
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                armed = true;
            else
                box_.selectAll();
            return false;
        }
        if (!armed)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            box_.selectAll();
            armed = false;
            break;
        case QEvent::KeyPress:
        case QEvent::FocusOut:
            armed = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLineEdit& box_;
};

// The box's own helper of a kind (they carry no meta-object of their own).
template <class Helper>
Helper* helperOf(const QLineEdit& box)
{
    for (QObject* child : box.children())
        if (auto* helper = dynamic_cast<Helper*>(child))
            return helper;
    return nullptr;
}

// A label's caption ("付款限额(%)：") names its figure without the colon
// and the unit after it.
QString figureName(QString caption)
{
    caption = platform::trimmedText(caption);
    while (caption.endsWith(u'：') || caption.endsWith(u':'))
        caption.chop(1);
    const qsizetype unit = std::max(caption.lastIndexOf(u'('), caption.lastIndexOf(u'（'));
    if (unit > 0 && (caption.endsWith(u')') || caption.endsWith(u'）')))
        caption.truncate(unit);
    return platform::trimmedText(caption);
}

bool typable(const QLineEdit& box, const QWidget& part)
{
    return box.isVisibleTo(part.window()) && box.isEnabled() && !box.isReadOnly();
}

// Whether the text is a number at all; its sign and size are the store's rules.
constexpr NumberRule kAnyNumber{.negativeAllowed = true, .largest = std::numeric_limits<double>::infinity()};

} // namespace

void declareFigure(QLineEdit& box, FigureSpec spec)
{
    spec.caption = figureName(spec.caption);
    delete helperOf<FigureDeclaration>(box);
    new FigureDeclaration(box, std::move(spec));
    if (!helperOf<EntrySelection>(box))
        new EntrySelection(box);
}

const FigureSpec* declaredFigure(const QLineEdit& box)
{
    const FigureDeclaration* declaration = helperOf<FigureDeclaration>(box);
    return declaration ? &declaration->spec : nullptr;
}

bool keyBreaksNumber(const QLineEdit& box, const QString& keyText, bool signAllowed)
{
    if (keyText.size() != 1 || !keyText.at(0).isPrint())
        return false;   // editing keys pass
    QString next = box.text();
    int at = box.cursorPosition();
    if (box.hasSelectedText()) {
        at = box.selectionStart();
        next.remove(at, box.selectedText().size());
    }
    next.insert(at, keyText);
    return keyText.at(0).isSpace() || !typedNumberPrefix(next, signAllowed);
}

bool refusesFigureKey(const QLineEdit& box, const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const FigureSpec* spec = declaredFigure(box);
    return keyBreaksNumber(box, key.text(), spec && spec->signAllowed);
}

bool refuseFigureKey(platform::Prompter& prompter, QLineEdit& box, const QKeyEvent& key, const QString& message)
{
    if (!refusesFigureKey(box, key))
        return false;
    tellRefusedKey(prompter, box, key.text(), message);
    return true;
}

void tellRefusedKey(platform::Prompter& prompter, QLineEdit& box, const QString& keyText, const QString& message)
{
    const int at = box.hasSelectedText() ? box.selectionStart() : box.cursorPosition();
    const QString before = box.text();
    const QString& refused = keyText;
    QPointer<QLineEdit> alive(&box);
    prompter.tell(message);
    if (!alive || alive->text() == before || refused.size() != 1 || !refused.at(0).isPrint())
        return;
    // The keys typed on came in at the refused key's place, after it.
    const int cursor = alive->cursorPosition();
    QString typed = alive->text();
    typed.insert(at, refused);
    alive->setText(typed);
    alive->setCursorPosition(cursor >= at ? cursor + int(refused.size()) : cursor);
}

std::optional<Refusal> unreadableFigure(const QWidget& part)
{
    for (const QLineEdit* box : part.findChildren<QLineEdit*>()) {
        const FigureSpec* spec = declaredFigure(*box);
        if (!spec || !typable(*box, part))
            continue;
        const QString text = box->text();
        const TypedField figure{TypedField::Kind::Number, text, spec->caption, spec->field, 0, kAnyNumber};
        if (std::optional<Refusal> problem = typedInputProblem({figure})) {
            if (!spec->notANumber.isEmpty())
                problem->message = spec->notANumber;
            return problem;
        }
    }
    return std::nullopt;
}

void showMoneyAsStored(QWidget& part)
{
    for (QLineEdit* box : part.findChildren<QLineEdit*>()) {
        const FigureSpec* spec = declaredFigure(*box);
        if (!spec || !spec->money)
            continue;
        const std::optional<double> typed = typedNumber(box->text(), spec->signAllowed);
        if (typed && roundCents(*typed) != roundSignificant15(*typed))
            box->setText(plainNumber(roundCents(*typed)));
    }
}

bool focusFigure(const QWidget& part, const Refusal& refusal)
{
    if (refusal.field.isEmpty() || refusal.line > 0)
        return false;
    for (QLineEdit* box : part.findChildren<QLineEdit*>()) {
        const FigureSpec* spec = declaredFigure(*box);
        if (spec && spec->field == refusal.field && typable(*box, part)) {
            // The focus comes back from the refusal's message to the box at
            // fault, as it comes back from any message box: no entry check
            // of the box runs again (common::isUsersFocusMove).
            box->setFocus(Qt::ActiveWindowFocusReason);
            return true;
        }
    }
    return false;
}

bool figuresRead(platform::Prompter& prompter, const QWidget& part)
{
    const std::optional<Refusal> problem = unreadableFigure(part);
    if (!problem)
        return true;
    tellRefusal(prompter, *problem);
    focusFigure(part, *problem);
    return false;
}

std::function<std::optional<Refusal>()> figuresFirst(const QWidget& part,
                                                     std::function<std::optional<Refusal>()> check)
{
    return [&part, check = std::move(check)]() -> std::optional<Refusal> {
        if (std::optional<Refusal> figure = unreadableFigure(part))
            return figure;
        return check ? check() : std::nullopt;
    };
}

void proposeFigure(QLineEdit& box, const QString& text)
{
    EntrySelection* selection = helperOf<EntrySelection>(box);
    if (selection)
        selection->proposal = text;
    box.setText(text);
    if (box.hasFocus())
        selectForTyping(box);
}

void markProposed(QLineEdit& box)
{
    if (EntrySelection* selection = helperOf<EntrySelection>(box))
        selection->proposal = box.text();
}

bool holdsProposal(const QLineEdit& box)
{
    const EntrySelection* selection = helperOf<EntrySelection>(box);
    return selection && selection->proposal && *selection->proposal == box.text();
}

bool offerFigure(QLineEdit& box, const QString& text)
{
    if (!box.text().isEmpty() && !holdsProposal(box))
        return false;
    proposeFigure(box, text);
    return true;
}

void selectForTyping(QLineEdit& box)
{
    box.selectAll();
    if (EntrySelection* selection = helperOf<EntrySelection>(box))
        selection->armed = true;
}

} // namespace common
