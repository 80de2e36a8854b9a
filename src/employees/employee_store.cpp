#include "employees/employee_store.h"

#include "common/employee_sites.h"
#include "employees/employee_accounts.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/import_store.h"
#include "common/lookups.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/write_scope.h"
#include "platform/xlsx.h"
#include "platform/db/db.h"

#include <QSet>

namespace employees {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::textOf;
namespace EF = employee_field;

namespace {

const QString kEmployeeTable = QStringLiteral("员工表");
const QString kEmployeeKey = QStringLiteral("编号 = ?");
const QString kEmployeeColumns = QStringLiteral("编号, 姓名, 身份证, 工种, 电话, 住址, 到岗日期, 工资类型, 基本工资, 欠款金额, 备注, 工地名称");

std::optional<Refusal> valueProblem(const Employee& e)
{
    const std::optional<QDate> arrival = common::optionalDate(e.arrival);
    if (!arrival)
        return Refusal(EmployeeStore::kBadDate, EF::kArrival);
    if (auto problem = common::dateProblem(*arrival, QStringLiteral("到岗日期"), EF::kArrival))
        return problem;
    if (!common::isBlank(e.baseWage) && !common::typedNumber(e.baseWage))
        return Refusal(EmployeeStore::kBadBaseWage, EF::kBaseWage);
    if (auto problem = common::numberProblem(common::typedFigure(e.baseWage), QStringLiteral("基本工资"), EF::kBaseWage))
        return problem;
    using common::TextField;
    return common::firstTextProblem({TextField{e.number, "员工编号", 20, "number"},
                                     TextField{e.name, "姓名", 30, "name"},
                                     TextField{e.idCard, "身份证", 25, "idCard"},
                                     TextField{e.department, "部门", 30, "department"},
                                     TextField{e.phone, "电话", 30, "phone"},
                                     TextField{e.address, "住址", 100, "address"},
                                     TextField{e.wageType, "工资类型", 10, "wageType"},
                                     TextField{e.remark, "备注", 60, "remark"},
                                     TextField{e.site, "工地名称", 50, "site"}});
}

// What a new employee owes as the register takes him: never below nothing,
// as every other writer of his debt keeps it (no window shows money the
// company owes him).
std::optional<Refusal> openingDebtProblem(double debt)
{
    return common::numberProblem(debt, QStringLiteral("欠款金额"), QStringLiteral("debt"));
}

QVariant textOrNull(const QString& text)
{
    return platform::trimmedText(text);
}

// The documents that name an employee: by his number, or, where a row kept
// none, by his name (and department where they keep one) at his site; for
// an employee without a site, at any site.
struct NamingTable {
    const char* table;
    const char* person;
    const char* department;   // "" when the table has none
};

const NamingTable kNamingTables[] = {
    {"借款表", "借款人", "部门"},        {"还款表", "还款人", "部门"},
    {"罚款表", "姓名", "部门"},          {"工资表", "姓名", ""},
    {"员工工资结算表", "姓名", "部门"}, {"员工考勤表", "姓名", "部门"},
};

// The same tables with the column that holds the employee's 工种 there.
const NamingTable kStampedTables[] = {
    {"借款表", "借款人", "部门"},        {"还款表", "还款人", "部门"},
    {"罚款表", "姓名", "部门"},          {"工资表", "姓名", "类别"},
    {"员工工资结算表", "姓名", "部门"}, {"员工考勤表", "姓名", "部门"},
};

// A row of `table` that kept no number and whose department and name are
// those of the employee `e` (of 员工表) at the row's site, or at any site
// for one without a site.
QString fits(const NamingTable& t, const QString& e)
{
    const QString table = QString::fromUtf8(t.table);
    return QStringLiteral("%2.工种 = %1.%3 AND %2.姓名 = %1.%4 AND")
               .arg(table, e, QString::fromUtf8(t.department), QString::fromUtf8(t.person))
        + common::EmployeesOf({e + QStringLiteral(".工地名称 = ") + table + QStringLiteral(".工地名称"), {}}, e).sql;
}

// A person-day is one per number: a row the number would give a second day
// to keeps none.
QString notAlreadyHisDay(const NamingTable& t, const QString& number)
{
    if (QString::fromUtf8(t.table) != QStringLiteral("员工考勤表"))
        return {};
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM 员工考勤表 d WHERE d.日期 = 员工考勤表.日期 "
                          "AND d.工地名称 = 员工考勤表.工地名称 AND d.员工编号 = %1)")
        .arg(number);
}

// Rows that kept no number and name one employee alone by his department
// and name become his: run before another of those names is registered
// (added, or renamed so), they stay the one's they were counted for; run
// after (`Days`), a newcomer takes in the days typed before he was
// registered, the one kind of row kept by a name no register holds.
// What the accounts counted stays as it was: their rule finds such a row by
// those names. One statement per table.
enum class Stamped { Every, Days };
void stampUnnumberedRows(platform::Db& db, const QString& department, const QString& name,
                         Stamped stamped = Stamped::Every)
{
    markUnchangedEmployees(db);
    for (const NamingTable& t : kStampedTables) {
        if (stamped == Stamped::Days && QString::fromUtf8(t.table) != QStringLiteral("员工考勤表"))
            continue;
        const QString one = QStringLiteral("(SELECT MIN(e.编号) FROM 员工表 e WHERE %1)").arg(fits(t, QStringLiteral("e")));
        db.exec(QStringLiteral("UPDATE %1 SET 员工编号 = %2 WHERE 员工编号 IS NULL AND %3 = ? AND %4 = ? "
                               "AND 1 = (SELECT COUNT(*) FROM 员工表 e WHERE %5)%6")
                    .arg(QString::fromUtf8(t.table), one, QString::fromUtf8(t.department), QString::fromUtf8(t.person),
                         fits(t, QStringLiteral("e")), notAlreadyHisDay(t, one)),
                {platform::trimmedText(department), platform::trimmedText(name)});
    }
}

const NamingTable& attendanceTable()
{
    return kStampedTables[std::size(kStampedTables) - 1];
}

// The days kept by name alone that the employee fits and another employee
// fits too: whose they are is the user's word.
const QString kDoubtfulDayRows = QStringLiteral(
    "FROM 员工考勤表 WHERE 员工编号 IS NULL AND 部门 = ? AND 姓名 = ? "
    "AND (CAST(? AS VARCHAR(50)) = '' OR 工地名称 = ?) "
    "AND EXISTS (SELECT 1 FROM 员工表 o WHERE o.编号 <> ? AND %1)");

QVariantList doubtfulDayParams(const Employee& e)
{
    return {platform::trimmedText(e.department), platform::trimmedText(e.name), platform::trimmedText(e.site),
            platform::trimmedText(e.site), platform::trimmedText(e.number)};
}

} // namespace

