#pragma once

// The header of a document window declared as a table: per field its control
// (object name, kind), its caption, the document member it holds, the
// refusal field it answers to, whether the user may type in it, and its
// place. The table builds the controls and their layout, and does clear,
// fill from the document, read into the document and focus.
//
//   const std::vector<common::HeaderField<Receipt>> kHeader = {
//       {{.objectName = "Txt0", .caption = "入库单号：", .member = "number",
//         .access = common::FieldAccess::ReadOnly, .column = 3}, &Receipt::number},
//       {{.objectName = "Cmb1", .caption = "供应商名称：", .kind = common::FieldKind::List,
//         .member = "supplier", .access = common::FieldAccess::Picked, .button = "CmdGys",
//         .row = 1}, &Receipt::supplier},
//   };
//   common::HeaderFields<Receipt> header(kHeader);
//   layout->addLayout(header.layout());
//   header.fill(receipt);  ...  header.read(receipt);  ...  header.focus("supplier");

#include "ui/widgets.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace common {

enum class FieldKind {
    Text,   // a text box
    List,   // an editable drop-down that only offers its items
    Date,   // a text box with the drop-down calendar beside it
    Day,    // a date picker alone (objectName is the picker's); emptying the fields keeps its day
};

enum class FieldAccess {
    Editable,
    ReadOnly,          // shown, never typed (a number the program draws)
    Picked,            // filled by a picker or the program: greyed; its button takes the focus
    LockedWhenShown,   // typed in a new document, greyed while a saved one is shown
};

// Whether a text or list field holds a stored figure typed as text: it is
// then declared one (ui/figure_boxes.h) under its caption, answering to its
// refusal field, and read whole.
enum class FigureEntry { None, Unsigned, Signed };

struct FieldSpec {
    QString objectName = {};     // the system's control name; tests find it so
    QString caption = {};        // the label before it
    FieldKind kind = FieldKind::Text;
    QString member = {};         // the document member it holds ("supplier")
    QString problemField = {};   // the refusal field it answers to; empty: member
    FieldAccess access = FieldAccess::Editable;
    QStringList items = {};      // List: the fixed items
    QString button = {};         // object name of a "…" picker button beside it
    QString captionName = {};    // object name of the label, when code shows or hides it
    QString pickerName = QStringLiteral("DTP");   // Date: the calendar's object name
    int block = 0;          // which grid: 0 the header, 1 the footer, ...
    int row = 0;
    int column = 0;         // in caption + field pairs
    int span = 1;           // in caption + field pairs
    FigureEntry figure = FigureEntry::None;
    QString figureRefusal = {};   // a figure's own refusal of a text that is no number; empty: the common one
    bool money = false;           // a figure that is an amount of money (FigureSpec::money)
};

// The field shows the focus shade while it has the focus (not when the
// focus only comes back from a message box or a drop-down).
void installFocusShade(QWidget* field);

// Which member of the document a field holds: a text, or a date shown as
// yyyy-MM-dd. An empty Member is shown, never read or filled (a total).
template <class Doc>
class Member {
public:
    Member() = default;
    Member(QString Doc::*text)
        : get_([text](const Doc& d) { return d.*text; })
        , set_([text](Doc& d, const QString& value) { d.*text = value; })
    {
    }
    Member(QDate Doc::*day)
        : get_([day](const Doc& d) { return (d.*day).isValid() ? (d.*day).toString(Qt::ISODate) : QString(); })
        , set_([day](Doc& d, const QString& value) { d.*day = dateFromText(value); })
    {
    }
    bool isEmpty() const { return !get_; }
    QString get(const Doc& doc) const { return get_(doc); }
    void set(Doc& doc, const QString& value) const { set_(doc, value); }

private:
    std::function<QString(const Doc&)> get_;
    std::function<void(Doc&, const QString&)> set_;
};

template <class Doc>
struct HeaderField {
    FieldSpec spec;
    Member<Doc> holds;
};

// The controls of a header table, by member name. Not tied to a document
// type; HeaderFields<Doc> adds fill and read.
class HeaderFieldSet : public QObject {
public:
    explicit HeaderFieldSet(std::vector<FieldSpec> specs, QObject* parent = nullptr);
    ~HeaderFieldSet() override;

    // The grid of one block: caption, control (with its button or calendar)
    // per field. Made on the first call; the window adds what is its own.
    QGridLayout* layout(int block = 0);

    QWidget* control(const QString& member) const;
    QLineEdit* textBox(const QString& member) const;    // Text and Date
    QComboBox* list(const QString& member) const;       // List
    QPushButton* button(const QString& member) const;   // its "…" button
    QDateEdit* picker(const QString& member) const;     // Date and Day
    QLabel* captionLabel(const QString& member) const;

    // The trimmed text of a field; empty for an unknown member.
    QString text(const QString& member) const;
    void setText(const QString& member, const QString& text);
    // A date field and its calendar.
    void setDate(const QString& member, const QDate& day);

    // Empties every field's text (a list keeps its items).
    void clear();
    // Lets the window see the named fields' focus and keys before they do.
    void watch(QObject* filter, std::initializer_list<const char*> members) const;
    // Focuses the field answering to a refusal's field: its button when the
    // field itself is greyed. False when no field answers to it.
    bool focus(const QString& problemField) const;
    // Greys the LockedWhenShown fields while a saved document is shown.
    void lockForShown(bool shown);

protected:
    const std::vector<FieldSpec>& specs() const { return specs_; }

private:
    struct Controls;
    const Controls* find(const QString& member) const;

    std::vector<FieldSpec> specs_;
    std::vector<Controls> controls_;   // in table order
    std::map<int, QGridLayout*> layouts_;
};

template <class Doc>
class HeaderFields : public HeaderFieldSet {
public:
    explicit HeaderFields(const std::vector<HeaderField<Doc>>& table, QObject* parent = nullptr)
        : HeaderFieldSet(specsOf(table), parent)
    {
        for (const HeaderField<Doc>& field : table)
            members_.push_back(field.holds);
    }

    void fill(const Doc& doc)
    {
        for (size_t i = 0; i < members_.size(); ++i)
            if (!members_[i].isEmpty())
                setText(specs()[i].member, members_[i].get(doc));
    }
    void read(Doc& doc) const
    {
        for (size_t i = 0; i < members_.size(); ++i)
            if (!members_[i].isEmpty())
                members_[i].set(doc, text(specs()[i].member));
    }

private:
    static std::vector<FieldSpec> specsOf(const std::vector<HeaderField<Doc>>& table)
    {
        std::vector<FieldSpec> specs;
        for (const HeaderField<Doc>& field : table)
            specs.push_back(field.spec);
        return specs;
    }

    std::vector<Member<Doc>> members_;
};

} // namespace common
