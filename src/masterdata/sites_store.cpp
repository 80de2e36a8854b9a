/*
 * Loads and saves the project and site pages as forms of typed text, builds the project tree, and
 * runs the password-guarded deletions. A save first checks the form without the database, then
 * opens one transaction in which it checks the user's right, looks for clashes, and inserts or
 * updates. The column lists, value lists and form enums are tied together only by position, so a
 * change to one must be carried through the others. The session is shared state: it narrows the
 * tree to the user's sites and is itself changed when a new site joins his list.
 */
#include "masterdata/sites_store.h"

#include "admin/operation_password.h"
#include "common/store_rights.h"
#include "common/text_checks.h"

#include "common/number_format.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"
#include "platform/paths.h"

#include <QSqlQuery>
#include <map>

namespace masterdata {

using common::Refusal;
using common::SaveOutcome;
using common::WriteOutcome;

namespace {

// The one width limit for the text boxes of both pages. It is passed to the checks and also shown
// in their messages.
constexpr int kTextWidth = 50;
// Must stay the character that addSiteToUser appends after a name, since saveSite refuses new
// names that contain it.
constexpr QChar kSiteListSeparator = u',';

// Turns a database value into trimmed text, with NULL giving an empty string. projectTree relies
// on the trimming to match a site's project number to its project, whatever blanks surround either
// one.
QString text(const QVariant& value)
{
    return value.isNull() ? QString() : platform::trimmedText(value.toString());
}

// Columns of the project page's boxes, in box order.
const QStringList& projectColumns()
{
    // The order must follow ProjectForm::Field: loadProject reads column f into field f, and
    // projectValues binds in the same order. The number must stay first, because the update in
    // saveProject drops the first column and the first value together.
    static const QStringList columns = {
        QStringLiteral("工程项目编号"), QStringLiteral("工程项目名称"), QStringLiteral("建设单位"),
        QStringLiteral("建设单位代表"), QStringLiteral("建设单位联系电话"), QStringLiteral("监理单位"),
        QStringLiteral("监理单位代表"), QStringLiteral("监理单位联系电话"), QStringLiteral("承建单位"),
        QStringLiteral("材料费预算"), QStringLiteral("人工费预算"), QStringLiteral("机械费预算"),
        QStringLiteral("其它费预算")};
    return columns;
}

// Captions of the project page's text boxes, for the width messages.
const QStringList& projectCaptions()
{
    // Indexed by ProjectForm::Field from Number to Builder, so there are nine entries. The budgets
    // that follow in the enum have their captions in budgetProblem.
    static const QStringList captions = {
        QStringLiteral("工程项目编号"), QStringLiteral("工程项目名称"), QStringLiteral("建设单位"),
        QStringLiteral("建设方代表"), QStringLiteral("建设方联系电话"), QStringLiteral("监理单位"),
        QStringLiteral("监理方代表"), QStringLiteral("监理方联系电话"), QStringLiteral("承建单位")};
    return captions;
}

// Gives thirteen values in the order of projectColumns: nine trimmed texts, then four budgets
// converted to figures. It expects a form that checkProject has passed.
QVariantList projectValues(const ProjectForm& form)
{
    QVariantList values;
    for (int f = ProjectForm::Number; f <= ProjectForm::Builder; ++f)
        values << platform::trimmedText(form.fields[f]);
    for (int f = ProjectForm::MaterialBudget; f <= ProjectForm::OtherBudget; ++f)
        values << common::typedFigure(form.fields[f]);
    return values;
}

// Both updates compare the result with 0 to find out whether the row was still there.
int rowsAffected(QSqlQuery query)
{
    return query.numRowsAffected();
}

// Indexed by ProjectForm::Field, so the order must follow the enum. A name left out would still
// compile and leave a null pointer at the end.
const char* const kProjectFieldNames[ProjectForm::FieldCount] = {
    "number",     "name",           "client",        "clientRepresentative", "clientPhone",
    "supervisor", "supervisorRepresentative", "supervisorPhone", "builder", "materialBudget",
    "labourBudget", "machineryBudget", "otherBudget"};

// Follows SiteForm::Field in the same way. The four budget names are the same as on the project
// page, so a name has to be looked up through the form it came from.
const char* const kSiteFieldNames[SiteForm::FieldCount] = {
    "number",  "name",   "floors",      "structure",      "quantity",    "unit",           "address",
    "start",   "end",    "budget",      "receiptFlow",    "planReviewFlow", "projectName", "materialBudget",
    "labourBudget", "machineryBudget", "otherBudget"};

// The array's length is deduced from the argument, so one search serves both name tables. The
// match is exact, including case.
template <size_t N>
int indexOfName(const char* const (&names)[N], const QString& name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return int(i);
    return -1;
}

// A typed figure of these pages keeps its sign, as it always did.
constexpr common::NumberRule kSigned{.negativeAllowed = true};

// The four cost budgets both pages carry, in their order: typed numbers.
template <class Field>
std::optional<Refusal> budgetProblem(const QString* budgets, QString (*fieldName)(Field), Field first)
{
    // Both enums keep the four budgets next to each other in this order, which is what lets a
    // pointer and a first field reach them all. With i = 2, a project gives field 9 + 2 = 11 and a
    // site 13 + 2 = 15, MachineryBudget in both. The first problem found ends the check, so one
    // box is reported at a time.
    const char* captions[] = {"材料费预算", "人工费预算", "机械费预算", "其它费预算"};
    for (int i = 0; i < 4; ++i)
        if (auto problem = common::typedInputProblem(
                {common::typedNumberField(budgets[i], captions[i], fieldName(Field(first + i)), kSigned)}))
            return problem;
    return std::nullopt;
}

// Pairs the message with the field's name, which a caller can turn back into a field with
// ProjectForm::fieldOf.
Refusal projectRefusal(const QString& message, ProjectForm::Field field)
{
    return Refusal(message, ProjectForm::fieldName(field));
}

Refusal siteRefusal(const QString& message, SiteForm::Field field)
{
    return Refusal(message, SiteForm::fieldName(field));
}

} // namespace

// The field indexes the table directly, so FieldCount must not be passed.
QString ProjectForm::fieldName(Field field)
{
    return QString::fromLatin1(kProjectFieldNames[field]);
}

int ProjectForm::fieldOf(const QString& name)
{
    return indexOfName(kProjectFieldNames, name);
}

QString SiteForm::fieldName(Field field)
{
    return QString::fromLatin1(kSiteFieldNames[field]);
}

int SiteForm::fieldOf(const QString& name)
{
    return indexOfName(kSiteFieldNames, name);
}

// The database and the session are kept by reference and must outlive the store. An empty folder
// falls back to "Contract" under the application's data path; the folder is used only by the two
// deletions, which hand it to the cascade.
SitesStore::SitesStore(platform::Db& db, common::Session& session, QString contractFolder)
    : db_(db)
    , session_(session)
    , contractFolder_(contractFolder.isEmpty() ? platform::AppPaths::dataFile(QStringLiteral("Contract"))
                                               : std::move(contractFolder))
{
}

// Reads projects and sites with one query each and joins them in memory, so the number of queries
// does not grow with the number of projects.
std::vector<ProjectNode> SitesStore::projectTree()
{
    db_.ensureConnection();
    const platform::Rows projects = db_.query(QStringLiteral(
        "SELECT 工程项目编号, 工程项目名称 FROM 工程项目表 WHERE 完结标志 = 1 ORDER BY 工程项目编号"));
    const common::SqlFragment scope = session_.siteScope();
    // The scope fragment is joined directly after AND, so it must hold a condition and bring its
    // own leading blank or bracket. Its parameters are the only ones bound here.
    const platform::Rows sites = db_.query(
        QStringLiteral("SELECT 工地编号, 工地名称, 工程项目编号 FROM 工地名称 WHERE 完结标志 = 1 AND") + scope.sql
            + QStringLiteral(" ORDER BY 工地编号"),
        scope.params);

    std::vector<ProjectNode> tree;
    // Holds positions in the tree rather than pointers, because the vector may move its nodes as
    // it grows.
    std::map<QString, size_t> byNumber;
    for (int i = 0; i < projects.size(); ++i) {
        ProjectNode node{text(projects.at(i, 0)), text(projects.at(i, 1)), {}};
        byNumber.emplace(node.number, tree.size());
        tree.push_back(std::move(node));
    }
    for (int i = 0; i < sites.size(); ++i) {
        const auto parent = byNumber.find(text(sites.at(i, 2)));
        // A site whose project is finished, missing or not set has no parent in the map and is
        // left out of the tree. The others are appended in query order, which keeps the sites of a
        // project sorted by number.
        if (parent != byNumber.end())
            tree[parent->second].sites.push_back({sites.at(i, 0).toInt(), text(sites.at(i, 1))});
    }
    return tree;
}

// The number is matched as given, without trimming; ProjectNode::number is already trimmed. An
// unknown number gives nullopt.
std::optional<ProjectForm> SitesStore::loadProject(const QString& number)
{
    db_.ensureConnection();
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT %1 FROM 工程项目表 WHERE 工程项目编号 = ?").arg(projectColumns().join(u',')), {number});
    if (rows.isEmpty())
        return std::nullopt;
    ProjectForm form;
    for (int f = ProjectForm::Number; f <= ProjectForm::Builder; ++f)
        form.fields[f] = text(rows.at(0, f));
    for (int f = ProjectForm::MaterialBudget; f <= ProjectForm::OtherBudget; ++f)
        form.fields[f] = numberText(rows.at(0, f));
    return form;
}

// The selected columns follow SiteForm::Field, except that position 12 holds the project's number
// where the form has its name.
std::optional<SiteForm> SitesStore::loadSite(int number)
{
    db_.ensureConnection();
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 工地编号, 工地名称, 楼层, 结构, 建筑面积, 单位, 项目地址, 开始日期, 竣工日期, "
                       "预算金额, 材料入库流程, 计划审核流程, 工程项目编号, 材料费预算, 人工费预算, 机械费预算, "
                       "其它费预算 FROM 工地名称 WHERE 工地编号 = ?"),
        {number});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList& r = rows.row(0);
    SiteForm form;
    form[SiteForm::Number] = r.at(0).toString();
    form[SiteForm::Name] = text(r.at(1));
    form[SiteForm::Floors] = numberText(r.at(2));
    form[SiteForm::Structure] = text(r.at(3));
    form[SiteForm::Quantity] = numberText(r.at(4));
    form[SiteForm::Unit] = text(r.at(5));
    form[SiteForm::Address] = text(r.at(6));
    form[SiteForm::Start] = dateText(r.at(7));
    form[SiteForm::End] = dateText(r.at(8));
    form[SiteForm::Budget] = numberText(r.at(9));
    form[SiteForm::ReceiptFlow] = text(r.at(10));
    form[SiteForm::PlanReviewFlow] = text(r.at(11));
    // The page shows and picks the project by name, while the row stores its number. A NULL
    // number, or one that no project has, leaves the box empty; saveSite makes the opposite
    // lookup.
    if (!r.at(12).isNull())
        form[SiteForm::ProjectName] = text(db_.scalar(
            QStringLiteral("SELECT 工程项目名称 FROM 工程项目表 WHERE 工程项目编号 = ?"), {r.at(12).toString()}));
    // The budgets are columns 13 to 16, matching MaterialBudget to OtherBudget.
    for (int i = 0; i < 4; ++i)
        form.fields[SiteForm::MaterialBudget + i] = numberText(r.at(13 + i));
    return form;
}

