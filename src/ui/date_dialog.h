#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

class QCalendarWidget;
class QLineEdit;

namespace common {

// 日期: the calendar that fills the date boxes of nearly every window. It
// opens on the day it is given (the server's today: the caller passes
// db.serverToday()), and a click on a day is the answer and closes it. The
// caller reads the answer and writes it where it wants.
class DateDialog : public QDialog {
    Q_OBJECT
public:
    explicit DateDialog(const QDate& today, QWidget* parent = nullptr);

    // The day clicked while the dialog was shown; none before a click.
    std::optional<QDate> clickedDate() const { return clicked_; }
    // Writes the clicked day into the caller's box in the program's date
    // form, or empties the box when no day was clicked.
    void catchDate(QLineEdit& box) const;

    // A click on a day, as the calendar reports it.
    void clickDay(const QDate& day);

    // The program's one date form, yyyy-MM-dd, whatever the system's
    // locale: every field and list shows a day the same way.
    static QString shortDateText(const QDate& day);

protected:
    // The way out is a click on a day; Escape does not close the calendar.
    void reject() override {}

private:
    QCalendarWidget* calendar_ = nullptr;
    std::optional<QDate> clicked_;
};

} // namespace common
