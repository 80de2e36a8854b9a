/*
 * Defines what each pick list mode reads, shows and hands back. Small builders describe one list
 * each, wrappers add the returned columns, the controls to write and the register for adding, and
 * one table places the results by mode number. The dialog and the store both take their spec from
 * the lookup at the end. Within a spec the columns, the titles in the format and the widths must
 * agree in number and order, because cells are addressed by column position.
 */
#include "dialogs/pick_list_table.h"

#include "common/names.h"

#include <array>

namespace dialogs {

namespace {

// The lists, each shared by one or more modes.

PickListSpec bankAccounts()
{
    // Mode 0 returns columns 2 and 1 of this list, so reordering the columns would swap or replace
    // the values handed back.
    PickListSpec s;
    s.table = QStringLiteral("银行帐户");
    s.columns = QStringList{"编号", "帐户", "开户行"};
    s.orderBy = QStringLiteral("编号");
    s.keywordColumns = QStringList{"开户行"};
    s.format = QStringLiteral("^编号|<银行帐号|<银行名称");
    s.widths = {1000, 3500, 3200};
    return s;
}

// Suppliers of one kind: 类别 holds five 0/1 flags (bulk, sundry, machinery,
// rented, haulage); `kind` is the LIKE pattern of the flag wanted.
PickListSpec suppliers(const QString& kind = {})
{
    // In LIKE each _ stands for exactly one character: 1____ accepts 10000 and 11010 but not
    // 01000. An empty kind adds no condition and lists suppliers of every kind, as mode 3 does.
    // The pattern becomes part of the SQL text and is not bound, so pass fixed patterns, not user
    // input.
    PickListSpec s;
    s.table = QStringLiteral("原材料供应商");
    s.columns = QStringList{"编号", "供应商名称"};
    if (!kind.isEmpty())
        s.condition = QStringLiteral("类别 LIKE '%1'").arg(kind);
    s.orderBy = QStringLiteral("编号");
    s.keywordColumns = QStringList{"供应商名称"};
    s.format = QStringLiteral("^编号|<供应商名称");
    s.widths = {1000, 6650};
    return s;
}

PickListSpec sites()
{
    // Table and name column are both called 工地名称, so the scope by site name applies directly to
    // this table.
    PickListSpec s;
    s.table = QStringLiteral("工地名称");
    s.columns = QStringList{"工地编号", "工地名称"};
    s.scoping = Scoping::BySiteName;
    s.orderBy = QStringLiteral("工地编号");
    s.keywordColumns = QStringList{"工地名称"};
    s.format = QStringLiteral("^编号|<工地项目名称");
    s.widths = {1000, 6650};
    return s;
}

PickListSpec projects()
{
    // The keyword is compared with the number as well as the name, so typing part of a project
    // number finds it too.
    PickListSpec s;
    s.table = QStringLiteral("工程项目表");
    s.columns = QStringList{"工程项目编号", "工程项目名称"};
    s.orderBy = QStringLiteral("工程项目编号");
    s.keywordColumns = QStringList{"工程项目编号", "工程项目名称"};
    s.format = QStringLiteral("^编号|<工程项目名称");
    s.widths = {1000, 6650};
    return s;
}

PickListSpec contractParties()
{
    PickListSpec s;
    s.table = QStringLiteral("分包商");
    s.columns = QStringList{"编号", "分包商名称"};
    s.orderBy = QStringLiteral("编号");
    s.keywordColumns = QStringList{"分包商名称"};
    s.format = QStringLiteral("^编号|<分包商名称");
    s.widths = {1000, 6650};
    return s;
}

// Requisition units of the user's sites, shown under the contract parties'
// titles.
PickListSpec requisitionUnits()
{
    // Scoped by number, which makes the store match 工地编号 through a sub-select on the sites. The
    // order names a collation, pinyin, that the database connection must know or the statement
    // fails.
    PickListSpec s;
    s.table = QStringLiteral("承包商");
    s.columns = QStringList{"承包商编号", "承包商名称"};
    s.scoping = Scoping::BySiteNumber;
    s.orderBy = QStringLiteral("承包商编号, 承包商名称 COLLATE pinyin");
    s.keywordColumns = QStringList{"承包商名称"};
    s.format = QStringLiteral("^编号|<分包商名称");
    s.widths = {1000, 6650};
    return s;
}

PickListSpec approvedBudgets()
{
    // The approvedBudgets flag limits the list to approved numbers at the requested site, and the
    // scope applies on top of it. A site outside the user's own therefore gives an empty list.
    PickListSpec s;
    s.table = QStringLiteral("材料预算表");
    s.columns = QStringList{"编号", "预算名称"};
    s.scoping = Scoping::BySiteName;
    s.distinct = true;
    s.approvedBudgets = true;
    s.orderBy = QStringLiteral("编号, 预算名称");
    s.keywordColumns = QStringList{"预算名称"};
    s.format = QStringLiteral("^预算编号|<预算名称");
    s.widths = {3000, 4650};
    return s;
}

PickListSpec supplierParticulars()
{
    // Columns 1 to 6 are handed back in this order and written to six controls by index, so a
    // column inserted or moved here shifts the texts into the wrong boxes.
    PickListSpec s;
    s.table = QStringLiteral("原材料供应商");
    s.columns = QStringList{"编号", "供应商名称", "地址", "邮政编号", "电话", "姓名", "法人职务"};
    s.distinct = true;
    s.orderBy = QStringLiteral("编号");
    s.keywordColumns = QStringList{"供应商名称"};
    s.format = QStringLiteral("^编号|<供应商名称|^地址|^邮编|^电话|^法人|^法人职务");
    s.widths = {800, 1800, 1800, 1000, 1500, 1200, 1000};
    return s;
}

PickListSpec partyParticulars()
{
    // Keeps the column order of the supplier particulars, so the same six positions serve modes
    // 20, 21 and 22; the representative is read from 法人代表 here, not 姓名.
    PickListSpec s;
    s.table = QStringLiteral("分包商");
    s.columns = QStringList{"编号", "分包商名称", "地址", "邮政编号", "电话", "法人代表", "法人职务"};
    s.distinct = true;
    s.orderBy = QStringLiteral("编号");
    s.keywordColumns = QStringList{"分包商名称"};
    s.format = QStringLiteral("^编号|<合同主体名称|^地址|^邮编|^电话|^法人|^法人职务");
    s.widths = {800, 1800, 1800, 1000, 1500, 1200, 1000};
    return s;
}

// Settlements carry their contract's site: the list keeps to the user's
// sites like every other list that has one.
PickListSpec settledContracts()
{
    // DISTINCT folds several settlements with the same contract, site and name into one row, since
    // the contract number is what gets picked.
    PickListSpec s;
    s.table = QStringLiteral("合同结算表");
    s.columns = QStringList{"合同编号", "工地名称", "姓名"};
    s.scoping = Scoping::BySiteName;
    s.distinct = true;
    s.orderBy = QStringLiteral("合同编号");
    s.keywordColumns = QStringList{"合同编号", "姓名", "工地名称"};
    s.format = QStringLiteral("^合同编号|<工地名称|^乙方名称");
    s.widths = {2500, 3500, 3200};
    return s;
}

PickListSpec purchasePlans()
{
    // Three keyword columns mean three LIKE terms joined by OR: a plan is listed when its number,
    // name or site contains the text.
    PickListSpec s;
    s.table = QStringLiteral("采购计划表");
    s.columns = QStringList{"编号", "计划名称", "工地名称"};
    s.scoping = Scoping::BySiteName;
    s.distinct = true;
    s.orderBy = QStringLiteral("编号, 计划名称, 工地名称");
    s.keywordColumns = QStringList{"编号", "计划名称", "工地名称"};
    s.format = QStringLiteral("^计划编号|<计划名称|<工地名称");
    s.widths = {2000, 3000, 2700};
    return s;
}

PickListSpec purchaseContracts()
{
    PickListSpec s;
    s.table = QStringLiteral("供销合同表");
    s.columns = QStringList{"编号", "乙方", "工地名称"};
    s.scoping = Scoping::BySiteName;
    s.distinct = true;
    s.orderBy = QStringLiteral("编号, 乙方, 工地名称");
    s.keywordColumns = QStringList{"编号", "乙方", "工地名称"};
    s.format = QStringLiteral("^编号|<乙方|<工地名称");
    s.widths = {2000, 3000, 2700};
    return s;
}

// ------------------------------------------------------------ hand-backs

PickListSpec returning(PickListSpec s, QList<int> valueColumns)
{
    // Leaves controls empty, so the dialog writes nothing into a caller and the values travel in
    // the returned row alone.
    s.valueColumns = std::move(valueColumns);
    return s;
}

// valueColumns and controls pair by index and should be equally long: a control without a matching
// value would be given an empty text.
PickListSpec writing(PickListSpec s, QList<int> valueColumns, QStringList controls, QStringList windows)
{
    s.valueColumns = std::move(valueColumns);
    s.controls = std::move(controls);
    s.windows = std::move(windows);
    return s;
}

// A non-empty addWindow is what lets the dialog show its add button. The menu item decides who may
// add, and the denied text is what other users read. The literals are decoded as UTF-8 because the
// denied text is Chinese.
PickListSpec adding(PickListSpec s, const QString& window, const char* menuItem, const char* denied)
{
    s.addWindow = window;
    s.addMenuItem = QString::fromUtf8(menuItem);
    s.addDenied = QString::fromUtf8(denied);
    return s;
}

PickListSpec addingSupplier(PickListSpec s)
{
    return adding(std::move(s), names::window::kSuppliers, "GYSDJ", "您没有添加供应商的权限!");
}

// Positions in the spec's columns, counted from 0: kName skips the number in column 0, and
// kParticulars takes the six columns after it.
const QList<int> kName{1};
const QList<int> kParticulars{1, 2, 3, 4, 5, 6};

std::array<PickListSpec, kPickListModeCount> buildTable()
{
    namespace W = names::window;
    // The position of the 1 selects the flag: first for bulk, second for sundry, fourth for
    // rented, fifth for haulage.
    const QString bulk = QStringLiteral("1____");
    const QString sundry = QStringLiteral("_1___");
    const QString rented = QStringLiteral("___1_");
    const QString haulage = QStringLiteral("____1");
    // An entry's position is its mode, so inserting or removing one renumbers all that follow.
    // Modes can share a list and still differ: 1 and 7 both list bulk suppliers, but only 1 offers
    // adding. Too few entries would still compile and leave empty specs at the end.
    std::array<PickListSpec, kPickListModeCount> t{
        // 0: PickedValue = the bank name, PickedValue2 = the account number.
        adding(returning(bankAccounts(), {2, 1}), W::kBankAccounts, "mnu_Zhxx", "您没有添加银行账户的权限!"),
        addingSupplier(returning(suppliers(bulk), kName)),
        addingSupplier(returning(suppliers(sundry), kName)),
        returning(suppliers(), kName),
        adding(returning(sites(), kName), W::kSites, "mnuGdCsh", "您没有添加工地的权限!"),
        addingSupplier(returning(suppliers(bulk), kName)),
        addingSupplier(returning(suppliers(bulk), kName)),
        returning(suppliers(bulk), kName),
        returning(suppliers(bulk), kName),
        returning(suppliers(sundry), kName),
        returning(suppliers(sundry), kName),
        returning(suppliers(sundry), kName),
        returning(suppliers(sundry), kName),
        addingSupplier(returning(suppliers(rented), kName)),
        returning(projects(), kName),
        returning(contractParties(), kName),
        addingSupplier(returning(suppliers(haulage), kName)),
        returning(requisitionUnits(), kName),
        // 18: the budget number, not its name.
        returning(approvedBudgets(), {0}),
        // 19, 20: the 乙方 and 甲方 blocks of 供销合同.
        writing(supplierParticulars(), kParticulars, {"Cmb3", "Txt6", "Txt7", "Txt8", "Txt9", "Txt10"},
                {W::kPurchaseContracts}),
        writing(partyParticulars(), kParticulars, {"Cmb2", "Txt1", "Txt2", "Txt3", "Txt4", "Txt5"},
                {W::kPurchaseContracts}),
        // 21, 22: the 甲方(发包方) and 乙方(承包方) blocks of 工程合同.
        writing(partyParticulars(), kParticulars, {"Cmb2", "Txt8", "Txt9", "Txt10", "Txt11", "Txt12"},
                {W::kContracts}),
        writing(partyParticulars(), kParticulars, {"Cmb3", "Txt13", "Txt14", "Txt15", "Txt16", "Txt17"},
                {W::kContracts}),
        // 23, 24: a settled contract's number for the settlement review
        // windows' searches, handed back to the page that asked.
        returning(settledContracts(), {0}),
        returning(settledContracts(), {0}),
        // 25, 26: the plan and contract boxes of the document finder.
        writing(purchasePlans(), {0}, {"Cmb6"}, {W::kDocumentFinder}),
        writing(purchaseContracts(), {0}, {"Cmb7"}, {W::kDocumentFinder}),
    };
    // Each spec is stamped with its own index, so the numbers cannot drift from the positions.
    for (int mode = 0; mode < kPickListModeCount; ++mode)
        t[size_t(mode)].mode = mode;
    return t;
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// pointer. The range is checked before the cast, as -1 would turn into a huge index; an unknown
// mode gives null, which callers must test.
const PickListSpec* pickListSpec(int mode)
{
    static const std::array<PickListSpec, kPickListModeCount> table = buildTable();
    if (mode < 0 || mode >= kPickListModeCount)
        return nullptr;
    return &table[size_t(mode)];
}

} // namespace dialogs