// Projects without a name are left out, as the site page could not refer to them.
QStringList SitesStore::projectNames()
{
    db_.ensureConnection();
    const platform::Rows rows = db_.query(QStringLiteral(
        "SELECT 工程项目名称 FROM 工程项目表 WHERE 工程项目名称 IS NOT NULL ORDER BY 工程项目编号"));
    QStringList names;
    for (int i = 0; i < rows.size(); ++i)
        names << rows.at(i, 0).toString();
    return names;
}

// In an empty table MAX gives NULL, which reads as 0, so the first number is 1. With 3 and 12 in
// use the answer is 13: gaps are not filled.
int SitesStore::nextSiteNumber()
{
    db_.ensureConnection();
    return db_.scalar(QStringLiteral("SELECT MAX(工地编号) FROM 工地名称")).toInt() + 1;
}

// Returns the first problem found, or nullopt for a form that may be saved. It does not touch the
// database; duplicates are looked for in saveProject, inside the transaction.
std::optional<Refusal> SitesStore::checkProject(const ProjectForm& form)
{
    const QString number = platform::trimmedText(form[ProjectForm::Number]);
    if (number.isEmpty())
        return projectRefusal(QStringLiteral("工程项目编号不能为空！"), ProjectForm::Number);
    // Runs after the empty check, so that an empty number gets its own message.
    if (isNumericText(number))
        return projectRefusal(kProjectNumberAllDigits, ProjectForm::Number);
    if (common::isBlank(form[ProjectForm::Name]))
        return projectRefusal(QStringLiteral("工程项目名称不能为空！"), ProjectForm::Name);
    // All nine widths are checked before the next loop looks at the texts in other ways. An
    // overlong Builder is therefore reported before a text problem in Number.
    for (int f = ProjectForm::Number; f <= ProjectForm::Builder; ++f)
        if (tooLong(form.fields[f], kTextWidth))
            return projectRefusal(tooLongMessage(projectCaptions().at(f), kTextWidth), ProjectForm::Field(f));
    for (int f = ProjectForm::Number; f <= ProjectForm::Builder; ++f)
        if (auto problem = common::textProblem(form.fields[f], projectCaptions().at(f), kTextWidth,
                                               ProjectForm::fieldName(ProjectForm::Field(f))))
            return problem;
    return budgetProblem(form.fields + ProjectForm::MaterialBudget, &ProjectForm::fieldName,
                         ProjectForm::MaterialBudget);
}