std::optional<Refusal> EmployeeStore::check(const Employee& e)
{
    if (common::isBlank(e.number))
        return Refusal(kNoNumber, EF::kNumber);
    if (common::isBlank(e.name))
        return Refusal(kNoName, EF::kName);
    if (common::isBlank(e.department))
        return Refusal(kNoDepartment, EF::kDepartment);
    return valueProblem(e);
}

std::optional<Refusal> EmployeeStore::missingRight(common::StoreAction action) const
{
    return common::rightRefusal(db_, session_, common::rights::kEmployee, action);
}

platform::Rows EmployeeStore::list()
{
    const common::SqlFragment scope = common::EmployeesOfUser(session_);
    // One read: each row's version comes from the very values listed.
    const platform::Rows whole =
        db_.query(QStringLiteral("SELECT * FROM 员工表 WHERE") + scope.sql + QStringLiteral(" ORDER BY 编号"), scope.params);
    const QStringList columns = kEmployeeColumns.split(QStringLiteral(", "));
    std::vector<QVariantList> rows;
    for (int r = 0; r < whole.size(); ++r) {
        QVariantList row;
        for (const QString& column : columns)
            row << whole.value(r, column);
        rows.push_back(row << common::documentVersion(platform::Rows(whole.columns(), {whole.row(r)})));
    }
    return platform::Rows(QStringList(columns) << QStringLiteral("版本"), std::move(rows));
}

QString EmployeeStore::previewNumber()
{
    return common::nextNumber(db_, common::NewMasterNumber(kEmployeeTable, QStringLiteral("YG")), db_.serverToday());
}

QStringList EmployeeStore::departments()
{
    return common::DepartmentNames(db_);
}

bool EmployeeStore::namedByDocuments(const QString& number, const QString& name, const QString& department,
                                     const QString& site, bool unnumberedOnly)
{
    for (const NamingTable& t : kNamingTables) {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(QString::fromUtf8(t.table));
        QVariantList params;
        if (!unnumberedOnly) {
            sql += QStringLiteral("员工编号 = ? OR ");
            params << platform::trimmedText(number);
        }
        sql += QStringLiteral("(员工编号 IS NULL AND %1 = ?").arg(QString::fromUtf8(t.person));
        params << platform::trimmedText(name);
        if (*t.department) {
            sql += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(t.department));
            params << platform::trimmedText(department);
        }
        if (!common::isBlank(site)) {
            sql += QStringLiteral(" AND 工地名称 = ?");
            params << platform::trimmedText(site);
        }
        if (db_.scalar(sql + u')', params).toInt() > 0)
            return true;
    }
    return false;
}

