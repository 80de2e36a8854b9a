#pragma once

// The value checks every store runs before it writes: texts, numbers and
// dates that the columns could not hold, or would hold wrongly, are refused
// with a message naming the field (and the line of a line check), never cut,
// stored as NULL or left to the database to reject.

#include "common/outcome.h"

#include <QDate>
#include <QString>
#include <initializer_list>
#include <optional>

namespace common {

// Whether a text is empty as it will be stored (platform::trimmedText): a
// field of nothing but blanks and characters that show nothing (a paste's
// U+FEFF, a zero-width space) is, and every "filled" check of a text that
// will be bound asks this, never QString::trimmed(), which keeps them.
bool isBlank(const QString& text);

// Characters as the user counts them: a character outside the basic plane
// (a UTF-16 surrogate pair) is one, as it is for VARCHAR(n) on PostgreSQL.
int characterCount(const QString& text);

// One text of a document: its caption in messages, the document member it
// fills and the width of its column in characters (0: no limit).
struct TextField {
    const QString& text;
    const char* caption;
    int width = 0;
    const char* field = "";
};

// Refuses control characters (NUL included; tab and line breaks pass) and
// broken Unicode (a lone surrogate), then a text longer than its width.
// The text is measured trimmed, as it is stored. A line > 0 (1-based)
// names the line.
std::optional<Refusal> textProblem(const QString& text, const QString& caption, int width, const QString& field,
                                   int line = 0);
// The first problem of several texts, in the order given.
std::optional<Refusal> firstTextProblem(std::initializer_list<TextField> fields, int line = 0);
// The same for a row entered field by field (a line-entry page): the
// refusal names the line and the row's own member, not the line grid.
std::optional<Refusal> firstRowTextProblem(std::initializer_list<TextField> fields, int line);

// What a number field may hold. A line's quantity, price and amount are
// never negative; every number is finite and below an absurd magnitude
// that would break the average price and the amounts in capitals.
inline constexpr double kLargestNumber = 1e12;
struct NumberRule {
    bool negativeAllowed = false;
    double largest = kLargestNumber;
};
std::optional<Refusal> numberProblem(double value, const QString& caption, const QString& field, int line = 0,
                                     NumberRule rule = {});

// One typed input of a document as its store declares it: the text the
// user typed, its caption in messages, the document member it fills and
// what the column holds. Every store runs its typed inputs through
// typedInputProblem before the database sees them, so a text the column
// cannot hold, a number that is not the whole text ("1,000", "12abc",
// "1e-320") and a date that is none are refused naming the field; the
// store's own rules (an empty field, a sign, a limit) come before or after.
struct TypedField {
    enum class Kind { Text, Number, Date };
    Kind kind = Kind::Text;
    const QString& text;
    QString caption;
    QString field;
    int width = 0;          // Text: the column's width in characters (0: no limit)
    NumberRule rule = {};   // Number: its sign and magnitude
};
// A text of a VARCHAR(width) (0: TEXT) column.
TypedField typedText(const QString& text, const char* caption, const QString& field, int width);
// A number typed as text: empty is no number (NULL or 0, the store's own
// rule), anything else must be a plain decimal number as a whole.
TypedField typedNumberField(const QString& text, const char* caption, const QString& field, NumberRule rule = {});
// A date typed as text: empty is no date (the store's own rule), anything
// else must be a date recognisedDate reads, within the years a column holds.
TypedField typedDateField(const QString& text, const char* caption, const QString& field);

// The first problem of a document's typed inputs, in the order given; a
// line > 0 (1-based) names the line.
std::optional<Refusal> typedInputProblem(std::initializer_list<TypedField> fields, int line = 0);

// The years a date column holds on every backend and in every client that
// reads it back.
inline constexpr int kFirstYear = 1753;
inline constexpr int kLastYear = 9999;
// Refuses a valid date outside those years (an invalid or empty date is the
// caller's own check: its message differs per window).
std::optional<Refusal> dateProblem(const QDate& date, const QString& caption, const QString& field);

} // namespace common
