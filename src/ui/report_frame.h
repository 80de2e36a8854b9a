#pragma once

#include "ui/printing.h"
#include "common/report_tables.h"
#include "platform/prompter.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <span>

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace platform {
class Db;
}

namespace common {

class Session;

// A report window is a declaration: its condition boxes and their lists,
// its option rows, its layouts (template and, for a summary, the sums), and
// where its lines come from. `ReportFrame` builds the window from it: the
// boxes over the date boxes (today at opening, each with its calendar), the
// option rows, 报表显示方式, 确定 (fill the work table, then preview) and
// 退出.
//
//     ReportDeclaration d;
//     d.name = QStringLiteral("材料出库明细报表");
//     d.title = QStringLiteral("材料出库明细报表");
//     d.boxes = {{QStringLiteral("Cmbgd"), QStringLiteral("工地名称"), QStringLiteral("工地名称"),
//                 BlankBox::SetsNothing, ReportBox::List::Sites}};
//     d.layouts = {{QStringLiteral("按时间排序"), QStringLiteral("ckmx")}};
//     d.source.select = QStringLiteral("SELECT 日期, 品名, 数量 FROM 材料出库表");
//     d.source.condition = QStringLiteral("状态 = 1");
//     d.source.order = QStringLiteral("日期, 行ID");
//     new ReportFrame(d, db, prompter, session, parent);

// A drop-down condition box.
struct ReportBox {
    enum class List {
        None,      // typed only
        Sites,     // the user's sites, at opening
        AtOpen,    // listSql's first column, at opening
        OnFocus,   // listSql's first column, again at each focus (the box starts empty)
        Fixed,     // the items, at opening
        Read,      // what readItems reads, at opening
        People,    // the people of the user's sites (and of none), by name, again at each focus
    };