// Another employee the debt of a document at this site could go to.
std::optional<common::Question> EmployeeStore::namesakeQuestion(const Employee& e)
{
    const QString site = platform::trimmedText(e.site);
    const common::SqlFragment staff = common::EmployeesOfSite(site);
    const platform::Rows rows =
        db_.query(QStringLiteral("SELECT 编号, 工地名称 FROM 员工表 WHERE 工种 = ? AND 姓名 = ? AND 编号 <> ? AND "
                                 "(CAST(? AS VARCHAR(50)) = '' OR")
                      + staff.sql + QStringLiteral(") ORDER BY 编号"),
                  QVariantList{platform::trimmedText(e.department), platform::trimmedText(e.name),
                               platform::trimmedText(e.number), site}
                      + staff.params);
    if (rows.isEmpty())
        return std::nullopt;
    const QString where = platform::trimmedText(textOf(rows.at(0, 1)));
    const QString other = textOf(rows.at(0, 0)) + QStringLiteral("，")
                          + (where.isEmpty() ? QStringLiteral("不属于任何工地") : where);
    return common::Question{kNamesakeQuestion,
                            kNamesake.arg(platform::trimmedText(e.department), platform::trimmedText(e.name), other),
                            true,
                            {}};
}

// What he owes as he is registered is kept twice: 欠款金额, which his
// documents move from then on, and 期初欠款, which stays what he came with.
void EmployeeStore::insert(const Employee& e, double debt)
{
    const QDate arrival = common::optionalDate(e.arrival).value_or(QDate());
    db_.exec(QStringLiteral("INSERT INTO 员工表(") + kEmployeeColumns
                 + QStringLiteral(", 期初欠款) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {platform::trimmedText(e.number), platform::trimmedText(e.name), textOrNull(e.idCard),
              platform::trimmedText(e.department), textOrNull(e.phone), textOrNull(e.address),
              common::dateValue(arrival), textOrNull(e.wageType),
              common::roundSignificant15(common::typedFigure(e.baseWage)), debt, textOrNull(e.remark),
              textOrNull(e.site), debt});
}

// Days typed by name alone before he was registered that a namesake of
// his fits too.
std::optional<common::Question> EmployeeStore::doubtfulDaysQuestion(const Employee& e)
{
    const platform::Rows found = db_.query(
        QStringLiteral("SELECT COUNT(*), MIN(日期), MAX(日期) ") + kDoubtfulDayRows.arg(fits(attendanceTable(), QStringLiteral("o"))),
        doubtfulDayParams(e));
    const int days = found.at(0, 0).toInt();
    if (days == 0)
        return std::nullopt;
    const QString format = QStringLiteral("yyyy-MM-dd");
    return common::Question{kDoubtfulDaysQuestion,
                            kDoubtfulDays.arg(platform::trimmedText(e.department), platform::trimmedText(e.name))
                                .arg(days)
                                .arg(common::readDate(found.at(0, 1)).toString(format),
                                     common::readDate(found.at(0, 2)).toString(format),
                                     platform::trimmedText(e.number)),
                            false,
                            {}};
}

SaveOutcome EmployeeStore::save(const Employee& e, const common::Answers& answers)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto refusal = check(e))
        return SaveOutcome::refused(*refusal);
    std::vector<common::Question> questions;
    const bool added = e.version.isEmpty();
    if (!common::tryDb([&] {
            if (!answers.yes.contains(kNamesakeQuestion))
                if (std::optional<common::Question> q = namesakeQuestion(e))
                    questions.push_back(*q);
            if (added && !answers.answered)
                if (std::optional<common::Question> q = doubtfulDaysQuestion(e))
                    questions.push_back(*q);
        }))
        return SaveOutcome::failed(common::kWriteFailed);
    if (!questions.empty())
        return SaveOutcome::needsAnswers(questions);
    const DoubtfulDays doubtful = answers.yes.contains(kDoubtfulDaysQuestion) ? DoubtfulDays::His : DoubtfulDays::Kept;
    return common::saveInTransaction(db_, [&] {
        common::ensureWriteScope(db_, session_, common::WriteScope{platform::trimmedText(e.site), EF::kSite, true});
        write(e, 0, doubtful);
        return SaveOutcome::done(platform::trimmedText(e.number));
    });
}

