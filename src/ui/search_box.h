#pragma once

#include <QLineEdit>

class QTimer;

namespace common {

// A keyword box that asks for one search after the user stops typing, not
// one per key: a list filled from the database would otherwise be read again
// for every letter.
class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 300;

    explicit SearchBox(const QString& objectName, QWidget* parent = nullptr);

    // Drops a search still waiting: the caller searches now.
    void cancelPending();

Q_SIGNALS:
    void searchRequested();

private:
    QTimer* delay_ = nullptr;
};

} // namespace common
