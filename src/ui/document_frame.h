#pragma once

// The frame every document window is built on. A window declares its
// toolbar, its list and its print offer, builds its entry panel (Picture10)
// and answers a few calls; the frame owns the rest:
//
//   - the toolbar (Toolbar1, or the name declared) in named states: opened, listing, new, shown,
//     saved; in the shown state the store's rights narrow 删除/保存/打印;
//   - the list of found documents (MSF in Picture2) lying over the entry
//     panel, Toolbar2's button that brings it back, showing a listed
//     document by its number (always reloaded through the window's store),
//     上一条/下一条 (Command21/Command22) with their end messages;
//   - the state label (LabSh) and the review panel (FrmSh, TxtSh0..3) of a
//     shown document;
//   - the save protocol (common/save_protocol.h), the delete question and
//     the print command;
//   - Esc, 退出, 重置 or closing the window with unsaved changes asks first;
//   - a save whose outcome was not known is asked after before the next
//     one (common/unsettled_write.h): the entry is never stored twice.
//
// A window derives from DocumentWindow, passes its declaration, builds its
// entry panel in its own constructor and ends it with install(panel).

#include "common/outcome.h"
#include "common/save_protocol.h"
#include "common/unsettled_write.h"
#include "ui/widgets.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace platform {
class Prompter;
class Rows;
}

namespace common {

class EntryGuard;

enum class DocumentCommand { Find, Add, Delete, Save, Print, Reset, Calculator, Exit };

// The caption of a command on the standard toolbar.
QString commandCaption(DocumentCommand command);

struct ToolbarCommand {
    DocumentCommand command;
    QString caption;   // the button's caption and object name
};

// The standard buttons in the given order, with their standard captions.
QList<ToolbarCommand> standardToolbar(const QList<DocumentCommand>& commands);

enum class DocumentState {
    Opened,    // nothing on screen (also after a delete)
    Listing,   // the finder ran; the list is up
    New,       // a new document is being typed
    Shown,     // a saved document is on screen
    Saved,     // the document on screen was just saved (and emptied)
};

// Which of 查找/添加/删除/保存/打印 each state enables; 重置, 计算器 and 退出
// are always enabled. The standard states; a window changes what is its own.
struct ToolbarStates {
    using D = DocumentCommand;
    QList<DocumentCommand> opened{D::Find, D::Add};
    QList<DocumentCommand> listing{D::Find, D::Add};
    QList<DocumentCommand> newDocument{D::Save};
    // Before the rights: 删除 and 保存 need canChange, 打印 canPrint.
    QList<DocumentCommand> shown{D::Find, D::Add, D::Delete, D::Save, D::Print};
    QList<DocumentCommand> saved{D::Find, D::Add, D::Print};
};

struct DocumentDeclaration {
    QString name;                  // objectName: the registry and tests find the window so
    QString caption;               // window title
    QSize size{1000, 700};
    QList<ToolbarCommand> toolbar; // in order
    QString toolbarName = QStringLiteral("Toolbar1");
    QString resultsCaption;        // Toolbar2's button that shows the list again; empty: none
    ToolbarStates states;
    QStringList listHeaders;       // MSF
    QList<int> listWidths;         // twips
    int numberColumn = 1;          // the list column holding the document number
    // A document keyed on two list columns (a contract and its serial):
    // the second one; the rows of its number keep their own documents.
    int secondKeyColumn = -1;
    QString listNote;              // under the list
    QString printOffer;            // asked after a save at review level 0
    QString waitingNotice = kSavedAwaitingReview;   // told after a save that waits for review
    QString savedNotice;           // told after an effective save where printOffer is empty
    QString saveFailedNotice;      // told after a save the store refused or failed
    QString askDelete = QStringLiteral("您确认要删除该条记录吗！");
};

// What the store allows on a shown document.
struct DocumentRights {
    bool canChange = false;        // 删除 and 保存
    bool canPrint = false;         // 打印
    QString stateLabel;            // 已结算 / 未结算 / 已通过审核; empty hides it
};

// The stored review state of a document: shown in FrmSh when its level > 0.
struct ReviewView {
    int level = 0;
    QString state;                 // 审核状态
    QString reviewer;              // 审核人
    QDate date;                    // 审核日期
    QString opinion;               // 审核意见
};

// A document the window has put on screen.
struct ShownDocument {
    DocumentRights rights;
    ReviewView review;
    QVariant version;              // as loaded: travels with its save and delete
};

class DocumentWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString kFirstDocument = QStringLiteral("已经到了第一条！");
    static inline const QString kLastDocument = QStringLiteral("已经到了最后一条！");
    static inline const QString kNothingFound = QStringLiteral("对不起，没有您要查询的结果！");
    static inline const QString kAskDiscard = QStringLiteral("单据尚未保存，确定要退出吗？");
    static inline const QString kAskReset = kAskResetEntry;