// Every writer of an employee (the register, its import) goes through
// here, inside its transaction. A new employee, or a change of who one is,
// first gives the rows that named the one employee of those names by name
// alone his number, so that they stay his and not also the newcomer's;
// then the days that only he fits become his: what was typed before he was
// registered is his. Every account it touches is marked.
void EmployeeStore::write(const Employee& e, double newDebt, DoubtfulDays doubtful)
{
    const QString number = platform::trimmedText(e.number);
    db_.lockDocument(kEmployeeTable, number);
    const bool taken = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工表 WHERE 编号 = ?"), {number}).toInt() > 0;
    if (e.version.isEmpty()) {
        if (taken)
            throw Refused(kNumberTaken.arg(number), EF::kNumber);
        if (auto p = openingDebtProblem(newDebt))
            throw Refused(*p);
        if (doubtful == DoubtfulDays::His)
            takeDoubtfulDays(e);
        stampUnnumberedRows(db_, e.department, e.name);
        insert(e, newDebt);
        stampUnnumberedRows(db_, e.department, e.name, Stamped::Days);
        markEmployeeAccounts(db_, number);
        return;
    }
    common::refuseStaleRecord(db_, kEmployeeTable, kEmployeeKey, {number}, e.version);
    const platform::Rows old =
        db_.query(QStringLiteral("SELECT 姓名, 工种, 工地名称 FROM 员工表 WHERE 编号 = ?"), {number});
    const QString oldName = platform::trimmedText(textOf(old.at(0, 0)));
    const QString oldDepartment = platform::trimmedText(textOf(old.at(0, 1)));
    const QString oldSite = platform::trimmedText(textOf(old.at(0, 2)));
    // An employee of another user's site stays his.
    common::ensureWriteScope(db_, session_, common::WriteScope{oldSite, EF::kSite, true});
    const bool renamed = oldName != platform::trimmedText(e.name)
                         || oldDepartment != platform::trimmedText(e.department)
                         || oldSite != platform::trimmedText(e.site);
    if (renamed && namedByDocuments(number, oldName, oldDepartment, oldSite, true))
        throw Refused(kRenameNamed, EF::kName);
    if (renamed)
        stampUnnumberedRows(db_, e.department, e.name);
    const QDate arrival = common::optionalDate(e.arrival).value_or(QDate());
    // 欠款金额 is not written: the documents' changes made meanwhile stay.
    db_.exec(QStringLiteral("UPDATE 员工表 SET 姓名 = ?, 身份证 = ?, 工种 = ?, 电话 = ?, 住址 = ?, 到岗日期 = ?, "
                            "工资类型 = ?, 基本工资 = ?, 备注 = ?, 工地名称 = ? WHERE 编号 = ?"),
             {platform::trimmedText(e.name), textOrNull(e.idCard), platform::trimmedText(e.department),
              textOrNull(e.phone), textOrNull(e.address), common::dateValue(arrival), textOrNull(e.wageType),
              common::roundSignificant15(common::typedFigure(e.baseWage)), textOrNull(e.remark), textOrNull(e.site),
              number});
    // Who he is decides which rows his settled periods count.
    if (renamed) {
        stampUnnumberedRows(db_, e.department, e.name, Stamped::Days);
        markEmployeeAccounts(db_, number);
    } else
        markUnchangedEmployees(db_);
}

// The user said the doubtful days are the newcomer's: they leave the
// namesakes whose accounts counted them by name.
void EmployeeStore::takeDoubtfulDays(const Employee& e)
{
    const QStringList others =
        db_.query(QStringLiteral("SELECT 编号 FROM 员工表 WHERE 工种 = ? AND 姓名 = ? ORDER BY 编号"),
                  {platform::trimmedText(e.department), platform::trimmedText(e.name)})
            .texts(0);
    db_.exec(QStringLiteral("UPDATE 员工考勤表 SET 员工编号 = ? WHERE 员工编号 IS NULL AND 部门 = ? AND 姓名 = ? "
                            "AND (CAST(? AS VARCHAR(50)) = '' OR 工地名称 = ?)"),
             {platform::trimmedText(e.number), platform::trimmedText(e.department), platform::trimmedText(e.name),
              platform::trimmedText(e.site), platform::trimmedText(e.site)});
    for (const QString& other : others)
        markEmployeeAccounts(db_, other);
}

