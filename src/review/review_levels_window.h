#pragma once

#include "common/names.h"
#include "ui/window_registry.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;

namespace review {

// FrmShJb: the review levels of the 24 document kinds at one site. Saving
// them asks for the operation password of the action.
class ReviewLevelsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReviewLevelsWindow(app::WindowContext& context);

    static inline const QString kName = names::window::kReviewLevels;

    QString site() const;
    // The site picker (caller code 126), then the chosen site's levels.
    void chooseSite();
    void loadLevels();
    void applyBatch(int item);
    void save();
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void showLevel(int kind, const QString& level);

    app::WindowContext context_;
    QComboBox* siteBox_ = nullptr;
    QString loadedSite_;   // whose levels were loaded last; empty before any
    QComboBox* batch_ = nullptr;
    QList<QLineEdit*> levelBoxes_;
    QList<QComboBox*> levelChoices_;
};

} // namespace review