    DocumentWindow(platform::Prompter& prompter, DocumentDeclaration declaration, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    // A toolbar button, by caption.
    void command(const QString& caption);
    // The finder's hand-back: rows of list cells, shown over the entry panel.
    void showFound(const std::vector<QStringList>& rows);
    // The window's own 查询: the rows read, numbered from 1, shown as found;
    // none tells nothingFound, a failed read says so.
    void showQueried(const std::function<platform::Rows()>& read, const QString& nothingFound);
    // A double-click on a row of the list (0 is the first).
    void openListed(int row);

    DocumentState state() const { return state_; }
    // The saved document on screen; empty for a new one.
    const QString& shownNumber() const { return shownNumber_; }
    const QVariant& shownVersion() const { return shownVersion_; }
    // True when the document on screen differs from how it was started,
    // shown or saved.
    bool hasUnsavedChanges() const;

    // Esc, 退出 and the window's close button end here.
    void reject() override;

protected:
    // Lays out toolbar, entry panel and list and puts the window in the
    // opened state. The last call of the window's constructor.
    void install(QWidget* entryPanel);

    // The review panel and state label, made on first use; the window places
    // them in its entry panel.
    QGroupBox* reviewPanel();
    QLabel* stateLabel();
    QTableWidget* listGrid() const { return list_; }
    // A window whose 查找 opens a query panel of its own: the conditions lie
    // above the list in Picture2, findDocuments() shows the panel with
    // showList(), and the window's 查询 hands its rows to showFound().
    void setListConditions(QWidget* conditions);
    void showList();
    // The conditions' own close button: back to the entry panel and to the
    // toolbar the document there had before 查找.
    void hideList();
    // The cells of the list row being opened, for a window whose store
    // cannot read a document's header back (what the finder listed).
    QStringList listedCells() const;
    QWidget* entryPanel() const { return entry_; }
    platform::Prompter& prompter() const { return prompter_; }

    // The document on screen becomes a new one (its source changed); the
    // toolbar stays.
    void forgetShownDocument();
    // A window whose search loads straight into its entry panel (a line
    // entry window) shows a saved document without the list: the number and
    // version 删除 and 保存 act on (the number may be empty when nothing
    // single is shown yet), and the shown state with its rights.
    void showDocument(const QString& number, const ShownDocument& shown);
    // The document on screen is the one an earlier save of the new entry
    // stored after all (its answer was lost), shown in the entry's place
    // with what was typed since put back over it as its change: until the
    // window is put in another state. Put back nothing, it is shown as
    // after its save (nothing to type over, 保存 off).
    bool showsEarlierSave() const { return showsEarlierSave_; }
    // Takes the document on screen as unchanged (after the window filled it).
    void markUnchanged();
    // The number a new document shows, read by `read` (a failure is told):
    // a preview, and the save says so when it stores another one.
    QString previewNumber(const std::function<QString()>& read);
    // A new document of several lines, each with its own number, shows the
    // numbers of all of them: the window names them (as the save joins
    // them) before they are stored. After a failed preview they preview
    // nothing: the save tells the numbers it took.
    void setPreviewedNumbers(const QStringList& numbers)
    {
        if (!previewFailed_)
            previewedNumber_ = numbers.join(u',');
    }

    // ---- what the window answers
    // Empties every field and line of the document.
    virtual void clearDocument() = 0;
    // 重置: the window's own resets after clearDocument(); the default none.
    virtual void resetDocument() {}
    // 添加: fills a new, emptied document (number preview, date, maker, ...).
    virtual void startDocument() = 0;
    // 添加, once the started document is what the entry is compared with:
    // the picker a new document opens with (its site, store or party).
    // What the user picks there is his entry; the default opens none.
    virtual void pickOnStart() {}
    // 查找: runs the finder, which hands its rows to showFound().
    virtual void findDocuments() = 0;
    // Loads the document from the store and fills the emptied entry panel;
    // nothing (after telling why) when it cannot be shown.
    virtual std::optional<ShownDocument> loadDocument(const QString& number) = 0;
    // The entry check before any database work; the default none.
    virtual std::optional<Refusal> checkEntry() { return std::nullopt; }
    virtual SaveOutcome saveDocument(const Answers& answers) = 0;
    // The number the user knows the document just saved by, told when it is
    // not the one 添加 showed; the default the saved number. A window that
    // keys its documents otherwise (a row id) answers its number.
    virtual QString storedNumber(const SaveOutcome& saved) const { return saved.number; }
    // The key loadDocument, 保存 and 删除 know the document stored under
    // `number` by, for an earlier save found stored after all; the default
    // the number. A window that keys its documents otherwise (a row id)
    // reads its key (DbError when the read fails).
    virtual QString storedKey(const QString& number) { return number; }
    // The number the user knows the document on screen by (told of its
    // delete); the default the one it is shown by.
    virtual QString shownDocumentNumber() const { return shownNumber_; }
    // The default refuses: a window without 删除 never gets here.
    virtual WriteOutcome deleteDocument(const QString& number, const QVariant& version);
    // 打印 (the number shown or saved last, maybe empty) and the print offer.
    virtual void printDocument(const QString& number) = 0;
    // Focuses the control a refusal names (its header field, its line).
    virtual void focusProblem(const Refusal& refusal) = 0;
    // Closes floating editors before any command.
    virtual void finishEditing() {}
    // After a delete went through: what stays on screen and the state the
    // toolbar takes. The default empties the document.
    virtual DocumentState afterDelete()
    {
        clearDocument();
        return DocumentState::Opened;
    }

    // An earlier save of the new entry was found stored (`number`, several
    // joined by commas): the emptied window shows that document, to be
    // changed. The default loads it as a listed one; false when it cannot.
    virtual bool showStoredEntry(const QString& number);
    // What the entry holds, and how what was typed is put back over the
    // stored document once the user keeps it as its change.
    virtual UnsettledWrite::TypedEntry typedEntry();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onCommand(DocumentCommand command);
    bool commitLineEditors();
    void applyState(DocumentState state, const DocumentRights& rights = {});
    void enable(DocumentCommand command, bool on);
    bool takesChange() const;
    void reset();
    void start();
    void find();
    void save();
    void showStored(const QString& number);
    void holdStoredAsSaved();
    void remove();
    void walk(int step);
    void showReview(const ReviewView& review, const DocumentRights& rights);

    platform::Prompter& prompter_;
    DocumentDeclaration declaration_;
    DocumentState state_ = DocumentState::Opened;
    DocumentRights rights_;
    DocumentState stateBeforeList_ = DocumentState::Opened;
    DocumentRights rightsBeforeList_;
    QString shownNumber_;
    QString shownSecondKey_;       // the listed second key of the document shown
    QVariant shownVersion_;
    QString printNumber_;          // what 打印 prints: shown or just saved
    QString previewedNumber_;      // what the new document on screen shows as its number
    bool previewFailed_ = false;   // 添加 could read no number for it
    EntryGuard* guard_ = nullptr;  // whether the entry is unsaved, and the question before it goes
    UnsettledWrite* unsettled_ = nullptr;   // the entry's save whose outcome is not known yet
    int listRow_ = -1;
    int openingRow_ = -1;
    bool showsEarlierSave_ = false;

    QToolBar* toolbar1_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QWidget* entry_ = nullptr;
    QWidget* listPanel_ = nullptr;
    QTableWidget* list_ = nullptr;
    QGroupBox* reviewPanel_ = nullptr;
    QLineEdit* reviewBox_[4] = {};
    QLabel* stateLabel_ = nullptr;
};

} // namespace common