    QString objectName;
    QString caption;
    QString column;   // the condition it sets; empty: none
    // A condition of its own in place of "column = ?" (ReportCondition::sql).
    QString condition = {};
    BlankBox blanks = BlankBox::SetsNothing;
    List list = List::None;
    QString listSql;
    QStringList items;   // List::Fixed
    std::function<QStringList()> readItems;   // List::Read; a failed read lists nothing
    // What listSql binds, in order: the trimmed text of a box by its object
    // name, or kSitesParams for the user's sites, whose SQL stands for
    // every "%1" of listSql ("SELECT 进度标志 ... WHERE 工地名称 = ? AND%1").
    QStringList listParams;
    // Boxes the list cannot be filled without: when one is empty the list
    // is left as it is and listNeedsMessage is said; with listNeedsFocus
    // that box takes the focus.
    QStringList listNeeds;
    QString listNeedsMessage;
    bool listNeedsFocus = false;
    bool enabled = true;
    // The condition counts only while the box of this object name is empty
    // (a subject chosen overrides its group).
    QString unlessBox;
    // Keeps its text when the window switches its mode.
    bool keptAcrossModes = false;
    // While the user types, the list becomes listSql's first column of the
    // rows containing the typed text (one "?", bound as a LIKE pattern);
    // the text stays as typed. Empty: typing searches nothing.
    QString searchSql;
    // The "…" button beside the box; empty name: no button.
    QString pickerName;
    // What the button does; it writes into the box (or into the window)
    // itself. Empty: the dialog is not in this program, and the window says
    // so.
    std::function<void(QWidget& window, QComboBox& box)> pick;
};

inline const QString kSitesParams = QStringLiteral("@sites");

// A report window's condition boxes as a table of plain rows; reportBoxes
// makes the boxes from it.
struct ReportBoxRow {
    const char* objectName;
    const char* caption;
    const char* column;
    ReportBox::List list;
    const char* listSql;
};

QList<ReportBox> reportBoxes(std::span<const ReportBoxRow> rows, BlankBox blanks = BlankBox::SetsNothing);

// Lists that follow the boxes above them, named by their object names. A
// site's lists hold the rows of that site, found among the user's sites.

// The site's requisition units, then every trade. Entered without a site:
// "工地名称不能为空，请选择工地名称！" and the site box takes the focus; with
// siteMayBeEmpty the units of every site of the user's instead.
void listSiteDepartments(ReportBox& box, const QString& siteBox, bool siteMayBeEmpty = false);
// The pickers of the site's unit of that name, then the employees of the
// trade of that name. Without a site or department: needsMessage; with
// siteMayBeEmpty, an empty site means every site of the user's and an
// empty department every unit.
void listDepartmentPeople(ReportBox& box, const QString& siteBox, const QString& departmentBox,
                          const QString& needsMessage, bool siteMayBeEmpty = false);
// The site's stages. Without a site: "请选择工地名称！", the site box taking
// the focus when siteTakesFocus.
void listSiteStages(ReportBox& box, const QString& siteBox, bool siteTakesFocus);
// The 规格 of the catalogue's rows of the chosen name; without a name:
// "请选择品名！" and the name box takes the focus.
void listNameSpecs(ReportBox& box, const QString& nameBox);
// Typing searches the names of every class.
void searchNamesWhileTyping(ReportBox& box);

// The condition boxes of the reports over what a site's departments drew
// or brought back: site, department, person, sub-class, name (with its
// search while typing and the 单一选取 button CmdLoad), 规格 and, where
// the report has one, the stage.
struct RequisitionReportBoxes {
    QString category;             // the material class: 大材, 零星材料
    QString personCaption;        // 经办人, 领料人
    QString personColumn;         // 提货人姓名, 经手人
    QString personNeedsMessage;   // said when site or department is empty
    bool withStage = false;       // a last box on 进度标志
};
QList<ReportBox> requisitionReportBoxes(const RequisitionReportBoxes& declared);

// A row of option buttons (objectPrefix + 0, 1, ...), the first one checked
// at opening. The checked option sets "column = value"; an empty value sets
// nothing.
struct ReportChoice {
    QString objectPrefix;
    QString column;
    QList<QPair<QString, QString>> options;   // caption, value
    // In place of "column = value": a condition whose one "?" takes the value.
    QString condition = {};
    // No option checked at opening: the choice sets nothing until one is.
    bool noneCheckedAtOpening = false;
};

// One way to show the report: its template by base name ("jcmx") and, for a
// summary, the select that sums the work table (see ReportTables::build).
struct ReportLayout {
    QString caption;
    QString reportBase;
    QString summary;
};

// A further table the same window reports on (入库 / 出库): the same boxes
// in the same order, as they read, list and filter in this mode, and as
// many layouts as the first mode (their buttons stay).
struct ReportMode {
    QString caption;
    QList<ReportBox> boxes;
    QList<ReportLayout> layouts;
    ReportSource source;
};

// A date box with its calendar button. A period's start and end are the
// boxes the conditions take their dates from; other dates are only read by
// a report that fills its own table.
struct ReportDate {
    enum class Role { Start, End, Other };
    QString objectName;
    QString caption;
    QString pickerName;
    Role role = Role::Other;
    bool startsToday = false;
};

// Date boxes shown together: in the rows of the condition boxes, or, with
// an object name, in a frame of their own under its caption.
struct ReportDateGroup {
    QString objectName;
    QString caption;
    QList<ReportDate> dates;
};

// What a report that fills the work table itself hands back: the formulas
// its template shows, or what it refused, with the box to take the focus.
struct ReportFilled {
    QMap<QString, QString> formulas;
    bool refused = false;
    QString message;
    platform::MessageIcon icon = platform::MessageIcon::None;
    QString focus;
};

// The texts of the condition and date boxes, by object name.
using ReportTexts = QHash<QString, QString>;

struct ReportDeclaration {
    QString name;    // the window's objectName: how the registry and tests find it
    QString title;
    QList<ReportBox> boxes;
    QList<ReportChoice> choices;
    // The option buttons (layoutPrefix + 0, 1, ...) under layoutCaption;
    // a single layout shows no buttons.
    QString layoutCaption = QStringLiteral("报表显示方式");
    QString layoutPrefix = QStringLiteral("Optfs");
    QList<ReportLayout> layouts;
    ReportSource source;
    // The formula that carries the period into the template; empty: none.
    QString periodFormula = QStringLiteral("Tjrq");
    // The formula that carries the logged-in user's name; empty: none.
    QString userFormula;
    // With further modes the option buttons modePrefix + 0, 1, ... pick
    // one; the first is this declaration's boxes, layouts and source under
    // modeCaption. A switch empties the boxes (but those kept) and dates.
    QString modeCaption;
    QString modePrefix = QStringLiteral("Op");
    QList<ReportMode> otherModes;
    // What an empty result and a failed statement say; an empty text says
    // nothing.
    QString nothingFoundMessage = QStringLiteral("对不起，没有您要查询的结果！");
    platform::MessageIcon nothingFoundIcon = platform::MessageIcon::None;
    QString failedMessage;
    // Says the texts of the material reports when nothing is found or the
    // table cannot be built, and an empty result of every mode finds
    // nothing.
    void saysNoRecordOrFailure();
    // Asks for the paper before each print: the templates have dot-matrix
    // twins.
    bool choosePaper = false;
    // The button that builds and shows the report, and the one that closes
    // the window.
    QString runCaption = QStringLiteral("确定");
    QString runName = QStringLiteral("Command2");
    QString quitName = QStringLiteral("Command3");
    // The date boxes start empty instead of at today: an open period.
    bool datesStartEmpty = false;
    // The period's two boxes (Txt2, Txt3), both at today.
    QList<ReportDateGroup> dateGroups = {{{}, {}, {
        {QStringLiteral("Txt2"), QStringLiteral("开始日期"), QStringLiteral("Command10"), ReportDate::Role::Start, true},
        {QStringLiteral("Txt3"), QStringLiteral("结束日期"), QStringLiteral("Command11"), ReportDate::Role::End, true},
    }}};
    // Where one select cannot say the lines (a settlement computed in
    // C++): fills the user's work table from the boxes' texts in place of
    // source. A database failure says failedMessage.
    std::function<ReportFilled(const ReportTexts& texts)> fill;
};

class ReportFrame : public QDialog {
    Q_OBJECT
public:
    ReportFrame(ReportDeclaration declaration, platform::Db& db, platform::Prompter& prompter, const Session& session,
                QWidget* parent = nullptr, PrinterProbe printerProbe = systemHasPrinter);

