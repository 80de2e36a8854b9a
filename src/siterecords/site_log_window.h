#pragma once

// 施工日志管理: the log days of a site (all of them or those of a period)
// on the left, one day's sheet on the right, laid out like the printed
// form. 添加 starts a day through 施工日志对话框; 保存 stores it and writes
// its Word sheet; 预览 writes the sheet as shown; 空日志 opens a fresh empty
// sheet; 删除 deletes the day; 模板修复 restores the Word template. Only a
// day's own recorder may change it: another recorder's day shows read-only.

#include "siterecords/site_log_document.h"
#include "siterecords/site_log_store.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolBar;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace siterecords {

struct SiteLogLinks {
    // 批量选取Person over the window for the period's site box (Cmbgd) and
    // for the site list box (CmbRz0).
    std::function<void(QWidget&)> pickPeriodSite;
    std::function<void(QWidget&)> pickListSite;
    // 施工日志对话框 over the window: the new day, or nothing.
    std::function<std::optional<SiteLog>(QWidget&)> startDay;
};

// The fixed choices of the sheet.
QStringList weatherItems();
QStringList dayWindItems();
QStringList nightWindItems();   // the day's without "飓风"
QStringList temperatureItems(); // "-50°" to "50°"

class SiteLogWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString kNoSite = QStringLiteral("工地名称不能为空！");
    static inline const QString kNoStart = QStringLiteral("查询的开始日期不能为空！");
    static inline const QString kNoEnd = QStringLiteral("查询的结束日期不能为空！");
    static inline const QString kBadPeriodDate =
        QStringLiteral("您输入或选择的日期格式不真确，正确的格式应为：yyyy-mm-dd");
    static inline const QString kNothingInPeriod = QStringLiteral("没有符合条件的施工日志！");
    static inline const QString kSaveAsAdvice =
        QStringLiteral("填写完施工日志后，请选择另存为选项以免破坏施工日志模板！");
    static inline const QString kAskRepair = QStringLiteral("这是修复生成的施工日志显示不正常，您确认要修复吗？");
    static inline const QString kRepaired = QStringLiteral("修复成功！");
    static inline const QString kDocumentFailed = QStringLiteral("生成施工日志文档失败：");
    static inline const QString kSavedDocumentFailed = QStringLiteral("施工日志已保存，但生成施工日志文档失败：");
    static inline const QString kCannotOpen = QStringLiteral("无法打开施工日志文档：");

    SiteLogWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, SiteLogLinks links,
                  QWidget* parent = nullptr);

private:
    QWidget* buildListPanel();
    QWidget* buildSheet();
    void onTool(const QString& caption);
    void listDays();
    void listPeriod();
    void showDays(const std::vector<SiteLogDay>& days);
    void showCurrentDay();
    void showLog(const SiteLog& log);
    void clearSheet();
    SiteLog sheetLog() const;
    void setOwnDay(bool own);
    void focusField(const QString& field);

    void add();
    void save();
    void preview();
    void openEmptySheet();
    void remove();
    void repairTemplate();
    // Writes the sheet's Word document and opens it; false (after telling
    // why, `failure` first) when it could not.
    bool writeDocument(const SiteLog& log, const QString& failure);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    SiteLogLinks links_;
    SiteLogStore store_;
    SiteLogDocument document_;
    SiteLog shown_;                 // the day on the sheet: its newness and version

    QToolBar* toolbar_ = nullptr;
    QWidget* sheet_ = nullptr;
    QComboBox* listSite_ = nullptr;
    QComboBox* periodSite_ = nullptr;
    QLineEdit* periodDates_[2] = {};
    QTableWidget* days_ = nullptr;
};

} // namespace siterecords