// Refuses before opening a transaction when there is nothing to save or the form fails its check.
// What depends on stored rows is decided inside the transaction, together with the write.
SaveOutcome SitesStore::saveProject(EditMode mode, const ProjectForm& form)
{
    if (mode == EditMode::None)
        return SaveOutcome::refused(kNothingToSave);
    if (const auto refusal = checkProject(form))
        return SaveOutcome::refused(*refusal);
    const QString number = platform::trimmedText(form[ProjectForm::Number]);
    const QString name = platform::trimmedText(form[ProjectForm::Name]);
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSites, common::StoreAction::Register);
        // Rows with the same number are excluded, so a saved project can keep its own name. For a
        // new project that repeats both the number and the name of XM01, this query finds nothing
        // and the number check below refuses it.
        const bool nameTaken = !db_.query(QStringLiteral("SELECT 工程项目编号 FROM 工程项目表 WHERE 工程项目名称 = ? "
                                                         "AND 工程项目编号 <> ?"),
                                          {name, number})
                                    .isEmpty();
        if (nameTaken)
            return SaveOutcome::refused(projectRefusal(QStringLiteral("该工程项目名称已经存在！"), ProjectForm::Name));
        QVariantList values = projectValues(form);
        if (mode == EditMode::New) {
            if (db_.scalar(QStringLiteral("SELECT 工程项目编号 FROM 工程项目表 WHERE 工程项目编号 = ?"), {number})
                    .isValid())
                return SaveOutcome::refused(
                    projectRefusal(QStringLiteral("该工程项目编号已经存在！"), ProjectForm::Number));
            // Thirteen placeholders take the values of projectColumns. The literal 1 for 完结标志
            // marks the project as active, which projectTree requires.
            db_.exec(QStringLiteral("INSERT INTO 工程项目表(%1, 完结标志) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?, 1)")
                         .arg(projectColumns().join(u',')),
                     values);
            return SaveOutcome::done(number);
        }
        // The number names the row and is never rewritten.
        values.removeFirst();
        // The number moves from the front to the end, where the WHERE clause binds it: thirteen
        // values become twelve for the SET list plus this one.
        values << number;
        QStringList sets;
        for (const QString& column : projectColumns().mid(1))
            sets << column + QStringLiteral(" = ?");
        const int changed = rowsAffected(db_.exec(
            QStringLiteral("UPDATE 工程项目表 SET %1 WHERE 工程项目编号 = ?").arg(sets.join(u',')), values));
        // No changed row is answered as a project that is gone, instead of reporting a save.
        if (changed == 0)
            return SaveOutcome::refused(QStringLiteral("该工程项目已不存在，请刷新后再试！"));
        return SaveOutcome::done(number);
    });
}