WriteOutcome EmployeeStore::remove(const QString& numberText, const QString& version)
{
    if (auto refusal = missingRight(common::StoreAction::Delete))
        return WriteOutcome::refused(*refusal);
    const QString number = platform::trimmedText(numberText);
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        db_.lockDocument(kEmployeeTable, number);
        common::refuseStaleRecord(db_, kEmployeeTable, kEmployeeKey, {number}, version);
        const platform::Rows row =
            db_.query(QStringLiteral("SELECT 姓名, 工种, 工地名称, 欠款金额 FROM 员工表 WHERE 编号 = ?"), {number});
        common::ensureWriteScope(db_, session_,
                                 common::WriteScope{platform::trimmedText(textOf(row.at(0, 2))), EF::kSite, true});
        if (namedByDocuments(number, textOf(row.at(0, 0)), textOf(row.at(0, 1)), textOf(row.at(0, 2)), false))
            return WriteOutcome::refused(Refusal(kNamedByDocuments));
        const double debt = row.at(0, 3).toDouble();
        if (qRound64(debt * 100) != 0)
            return WriteOutcome::refused(Refusal(kStillOwes.arg(common::plainNumber(debt))));
        db_.exec(QStringLiteral("DELETE FROM 员工表 WHERE 编号 = ?"), {number});
        // No document names him and he owes nothing.
        markUnchangedEmployees(db_);
        return WriteOutcome::done();
    });
}

SaveOutcome EmployeeStore::importWorkbook(const QString& path, const common::Progress& progress)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    QString problem;
    // The twelve columns of an employee; 住址 is the longest text.
    constexpr common::ImportBound bound{12, 100};
    const std::optional<platform::xlsx::Sheet> sheet = common::readImportSheet(path, kSheetName, bound, &problem, progress);
    if (!sheet)
        return SaveOutcome::refused(Refusal(problem));
    struct Imported {
        Employee employee;
        double debt = 0;
        int sheetRow = 0;
    };
    std::vector<Imported> rows;
    QSet<QString> numbers;
    for (size_t s = 1; s < sheet->rows.size(); ++s) {
        common::stepEvery(progress, s, sheet->rows.size());
        const QVariantList& cells = sheet->rows[s];
        const auto cell = [&](int column) { return common::importCellText(cells.value(column)); };
        bool empty = true;
        for (int c = 0; c < bound.columns; ++c)
            empty = empty && common::isBlank(cell(c));
        if (empty)
            continue;
        Imported in;
        in.sheetRow = int(s) + 1;
        Employee& e = in.employee;
        e.number = cell(0);
        e.name = cell(1);
        e.idCard = cell(2);
        e.department = cell(3);
        e.phone = cell(4);
        e.address = cell(5);
        e.arrival = common::importCellDate(cells.value(6), sheet->date1904);
        e.wageType = cell(7);
        e.baseWage = cell(8);
        const QString debt = cell(9);
        e.remark = cell(10);
        e.site = cell(11);
        const auto refuseRow = [&](const Refusal& r) { return SaveOutcome::refused(Refusal(kImportBadRow.arg(in.sheetRow).arg(r.message), r.field, in.sheetRow)); };
        // A row needs what the register needs: number, name and 工种.
        if (auto p = check(e))
            return refuseRow(*p);
        if (!common::isBlank(debt) && !common::typedNumber(debt))
            return refuseRow(Refusal(QStringLiteral("欠款金额必须为数字！"), QStringLiteral("debt")));
        in.debt = common::roundCents(common::typedFigure(debt));
        if (auto p = openingDebtProblem(in.debt))
            return refuseRow(*p);
        if (numbers.contains(platform::trimmedText(e.number)))
            return refuseRow(Refusal(kImportDuplicate.arg(platform::trimmedText(e.number)), EF::kNumber));
        numbers.insert(platform::trimmedText(e.number));
        if (auto p = common::writeScopeProblem(db_, session_,
                                               common::WriteScope{platform::trimmedText(e.site), EF::kSite, true}))
            return refuseRow(*p);
        rows.push_back(in);
    }
    if (rows.empty())
        return SaveOutcome::refused(Refusal(kImportNothing));
    return common::saveInTransaction(db_, [&]() -> SaveOutcome {
        for (size_t i = 0; i < rows.size(); ++i) {
            const Imported& in = rows[i];
            // 取消 while the rows go in rolls them all back.
            common::stepEvery(progress, i, rows.size());
            try {
                // A row of the sheet asks nothing: doubtful days stay whose they were.
                write(in.employee, in.debt, DoubtfulDays::Kept);
            } catch (const Refused& refused) {
                const Refusal& r = refused.refusal();
                return SaveOutcome::refused(Refusal(kImportBadRow.arg(in.sheetRow).arg(r.message), r.field, in.sheetRow));
            }
        }
        return SaveOutcome::done(QString::number(rows.size()));
    });
}

} // namespace employees
