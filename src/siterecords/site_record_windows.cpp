/*
 * Declares the register and archive windows for site records and registers them together with the
 * site log window. Small builders make single fields, sheet functions put these in form order, and
 * window functions wrap a sheet with its profile and the fields filled on adding. Each finished
 * declaration is a function-local static behind an accessor, because the registered factories and
 * the windows hold references to it. When a window is asked for, its factory joins the declaration
 * with a site picker if a caller code was given.
 */
#include "siterecords/site_record_windows.h"

#include "common/names.h"
#include "dialogs/pickers.h"
#include "platform/prompter.h"
#include "siterecords/site_log_dialog.h"
#include "siterecords/site_log_window.h"
#include "siterecords/site_record_window.h"
#include "ui/window_registry.h"

namespace siterecords {

namespace {

namespace W = names::window;
namespace C = names::check_list;

RecordField line(const char* column, const char* caption, const char* objectName, int row, int maxLength)
{
    // The empty braces stand for items, which only a choice has; maxLength follows them as the
    // last member, so the order here must match RecordField.
    return {QString::fromUtf8(column), QString::fromUtf8(caption), QString::fromUtf8(objectName), FieldKind::Line, row,
            {}, maxLength};
}

RecordField lines(const char* column, const char* caption, const char* objectName, int row, int maxLength)
{
    return {QString::fromUtf8(column), QString::fromUtf8(caption), QString::fromUtf8(objectName), FieldKind::Lines,
            row, {}, maxLength};
}

RecordField date(const char* column, const char* caption, const char* objectName, int row)
{
    // items and maxLength keep their defaults, so a date carries no length limit.
    return {QString::fromUtf8(column), QString::fromUtf8(caption), QString::fromUtf8(objectName), FieldKind::Date, row};
}

// Fixes the objectName CmbAq and row 0, so a sheet can hold one such field before two controls
// share a name. A sheet that wants it in another row changes the result, as minutesSheet() does.
RecordField choice(const char* column, const char* caption, const QStringList& items, int maxLength)
{
    return {QString::fromUtf8(column), QString::fromUtf8(caption), QStringLiteral("CmbAq"), FieldKind::Choice, 0,
            items, maxLength};
}

// The paper form of an inspection, row by row.
std::vector<RecordField> inspectionSheet()
{
    // Fields with an equal row number share a line of the form; rows 3 to 7 each hold one field of
    // several lines. The site keeps the objectName TxtAq1 in both sheets, since the site picker
    // writes there.
    return {choice("检查类型", "检查类型：", {QStringLiteral("定期检查"), QStringLiteral("不定期检查")}, 20),
            line("工地名称", "工地名称：", "TxtAq1", 0, 50),
            line("编号", "编号：", "TxtAq0", 0, 20),
            line("被检查单位", "被检查单位：", "TxtAq2", 1, 100),
            line("检查单位", "检查单位：", "TxtAq3", 2, 100),
            line("参加单位", "参加单位：", "TxtAq4", 2, 200),
            lines("参加人", "参加检查人员：", "TxtAq5", 3, 2000),
            lines("检查项目", "检查项目或部位：", "TxtAq6", 4, 2000),
            lines("检查记录", "检查记录：", "TxtAq7", 5, 2000),
            lines("检查结论", "检查结论及处理意见：", "TxtAq8", 6, 2000),
            lines("复查意见", "复查意见：", "TxtAq9", 7, 2000),
            line("复查人", "复查人：", "TxtAq10", 8, 50),
            date("复查日期", "复查日期：", "TxtRq1", 8),
            line("检查负责人", "检查负责人：", "TxtAq11", 9, 50),
            line("技术科", "技术科：", "TxtAq12", 9, 50),
            line("安全科", "安全科：", "TxtAq13", 9, 50),
            date("日期", "检查日期：", "TxtRq2", 10),
            line("填表人", "填表人：", "TxtAq14", 10, 50)};
}

std::vector<RecordField> minutesSheet()
{
    const QStringList natures = {QStringLiteral("质量会议"), QStringLiteral("安全会议"),
                                 QStringLiteral("安全质量会议"), QStringLiteral("防暑降温会议"),
                                 QStringLiteral("安全质量竞赛会议"), QStringLiteral("进度会议"),
                                 QStringLiteral("其它")};
    // choice() puts its field in row 0, which here belongs to the number and the site. The copy is
    // moved to row 1, beside the subject, before it goes into the list.
    RecordField nature = choice("会议性质", "会议性质：", natures, 50);
    nature.row = 1;
    return {line("编号", "编号：", "TxtAq0", 0, 20),
            line("工地名称", "工地名称：", "TxtAq1", 0, 50),
            nature,
            line("会议主题", "会议主题：", "TxtAq2", 1, 200),
            line("会议地点", "会议地点：", "TxtAq3", 2, 100),
            line("主持人", "会议主持人：", "TxtAq4", 2, 50),
            lines("参加单位", "参加单位：", "TxtAq5", 3, 2000),
            lines("参加人", "参加人员：", "TxtAq6", 4, 2000),
            lines("会议内容", "会议内容：", "TxtAq7", 5, 4000),
            line("记录人", "记录人：", "TxtAq8", 6, 50),
            date("日期", "会议日期：", "TxtRq", 6)};
}

// Leaves reportFile and nothingToPrint empty: the two registers set them on the result, the
// archives do not. Only the address of the profile is kept, so the profile must outlive the
// declaration.
RecordWindowDeclaration inspectionWindow(const QString& name, const char* caption, const char* title,
                                         const RecordProfile& profile, RecordWindow window)
{
    RecordWindowDeclaration d;
    d.name = name;
    d.caption = QString::fromUtf8(caption);
    d.title = QString::fromUtf8(title);
    d.profile = &profile;
    d.window = window;
    d.fields = inspectionSheet();
    d.fillerField = QStringLiteral("填表人");
    d.dayField = QStringLiteral("日期");
    return d;
}

RecordWindowDeclaration minutesWindow(const QString& name, const char* caption, RecordWindow window)
{
    RecordWindowDeclaration d;
    d.name = name;
    d.caption = QString::fromUtf8(caption);
    d.title = QStringLiteral("会议纪要");
    d.profile = &meetingMinutes();
    d.window = window;
    d.fields = minutesSheet();
    d.fillerField = QStringLiteral("记录人");
    d.dayField = QStringLiteral("日期");
    // Register and archive get the same report, message and open sheet, as nothing here depends on
    // window; beyond name and caption, that value alone tells the two apart.
    d.reportFile = QStringLiteral("HyJy");
    d.nothingToPrint = QStringLiteral("请在左侧列表中选择要打印的会议纪要！");
    d.archiveSheetOpen = true;
    return d;
}

// The factory holds the declaration by reference and is called after this function has returned,
// so a local or temporary declaration would dangle. The accessors below return statics and meet
// this rule.
void registerRecordWindow(app::WindowRegistry& registry, const RecordWindowDeclaration& declaration, int callerCode)
{
    registry.add(declaration.name, [&declaration, callerCode](app::WindowContext& context,
                                                              const app::WindowProfile& profile) {
        // A callerCode of 0 leaves pickSite empty, and calling an empty std::function throws, so
        // its user has to test it first.
        std::function<void(QWidget&)> pickSite;
        if (callerCode)
            pickSite = dialogs::checkListPicker(context, callerCode);
        return app::withProfile(new SiteRecordWindow(context.db, context.prompter, context.session, declaration,
                                                     std::move(pickSite), context.parent),
                                profile);
    });
}

} // namespace

const RecordWindowDeclaration& safetyRegister()
{
    // The lambda runs once, at the first call, and lets the two report members be set before d
    // becomes const. Later calls return the same object, so references to it stay good.
    static const RecordWindowDeclaration d = [] {
        RecordWindowDeclaration r = inspectionWindow(W::kSafetyInspections, "安全记录检查表", "安全检查记录登记表",
                                                     safetyInspections(), RecordWindow::Register);
        r.reportFile = QStringLiteral("AqJc");
        r.nothingToPrint = QStringLiteral("请选择要打印的安全检查记录！");
        return r;
    }();
    return d;
}

const RecordWindowDeclaration& qualityRegister()
{
    static const RecordWindowDeclaration d = [] {
        RecordWindowDeclaration r = inspectionWindow(W::kQualityInspections, "质量检查记录表", "质量检查记录登记表",
                                                     qualityInspections(), RecordWindow::Register);
        r.reportFile = QStringLiteral("ZLJc");
        r.nothingToPrint = QStringLiteral("请在左侧列表中选择要打印的质量检查单！");
        return r;
    }();
    return d;
}

const RecordWindowDeclaration& safetyArchive()
{
    // Shares profile and title with safetyRegister(), so both windows work on the same kind of
    // record; RecordWindow::Archive makes this one the archive side.
    static const RecordWindowDeclaration d = inspectionWindow(W::kSafetyArchive, "安全检查归档管理", "安全检查记录登记表",
                                                              safetyInspections(), RecordWindow::Archive);
    return d;
}

const RecordWindowDeclaration& qualityArchive()
{
    static const RecordWindowDeclaration d = inspectionWindow(W::kQualityArchive, "质量归档管理", "质量检查记录登记表",
                                                              qualityInspections(), RecordWindow::Archive);
    return d;
}

const RecordWindowDeclaration& minutesRegister()
{
    static const RecordWindowDeclaration d = minutesWindow(W::kMeetingMinutes, "会议纪要", RecordWindow::Register);
    return d;
}

const RecordWindowDeclaration& minutesArchive()
{
    static const RecordWindowDeclaration d = minutesWindow(W::kMeetingMinutesArchive, "会议纪要归档", RecordWindow::Archive);
    return d;
}

void registerSiteRecordWindows(app::WindowRegistry& registry)
{
    registerRecordWindow(registry, safetyRegister(), C::kInspectionSite);
    registerRecordWindow(registry, qualityRegister(), C::kQualityInspectionSite);
    // The inspection archives pass 0 and get no site picker, while the minutes archive uses the
    // same caller code as its register.
    registerRecordWindow(registry, safetyArchive(), 0);
    registerRecordWindow(registry, qualityArchive(), 0);
    registerRecordWindow(registry, minutesRegister(), C::kMeetingMinutesSite);
    registerRecordWindow(registry, minutesArchive(), C::kMeetingMinutesSite);

    registry.add(W::kSiteLogs, [](app::WindowContext& context, const app::WindowProfile& profile) {
        SiteLogLinks links;
        links.pickPeriodSite = dialogs::checkListPicker(context, C::kSiteLogPeriodSite);
        links.pickListSite = dialogs::checkListPicker(context, C::kSiteLogListSite);
        // The context is captured by copy, because the factory's reference to it need not live
        // until the user starts a day. The picker is made once, with the window, and each dialog
        // reuses it.
        links.startDay = [context, pickSite = dialogs::checkListPicker(context, C::kSiteLogDialogSite)](
                             QWidget& window) -> std::optional<SiteLog> {
            // Store and dialog live for one run. The store is declared first so that it outlives
            // the dialog using it, and started() is read before both are destroyed.
            SiteLogStore store(context.db, context.session);
            SiteLogDialog dialog(store, context.prompter, pickSite, &window);
            context.prompter.runDialog(dialog);
            return dialog.started();
        };
        return app::withProfile(new SiteLogWindow(context.db, context.prompter, context.session, std::move(links),
                                                  context.parent),
                                profile);
    });
}

} // namespace siterecords