// Checks in a fixed order and stops at the first problem: required boxes and dates, then text
// widths, other text problems and finally numbers. Whether the chosen project exists is left to
// saveSite, which needs the database for it.
std::optional<Refusal> SitesStore::checkSite(const SiteForm& form)
{
    if (common::isBlank(form[SiteForm::Name]))
        return siteRefusal(QStringLiteral("工地名称不能为空！"), SiteForm::Name);
    if (common::isBlank(form[SiteForm::Start]))
        return siteRefusal(QStringLiteral("开始日期不能为空！"), SiteForm::Start);
    if (common::isBlank(form[SiteForm::End]))
        return siteRefusal(QStringLiteral("计划竣工日期不能为空！"), SiteForm::End);
    // Blank dates were refused above, so this message is about the format only. siteValues parses
    // the same texts again and counts on them being valid.
    if (!parseDateText(form[SiteForm::Start]).isValid())
        return siteRefusal(kDateMessage, SiteForm::Start);
    if (!parseDateText(form[SiteForm::End]).isValid())
        return siteRefusal(kDateMessage, SiteForm::End);
    if (common::isBlank(form[SiteForm::ReceiptFlow]))
        return siteRefusal(QStringLiteral("请选择材料入库流程！"), SiteForm::ReceiptFlow);
    if (common::isBlank(form[SiteForm::ProjectName]))
        return Refusal(QStringLiteral("请选择该工地所属的上层项目名称！"));
    const std::pair<SiteForm::Field, QString> texts[] = {
        {SiteForm::Name, QStringLiteral("工地名称")},   {SiteForm::Structure, QStringLiteral("结构")},
        {SiteForm::Unit, QStringLiteral("单位")},       {SiteForm::Address, QStringLiteral("项目地址")},
        {SiteForm::ReceiptFlow, QStringLiteral("材料入库流程")}};
    for (const auto& [field, caption] : texts)
        if (tooLong(form[field], kTextWidth))
            return siteRefusal(tooLongMessage(caption, kTextWidth), field);
    for (const auto& [field, caption] : texts)
        if (auto problem = common::textProblem(form[field], caption, kTextWidth, SiteForm::fieldName(field)))
            return problem;
    using common::typedNumberField;
    const auto name = [](SiteForm::Field f) { return SiteForm::fieldName(f); };
    // Floors get an upper limit of a million because siteValues converts them to int, while the
    // other two figures only allow a sign.
    if (auto problem = common::typedInputProblem({typedNumberField(form[SiteForm::Floors], "楼层", name(SiteForm::Floors),
                                                                   {.negativeAllowed = true, .largest = 1e6}),
                                                  typedNumberField(form[SiteForm::Quantity], "建筑面积", name(SiteForm::Quantity),
                                                                   kSigned),
                                                  typedNumberField(form[SiteForm::Budget], "预算金额", name(SiteForm::Budget),
                                                                   kSigned)}))
        return problem;
    return budgetProblem(form.fields + SiteForm::MaterialBudget, &SiteForm::fieldName, SiteForm::MaterialBudget);
}