    static inline const QString kDateFormatMessage =
        QStringLiteral("日期格式输入不正确，正确格式\n应为( ####-##-##)。");
    static inline const QString kNothingFoundMessage = ReportDeclaration().nothingFoundMessage;
    // Typing in a box that searches waits this long after the last key.
    static constexpr int kSearchDelayMs = 300;
    static inline const QString kNoRecordMessage = QStringLiteral("对不起，没有您要查找的记录！");
    static inline const QString kBuildFailedMessage = QStringLiteral("建立查询表失败，请稍后再试！");
    static inline const QString kNoSiteMessage = QStringLiteral("工地名称不能为空，请选择工地名称！");
    static inline const QString kChooseSiteMessage = QStringLiteral("请选择工地名称！");
    static inline const QString kChooseNameMessage = QStringLiteral("请选择品名！");
    static inline const QString kStartName = QStringLiteral("Txt2");
    static inline const QString kEndName = QStringLiteral("Txt3");

    // Where 确定 sends the report: the preview, or a PDF file.
    void setPrintOutput(const ReportOutput& output) { printOutput_ = output; }

    // The conditions as the boxes hold them now.
    ReportConditions conditions() const;
    // 确定: true when the table was built. A bad date is said and its box
    // takes the focus.
    bool BuildReportTable();
    // The built table through the chosen layout's template; the period
    // heading from the date boxes as they are now.
    void ShowReport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void buildModeRow(QBoxLayout* layout);
    void applyMode(int mode);
    void switchMode(int mode);
    void fillList(int box);
    void refillOnFocus(int box);
    void searchWhileTyping(int box);
    QVariantList listParams(const ReportBox& declared) const;
    const ReportMode& mode() const { return modes_.at(mode_); }
    QLayout* optionRow(const QString& prefix, const QStringList& captions, QList<QRadioButton*>& buttons,
                       bool firstChecked = true);
    void pickDate(QLineEdit* box);
    void pick(int box);
    const ReportLayout& chosenLayout() const;
    QString periodText() const;
    bool fillByDeclaration();
    ReportTexts texts() const;
    QLineEdit* dateBox(ReportDate::Role role) const;
    QLayout* dateRows(const ReportDateGroup& group, QGridLayout* fields);

    ReportDeclaration declaration_;
    QList<ReportMode> modes_;
    int mode_ = 0;
    platform::Db& db_;
    const Session& session_;
    platform::Prompter& prompter_;
    PrinterProbe printerProbe_;
    ReportOutput printOutput_;
    ReportTables tables_;
    ReportBuild last_;
    PaperChoice paper_ = PaperChoice::StandardA4;
    QList<QComboBox*> boxes_;
    QList<QLabel*> labels_;
    QList<QPushButton*> pickers_;   // null where a box has no button
    QList<QTimer*> searches_;       // null where typing searches nothing
    QList<QRadioButton*> modeButtons_;
    QList<QList<QRadioButton*>> choices_;
    QList<QRadioButton*> layouts_;
    QList<QLineEdit*> dates_;
    QList<ReportDate::Role> dateRoles_;
    QMap<QString, QString> filledFormulas_;
    QString userName_;
};

} // namespace common
