#include "ui/lines_box.h"

#include "common/text_checks.h"
#include "platform/prompter.h"

#include <QMetaObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace common {

namespace {

// The position `count` characters before `end` (a surrogate pair is one).
int charactersBefore(const QString& text, int end, int count)
{
    int at = end;
    while (count-- > 0 && at > 0)
        at -= (at >= 2 && text.at(at - 1).isLowSurrogate() && text.at(at - 2).isHighSurrogate()) ? 2 : 1;
    return at;
}

class LinesBox : public QPlainTextEdit {
public:
    LinesBox(int limit, QString caption, platform::Prompter& prompter)
        : limit_(limit), caption_(std::move(caption)), prompter_(prompter)
    {
        if (limit_ > 0)
            connect(this, &QPlainTextEdit::textChanged, this, &LinesBox::keepWithinLimit);
    }

protected:
    // A paste asks the clipboard's owner for its text once, and the text in
    // hand is what goes in: another program's clipboard may answer one
    // request and be gone (or hang) at the next, and the clipboard's data
    // must not be asked again once anything may have run in between. The
    // refusal is told once the paste has returned, so no message box runs
    // its event loop inside the text control's own paste.
    void insertFromMimeData(const QMimeData* source) override
    {
        const QString text = source ? source->text() : QString();
        if (text.isEmpty())
            return;
        if (limit_ > 0) {
            const int after = characterCount(toPlainText()) - characterCount(textCursor().selectedText())
                + characterCount(text);
            if (after > limit_) {
                const QString refusal = caption_ + QStringLiteral("不能超过%1个字符！").arg(limit_);
                QMetaObject::invokeMethod(
                    this, [this, refusal] { prompter_.tell(refusal, platform::MessageIcon::Warning); },
                    Qt::QueuedConnection);
                return;
            }
        }
        QMimeData held;
        held.setText(text);
        QPlainTextEdit::insertFromMimeData(&held);
    }

private:
    // What went past the limit is what was just put in before the cursor;
    // a text set whole (the cursor at its start) loses its end instead.
    void keepWithinLimit()
    {
        const QString text = toPlainText();
        const int excess = characterCount(text) - limit_;
        if (excess <= 0)
            return;
        QTextCursor cursor = textCursor();
        int end = cursor.position();
        int start = charactersBefore(text, end, excess);
        if (start == end) {
            end = int(text.size());
            start = charactersBefore(text, end, excess);
        }
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }

    const int limit_;
    const QString caption_;
    platform::Prompter& prompter_;
};

} // namespace

QPlainTextEdit* makeLinesBox(const QString& objectName, int limit, const QString& caption, platform::Prompter& prompter)
{
    auto* box = new LinesBox(limit, caption, prompter);
    box->setObjectName(objectName);
    box->setTabChangesFocus(true);
    return box;
}

} // namespace common