// Fifteen values that must match the column string in saveSite, whose order differs from
// SiteForm::Field: the address comes before the dates, the project number is ninth and the unit
// last. Number and name are absent because only the insert writes them. Floors that give no number
// are stored as 0.
QVariantList SitesStore::siteValues(const SiteForm& form, const QString& projectNumber)
{
    // In the order of the columns that both the insert and the update name.
    return {int(common::typedNumber(form[SiteForm::Floors]).value_or(0)),
            platform::trimmedText(form[SiteForm::Structure]),
            common::typedFigure(form[SiteForm::Quantity]),
            platform::trimmedText(form[SiteForm::Address]),
            parseDateText(form[SiteForm::Start]),
            parseDateText(form[SiteForm::End]),
            common::typedFigure(form[SiteForm::Budget]),
            platform::trimmedText(form[SiteForm::ReceiptFlow]),
            projectNumber,
            platform::trimmedText(form[SiteForm::PlanReviewFlow]),
            common::typedFigure(form[SiteForm::MaterialBudget]),
            common::typedFigure(form[SiteForm::LabourBudget]),
            common::typedFigure(form[SiteForm::MachineryBudget]),
            common::typedFigure(form[SiteForm::OtherBudget]),
            platform::trimmedText(form[SiteForm::Unit])};
}

