#pragma once

#include "common/names.h"
#include "ui/window_registry.h"

#include <QDialog>
#include <functional>

class QTableWidget;

namespace review {

// FrmDjShZx (我的工作单): the user's review queues, his rejected documents
// and the site records waiting to be archived; a click opens the window
// that deals with the row, and the row leaves the list when it closes.
class ReviewCentreWindow : public QDialog {
    Q_OBJECT
public:
    // Shows a review or archive window by its name, modally; says so itself
    // when the window is not available yet.
    using WindowOpener = std::function<void(const QString& name)>;
    // Builds a registration window without showing it; null when it is not
    // available yet.
    using WindowBuilder = std::function<QDialog*(const QString& name, int callerCode)>;

    ReviewCentreWindow(app::WindowContext& context, WindowOpener open, WindowBuilder build);

    static inline const QString kName = names::window::kReviewCentre;

    QTableWidget* grid() const { return grid_; }
    void loadQueues();
    // The click on a data row (0 is the first under the header).
    void dispatchRow(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void reopen(int row, const QString& label);
    void removeRow(int row, bool keepFirst);

    app::WindowContext context_;
    WindowOpener open_;
    WindowBuilder build_;
    QTableWidget* grid_ = nullptr;
};

} // namespace review
