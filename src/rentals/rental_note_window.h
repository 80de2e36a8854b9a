#pragma once

#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "rentals/rental_note_store.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"

#include <QString>
#include <functional>
#include <optional>

namespace common {
class LineGrid;
struct LineGridSetup;
class LineSink;
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace rentals {

// The dialogs the notes window opens; an empty one is not in this program
// and the window says so.
struct RentalNoteLinks {
    // 批量选取Person over the user's sites: writes the site into Cmb0.
    std::function<void(QWidget& window)> pickSite;
    // 银行帐号查询 over the lessors: the name, nothing when closed.
    std::function<std::optional<QString>(QWidget& window)> pickLessor;
    // 原材料单据查询 for rented-material notes.
    dialogs::DocumentFinder findNotes;
    // 批量选取New over the rented-material stock rows, into the free lines.
    std::function<void(QWidget& window, common::LineSink& lines)> pickMaterials;
};

// 租赁材料管理: rent-in (租) and return (还) notes of rented materials. The
// document frame runs the toolbar, the list of found notes and the save
// protocol; the store decides every check and right; this window declares
// its fields and lines and keeps the line rules: the lists of the catalogue
// of rented materials, 总量 from 规格 × 数量 for lengths and pieces, the
// lessor's daily rent and the store copied down a new note.
class RentalNoteWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    RentalNoteWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                     RentalNoteLinks links = {}, QWidget* parent = nullptr);
    ~RentalNoteWindow() override;

    static inline const QString kName = names::window::kRentedMaterials;
    static inline const QString kCaption = QStringLiteral("租赁材料管理");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kChooseNameAndSpec = QStringLiteral("请选择品名和规格");
    static inline const QString kSpecEmpty = QStringLiteral("规格不能为空！");
    static inline const QString kNotANumber = QStringLiteral("必须为数字");
    static constexpr int kLines = 50;

    enum Column { kColSubclass = 0, kColName, kColSpec, kColUnit, kColCount, kColTotal, kColRent, kColStore, kColumns };

protected:
    void clearDocument() override;
    void resetDocument() override;
    void startDocument() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString&) override {}
    void focusProblem(const common::Refusal& problem) override;
    void finishEditing() override;

private:
    QWidget* buildDocumentPanel();
    RentalNote noteOnScreen() const;
    common::LineGridSetup lineGridSetup();
    QStringList lineList(int row, int column);
    bool beforeEdit(int row, int column);
    std::optional<QString> proposal(int row, int column);
    void copyStoreDown(int row, int column, const QString& store);
    void pickSite();
    void pickLessor();
    void pickMaterials();

    platform::Db& db_;
    const common::Session& session_;
    RentalNoteLinks links_;
    RentalNoteStore store_;
    common::HeaderFields<RentalNote> header_;
    common::LineGrid* grid_ = nullptr;
};

} // namespace rentals