SaveOutcome SitesStore::saveSite(EditMode mode, const SiteForm& form)
{
    // One list serves both statements, in the order of siteValues. The update splits it at a comma
    // followed by one blank, so that exact separator must be kept between columns, also across the
    // joined string pieces.
    static const QString columns = QStringLiteral(
        "楼层, 结构, 建筑面积, 项目地址, 开始日期, 竣工日期, 预算金额, 材料入库流程, 工程项目编号, 计划审核流程, "
        "材料费预算, 人工费预算, 机械费预算, 其它费预算, 单位");
    if (mode == EditMode::None)
        return SaveOutcome::refused(kNothingToSave);
    if (const auto refusal = checkSite(form))
        return SaveOutcome::refused(*refusal);
    const QString name = platform::trimmedText(form[SiteForm::Name]);
    // Users' site lists are stored comma-separated: such a name would split
    // into other sites there. A saved site keeps its name, so only a new one
    // is checked.
    if (mode == EditMode::New && name.contains(kSiteListSeparator))
        return SaveOutcome::refused(siteRefusal(kCommaInName, SiteForm::Name));
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSites, common::StoreAction::Register);
        // The form carries the project's name, and the row needs its number. If several projects
        // share the name, the lowest number in sort order is taken.
        const QVariant project =
            db_.scalar(QStringLiteral("SELECT 工程项目编号 FROM 工程项目表 WHERE 工程项目名称 = ? "
                                      "ORDER BY 工程项目编号 LIMIT 1"),
                       {platform::trimmedText(form[SiteForm::ProjectName])});
        if (!project.isValid())
            return SaveOutcome::refused(siteRefusal(
                QStringLiteral("所属工程项目不存在，请从下拉框中选择所属工程项目！"), SiteForm::ProjectName));
        QVariantList values = siteValues(form, project.toString());

        if (mode == EditMode::New) {
            if (db_.scalar(QStringLiteral("SELECT 工地编号 FROM 工地名称 WHERE 工地名称 = ?"), {name}).isValid())
                return SaveOutcome::refused(
                    siteRefusal(QStringLiteral("该工地名称已经存在，请检查！"), SiteForm::Name));
            // Computed here rather than taken from the form, because other sites may have been
            // added since the page showed its number.
            const int number = db_.scalar(QStringLiteral("SELECT MAX(工地编号) FROM 工地名称")).toInt() + 1;
            values.prepend(name);
            // Prepended after the name so that it ends up in front: number, name, then the fifteen
            // values of siteValues, seventeen in all for the seventeen placeholders.
            values.prepend(number);
            db_.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, %1) "
                                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                         .arg(columns),
                     values);
            return SaveOutcome::done(QString::number(number));
        }
        // The name is locked for a saved site: every other table names the site
        // by it, so it is never rewritten here.
        const int number = platform::trimmedText(form[SiteForm::Number]).toInt();
        QStringList sets;
        for (const QString& column : columns.split(QStringLiteral(", ")))
            sets << column + QStringLiteral(" = ?");
        // Binds the WHERE clause, so it must come after the fifteen values of the SET list.
        values << number;
        const int changed = rowsAffected(
            db_.exec(QStringLiteral("UPDATE 工地名称 SET %1 WHERE 工地编号 = ?").arg(sets.join(u',')), values));
        if (changed == 0)
            return SaveOutcome::refused(QStringLiteral("该工地已不存在，请刷新后再试！"));
        return SaveOutcome::done(QString::number(number));
    });
}

