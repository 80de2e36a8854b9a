#pragma once

// The employee register 员工登记 over 员工表: the list of the user's sites
// and of every employee without a site, the number proposal, save, delete
// and the import from the workbook sheet 员工表.
//
// The number (YG + serial) may be typed over, so the save checks it is
// free under the lock of that number; the unique key is the last guard.
// The debt (欠款金额) belongs to the documents that change it: a new
// employee starts at 0 (the import at the sheet's figure, kept apart as
// 期初欠款, which nothing moves) and a change never writes it. Documents find an
// employee by the number they stored with him, so he may change his name,
// department or site; only rows stored before documents kept numbers find
// him by name, and while such a row names him he keeps them. He is deleted
// only once no document names him and he owes nothing.

#include "common/outcome.h"
#include "common/progress.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace employees {

namespace employee_field {
inline const QString kNumber = QStringLiteral("number");
inline const QString kName = QStringLiteral("name");
inline const QString kIdCard = QStringLiteral("idCard");
inline const QString kDepartment = QStringLiteral("department");
inline const QString kPhone = QStringLiteral("phone");
inline const QString kAddress = QStringLiteral("address");
inline const QString kArrival = QStringLiteral("arrival");
inline const QString kWageType = QStringLiteral("wageType");
inline const QString kBaseWage = QStringLiteral("baseWage");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kSite = QStringLiteral("site");
} // namespace employee_field

// One employee as the register's fields hold him (texts as typed).
struct Employee {
    QString number;      // 编号
    QString name;        // 姓名
    QString idCard;      // 身份证
    QString department;  // 工种
    QString phone;       // 电话
    QString address;     // 住址
    QString arrival;     // 到岗日期, "" or a date text
    QString wageType;    // 工资类型
    QString baseWage;    // 基本工资, its leading number
    QString remark;      // 备注
    QString site;        // 工地名称, "" for none
    QString version;     // of the stored employee as shown; empty for a new one
};

class EmployeeStore {
public:
    EmployeeStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kNoNumber = QStringLiteral("员工编号不能为空！");
    static inline const QString kBadBaseWage = QStringLiteral("基本工资必须为数字！");
    static inline const QString kNoName = QStringLiteral("员工姓名不能为空！");
    static inline const QString kNoDepartment = QStringLiteral("职务不能为空！");
    static inline const QString kBadDate =
        QStringLiteral("输入的日期格式不合法，请重新输入！正确的格式应为：YYYY-MM-DD");
    static inline const QString kNumberTaken = QStringLiteral("员工编号“%1”已经存在，请重新输入！");
    // What a namesake changes: every list that offers him (attendance,
    // wage slips and sheets, settlements, loans, repayments and fines)
    // then shows him with his number, and he is chosen by it.
    static inline const QString kNamesake = QStringLiteral(
        "部门“%1”已经有名为“%2”的员工（%3），再登记一名同名员工后，考勤、工资、结算、借款、还款和罚款单据"
        "须按员工编号选择员工，列表中显示为“姓名（员工编号）”。是否仍要保存？");
    static inline const QString kNamedByDocuments = QStringLiteral("该员工已有单据引用，不能删除！");
    static inline const QString kRenameNamed = QStringLiteral("该员工已有单据引用，不能修改姓名、部门或工地！");
    static inline const QString kStillOwes = QStringLiteral("该员工尚有欠款%1元，不能删除！");
    static inline const QString kImportBadRow = QStringLiteral("第%1行：%2");
    static inline const QString kImportDuplicate = QStringLiteral("员工编号“%1”在文件中重复！");
    static inline const QString kImportNothing = QStringLiteral("工作表“员工表”中没有员工数据！");
    static inline const QString kSheetName = QStringLiteral("员工表");
    // The sheet's columns, in the order the import reads them (the
    // template Module/员工导入模板.xlsx carries them as its heading row).
    static inline const QStringList kImportColumns = {
        QStringLiteral("编号"),     QStringLiteral("姓名"),     QStringLiteral("身份证"),   QStringLiteral("工种"),
        QStringLiteral("电话"),     QStringLiteral("住址"),     QStringLiteral("到岗日期"), QStringLiteral("工资类型"),
        QStringLiteral("基本工资"), QStringLiteral("欠款金额"), QStringLiteral("备注"),     QStringLiteral("工地名称")};
    static constexpr int kNamesakeQuestion = 1;
    // Days typed by name alone, before he was registered, that a namesake
    // already registered fits as well: %1 部门, %2 姓名, %3 how many, %4 and
    // %5 the first and last day, %6 his number.
    static inline const QString kDoubtfulDays = QStringLiteral(
        "部门“%1”名为“%2”的考勤中有%3天未记员工编号（%4至%5），已登记的同名员工也与之相符。"
        "这些考勤是新登记员工%6的吗？（选“否”则这些考勤保持不变）");
    static constexpr int kDoubtfulDaysQuestion = 2;

    // The entry checks, in the register's order, then the widths.
    static std::optional<common::Refusal> check(const Employee& employee);

    // The employees of the user's sites and those without a site, by number:
    // the twelve register columns (编号 ... 工地名称), then each row's version.
    platform::Rows list();
    static constexpr int kVersionColumn = 12;
    // The next YG number, "" when none is left; a preview, nothing reserved.
    QString previewNumber();

    // A new employee (version empty) or a change of the shown one. A
    // namesake in the same site (or without one) is asked about first, and
    // so are a newcomer's days typed before he was registered that a
    // namesake fits too; the days that only he fits become his.
    common::SaveOutcome save(const Employee& employee, const common::Answers& answers = {});
    common::WriteOutcome remove(const QString& number, const QString& version);

    // The employees of the sheet 员工表 (first row: headings; columns by
    // position), every row checked before any is stored, then all in one
    // transaction. Saved: the number of employees in `number`. The read of
    // the file tells `progress`, which may stop it (Cancelled).
    common::SaveOutcome importWorkbook(const QString& path, const common::Progress& progress = {});

    QStringList departments();

private:
    std::optional<common::Refusal> missingRight(common::StoreAction action) const;
    // Documents that name the employee: those that kept his number, and
    // those stored without one that name him by name. `unnumberedOnly`
    // counts the second kind alone: the ones a rename would lose him from.
    bool namedByDocuments(const QString& number, const QString& name, const QString& department, const QString& site,
                          bool unnumberedOnly);
    std::optional<common::Question> namesakeQuestion(const Employee& employee);
    std::optional<common::Question> doubtfulDaysQuestion(const Employee& employee);
    // Whose the days a namesake fits too become when he is added.
    enum class DoubtfulDays { Kept, His };
    void write(const Employee& employee, double newDebt, DoubtfulDays doubtful);
    void takeDoubtfulDays(const Employee& employee);
    void insert(const Employee& employee, double debt);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace employees