// Updates the stored list in a transaction first and the running session afterwards. Adding a name
// the list already holds writes nothing to the user's row, but the session is still brought up to
// date.
WriteOutcome SitesStore::addSiteToUser(const QString& siteName)
{
    const QString name = platform::trimmedText(siteName);
    const WriteOutcome written = common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSites, common::StoreAction::Register);
        const QString list =
            text(db_.scalar(QStringLiteral("SELECT GdList FROM 用户表 WHERE PersonID = ?"), {session_.personId}));
        if (!common::splitStoredList(list).contains(name)) {
            // Every name is followed by a comma, the last one too: "A," becomes "A,B,". Appending
            // this way relies on the stored list being empty or ending in a comma.
            db_.exec(QStringLiteral("UPDATE 用户表 SET GdList = ? WHERE PersonID = ?"),
                     {list + name + u',', session_.personId});
        }
        return QStringList();
    });
    // A failed write leaves the session as it was, so the running scope does not get ahead of the
    // stored list.
    if (!written.ok)
        return written;
    // A user who ticked no site sees the fallback site; it stays in his
    // scope beside the new one.
    if (session_.sites.isEmpty())
        session_.sites << common::Session::kFallbackSite;
    session_.addSite(name);
    return written;
}

// The site is looked up before the password is checked, so an unknown number gives nullopt
// whatever was typed. A wrong password gives a result with deleted false and the message;
// otherwise the result is that of the cascade.
std::optional<admin::SiteDeletion> SitesStore::deleteSite(int number, const QString& password)
{
    db_.ensureConnection();
    const QVariant name = db_.scalar(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE 工地编号 = ?"), {number});
    if (!name.isValid())
        return std::nullopt;
    if (!admin::operationPasswordMatches(db_, admin::guarded::kDeleteSite, password))
        return admin::SiteDeletion{text(name), false, admin::kWrongOperationPassword, {}};
    return admin::DeleteSiteData(db_, session_, text(name), number, contractFolder_);
}

// An empty or unknown number gives nullopt. After that an outcome is returned, and projectDeleted
// tells whether the project row went. The password asked for is the project's own, not the one for
// deleting a single site.
std::optional<ProjectDeletion> SitesStore::deleteProject(const QString& number, const QString& password)
{
    const QString key = platform::trimmedText(number);
    db_.ensureConnection();
    if (key.isEmpty()
        || !db_.scalar(QStringLiteral("SELECT 工程项目编号 FROM 工程项目表 WHERE 工程项目编号 = ?"), {key}).isValid())
        return std::nullopt;
    ProjectDeletion outcome;
    if (!admin::operationPasswordMatches(db_, admin::guarded::kDeleteProject, password)) {
        outcome.refusal = admin::kWrongOperationPassword;
        return outcome;
    }
    const auto sites = admin::DeleteProjectSites(db_, session_, key, contractFolder_);
    // When the cascade returns no list, the caller gets an outcome with no sites, an empty refusal
    // and projectDeleted false.
    if (!sites)
        return outcome;
    outcome.sites = *sites;
    // One site that was not deleted keeps the project row, so the remaining sites still have their
    // parent. The outcome lists them all, showing which went and which stayed. A project without
    // sites passes straight through.
    for (const admin::SiteDeletion& site : outcome.sites)
        if (!site.deleted)
            return outcome;
    // The row goes in a transaction of its own, after the cascade has finished with the sites. If
    // this last write fails, projectDeleted stays false while the sites are still reported as
    // deleted.
    outcome.projectDeleted = common::writeInTransaction(db_, [&] {
                                 common::ensureRight(db_, session_, common::rights::kSites, common::StoreAction::Delete);
                                 db_.exec(QStringLiteral("DELETE FROM 工程项目表 WHERE 工程项目编号 = ?"), {key});
                                 return QStringList();
                             }).ok;
    return outcome;
}

} // namespace masterdata
