/*
 * Turns a table of query definitions into SQL, grid columns and cell texts. A caller picks a
 * FindItem by node text or mode and hands it, with the field texts and the session, to
 * buildFindStatement, which returns the select, where, order and optional totals, or a Refusal
 * when a date cannot be read. Terms gathers the conditions and their bound values in step, so the
 * placeholders and the parameters keep one order. findColumns and findCellText read the same
 * FindItem afterwards, so its column list, header captions and widths have to agree position by
 * position. The definitions are built once, on first use, and are read-only from then on.
 */
#include "app/find_items.h"

#include "common/employee_sites.h"
#include "common/lookups.h"
#include "common/number_format.h"
#include "common/header_format.h"
#include "platform/db/db.h"

namespace app::find {

namespace {

// Nothing is trimmed and empty parts are kept, so a space after a comma would become part of the
// column name and break the lookups by name in findCellText.
QStringList split(const char* columns)
{
    return QString::fromUtf8(columns).split(QLatin1Char(','));
}

// A list filled by a query. The SQL must select the entries as its one column here, as the callers
// below do; `required` is only recorded, not acted on.
FindList listOf(Field field, const char* sql, bool required = false)
{
    FindList list;
    list.field = field;
    list.sql = QString::fromUtf8(sql);
    list.required = required;
    return list;
}

// Carries no SQL: `people` says which selection of employees is wanted, and the query is left to
// whoever fills the list.
FindList employees(Field field, bool required = false, FindList::People people = FindList::People::EachEmployee)
{
    FindList list;
    list.field = field;
    list.people = people;
    list.required = required;
    return list;
}

// A list whose choices are known beforehand; `sql` stays empty and the entries keep the order
// given.
FindList fixed(Field field, const QStringList& entries)
{
    FindList list;
    list.field = field;
    list.entries = entries;
    return list;
}

// Widths are in twips, 1440 to the inch, one for each header caption in caption order, the serial
// number column included.
QList<int> twips(std::initializer_list<int> widths)
{
    return QList<int>(widths);
}

} // namespace

// Declared ahead because makeItems needs it, and outside the unnamed namespace so that those calls
// mean the function defined further down. A declaration inside would name a second, undefined
// function.
FindList userSites(Field field);

namespace {

const QStringList kPaidChoices{QStringLiteral("未付"), QStringLiteral("已付")};
const char* const kBulkNames = "select 品名 from 材料品名表 where 类别='大材'";
const char* const kSundryNames = "select 品名 from 材料品名表 where 类别='零星材料'";
// 类别 is matched as five one-character marks, `_` standing for exactly one character. The first
// place selects bulk suppliers here, the fourth rental firms (mode 11) and the fifth hauliers
// (mode 10), so '10010' is offered in the first two lists but not in the third.
const char* const kBulkSuppliers = "select 供应商名称 from 原材料供应商 where 类别 like '1____'";

std::vector<FindItem> makeItems()
{
    std::vector<FindItem> items;
    // The reference returned points into the vector and dies with the next push_back, which may
    // move the elements. That is why each definition is finished in its own block before the next
    // add.
    auto add = [&](int mode, const char* text, const char* table, const char* columns) -> FindItem& {
        FindItem item;
        item.mode = mode;
        item.text = QString::fromUtf8(text);
        item.table = QString::fromUtf8(table);
        item.columns = split(columns);
        // Starting values for the usual table; a definition whose table has another key or date
        // column, or no date order, overwrites them after add.
        item.key = QStringLiteral("行ID");
        item.order = QStringLiteral("日期");
        items.push_back(item);
        return items.back();
    };
    // The header, the widths and the centred range of the set-up; the row
    // step centres the same range unless `listed` says otherwise.
    auto grid = [](FindItem& i, const char* header, QList<int> widths, int centredFrom, int centredTo) {
        i.headerFormat = QString::fromUtf8(header);
        i.widths = std::move(widths);
        // Writes the range for both states, so `listed` has to be called after `grid`; the other
        // way round its range would be overwritten.
        i.centredFrom = i.listedCentredFrom = centredFrom;
        i.centredTo = i.listedCentredTo = centredTo;
    };
    auto listed = [](FindItem& i, int centredFrom, int centredTo) {
        i.listedCentredFrom = centredFrom;
        i.listedCentredTo = centredTo;
    };
    {
        FindItem& i = add(0, "员工信息查询", "员工表", "编号,姓名,工种,电话,住址,身份证,到岗日期,工资类型,基本工资,欠款金额,备注");
        // siteScoped has to be off for siteOrUnplaced to count, since standardTerms tests them in
        // that order. Clearing `order` leaves the key alone to sort by.
        i.nameColumn = "姓名"; i.nameCaption = "姓名"; i.trade = true; i.dates = false; i.siteScoped = false;
        i.siteOrUnplaced = true; i.siteFieldShown = false; i.order.clear(); i.key = "编号";
        i.lists = {employees(Field::Name, true, FindList::People::EachName),
                   employees(Field::Trade, true, FindList::People::Trades)};
        // The 11 columns follow the caption of the serial number, which makes 12 captions and 12
        // widths. The captions may be worded differently from the columns (部门 stands over 工种);
        // only the position ties them together.
        grid(i, "^序号|^编号|^姓名|^部门|^电话|^住址|>身份证|^到岗日期|^工资类型|>基本工资|>欠款金额|^备注 ",
             twips({1000, 1460, 1760, 1960, 2000, 2000, 1960, 1960, 1960, 1800, 1800, 2000}), 0, 5);
    }
    {
        FindItem& i = add(1, "班组考核查询", "班组考勤表", "编号,姓名,工种,日期,大工人数,小工人数,工地名称");
        i.nameColumn = "姓名"; i.nameCaption = "分包商名称"; i.key = "编号"; i.sums = {"大工人数", "小工人数"};
        i.lists = {listOf(Field::Name, "select 分包商名称 from 分包商"), userSites(Field::Site)};
        grid(i, "^序号|^编号|^分包商|^班组|>日期|>大工人数|>小工人数|工地名称 ",
             twips({1200, 2000, 2000, 1690, 2500, 2000, 1900, 2000}), 0, 6);
        // The range is inclusive and counts captions from 0: of the eight captions, 工地名称 at
        // position 7 is centred only once rows are listed.
        listed(i, 0, 7);
    }
    {
        FindItem& i = add(2, "供应商信息查询", "原材料供应商", "编号,供应商名称,电话,银行,银行帐号,类别,姓名");
        i.nameColumn = "供应商名称"; i.nameTerm = NameTerm::Equal; i.nameCaption = "供应商名称"; i.dates = false;
        i.siteScoped = false; i.siteFieldShown = false; i.order.clear(); i.key = "编号";
        i.lists = {listOf(Field::Name, "select distinct 供应商名称 from 原材料供应商", true)};
        grid(i, "^序号|^编号|^供应商名称|>电话|^银行|^银行帐号|^类别|^供应商法人 ",
             twips({1000, 1000, 2000, 2000, 2000, 2000, 2000, 2000}), 0, 4);
        listed(i, 0, 7);
    }
    {
        FindItem& i = add(3, "大材入库查询", "材料入库表", "编号,姓名,日期,品名,规格,数量,吨位,总量,付款标志,单价,金额,单位,原始单号");
        i.nameColumn = "姓名"; i.nameCaption = "供应商"; i.material = true;
        // The purchaser is searched in a column that is not among those shown, so the grid gives
        // no hint why a row matched.
        i.second = SecondTerm::Purchaser; i.secondCaption = "采购经办人";
        i.flag = FlagTerm::PaidText; i.flagCaption = "付款标志";
        i.sums = {"数量", "总量", "金额"}; i.money = {"单价", "金额"};
        i.lists = {fixed(Field::Flag, kPaidChoices), employees(Field::Second),
                   listOf(Field::Name, kBulkSuppliers), listOf(Field::Material, kBulkNames), userSites(Field::Site)};
        grid(i, "^序号|^编号|^供应商姓名|^供货日期|^品名|^规格|>数量|^吨位|>总量|^付款标志|>单价|>金额|^单位|^原始单号",
             twips({1000, 1940, 2540, 2000, 2000, 1800, 1440, 890, 1500, 2000, 1800, 2000, 1000, 1500}), 0, 8);
        listed(i, 0, 7);
    }
    {
        // A namesake is offered, found and shown by his number.
        FindItem& i = add(4, "员工工资查询", "工资表",
                          "工资编号,姓名,类别,日期,支取金额,工地名称,应付年份,应付月份,借款归还,基本工资,奖金,扣款,员工编号");
        i.nameColumn = "姓名"; i.nameTerm = NameTerm::Person; i.nameCaption = "姓名"; i.sums = {"支取金额"};
        i.money = {"支取金额"};
        i.lists = {employees(Field::Name, true, FindList::People::Entries), userSites(Field::Site)};
        grid(i, "^序号|^工资编号|^姓名|^工种|>支取日期|>支取金额|^工地名称|^应付年份|^应付月份|^借款归还|>基本工资|>奖金|>扣款|^员工编号",
             twips({1200, 1000, 1836, 1536, 2636, 2736, 2000, 1000, 1000, 1600, 1600, 1600, 1600, 1200}), 0, 5);
        listed(i, 0, 6);
    }
    {
        FindItem& i = add(5, "供应商付款查询", "供应商帐目明细", "工资编号,姓名,日期,支取金额,类别,工地名称");
        // The site is chosen in the second field here. With siteFieldShown off, standardTerms
        // ignores whatever text the site field holds.
        i.nameColumn = "姓名"; i.nameCaption = "供应商名称"; i.second = SecondTerm::Site; i.secondCaption = "工地名称";
        i.siteFieldShown = false; i.sums = {"支取金额"}; i.money = {"支取金额"};
        i.lists = {userSites(Field::Second), listOf(Field::Name, "select 供应商名称 from 原材料供应商")};
        grid(i, "^序号|^编号|^姓名|^支取日期|>支取金额|>类别|^工地名称 ",
             twips({1200, 1800, 1936, 2336, 2336, 1636, 2000}), 0, 5);
    }
    {
        FindItem& i = add(6, "零星材料入库查询", "零星材料入库表", "编号,日期,品名,规格,数量,单价,金额,发票号码,经手人,制单人,付款标志,单位,姓名");
        // The name field searches the handler, which leaves 姓名, the supplier in this table, to the
        // second field through SecondTerm::Supplier.
        i.nameColumn = "经手人"; i.nameTerm = NameTerm::Equal; i.nameCaption = "经办人"; i.material = true;
        i.second = SecondTerm::Supplier; i.secondCaption = "供应商名称";
        i.flag = FlagTerm::Equal; i.flagCaption = "付款标志"; i.sums = {"数量", "金额"};
        i.money = {"单价", "金额"};
        i.lists = {fixed(Field::Flag, kPaidChoices), listOf(Field::Material, kSundryNames, true), userSites(Field::Site),
                   listOf(Field::Second, "select 供应商名称 from 原材料供应商"),
                   employees(Field::Name)};
        grid(i, "^序号|^编号|>日期|^品名|^规格|>数量|>单价|>金额|>原始单号|^经办人|^制单人|^付款标志|^单位|^供应商名称 ",
             twips({1200, 2000, 2183, 1783, 1500, 1683, 1683, 1500, 1300, 1200, 1200, 1200, 1000, 1500}), 0, 10);
    }
    {
        FindItem& i = add(7, "其它支出查询", "其它支出表", "编号,日期,费用,事由,工地名称,项目,经办人");
        i.key = "编号";
        // The flag field holds a subject here, not a payment mark: FlagTerm::Subject compares it
        // with 项目, and its list is drawn from the matching category of 综合项目表.
        i.flag = FlagTerm::Subject; i.flagCaption = "支出项目"; i.sums = {"费用"}; i.money = {"费用"};
        i.lists = {userSites(Field::Site), listOf(Field::Flag, "select 名称 from 综合项目表 where 类别='其它支出'")};
        grid(i, "^序号|^编号|>日期|>金额|^备注|^工地名称|^支出项目|^经办人 ",
             twips({1200, 1500, 2170, 2170, 2070, 1500, 1500, 1500}), 0, 4);
        listed(i, 0, 5);
        // These names are looked up by findCellText, which trims the cells of the columns listed;
        // they must be spelled as in the column list.
        i.trimmed = {"项目", "经办人"};
    }
    {
        FindItem& i = add(9, "收款查询", "入帐表", "编号,日期,金额,备注,工地名称,项目,经办人");
        i.key = "编号";
        i.flag = FlagTerm::Subject; i.flagCaption = "收款项目"; i.sums = {"金额"}; i.money = {"金额"};
        i.lists = {userSites(Field::Site), listOf(Field::Flag, "select 名称 from 综合项目表 where 类别='入帐'")};
        grid(i, "^序号|^编号|>日期|>金额|^备注|^工地名称|^收款项目|^经办人 ",
             twips({1200, 2000, 2170, 2170, 2070, 2000, 2000, 2000}), 0, 4);
        // These widths replace the whole set once rows are listed, so all eight have to be given
        // even where only some differ.
        i.listedWidths = twips({1200, 2000, 2670, 2670, 3070, 2000, 2000, 2000});
        listed(i, 0, 5);
        i.trimmed = {"项目", "经办人"};
    }
    {
        FindItem& i = add(10, "运力查询", "运力明细表", "编号,姓名,日期,始发地,目的地,数量,备注,工地名称,付款标志,金额");
        // The mark is a number in this table, so the words 已付 and 未付 are translated both ways: by
        // addFlag for the search and by findCellText for display.
        i.nameColumn = "姓名"; i.nameCaption = "运输单位"; i.flag = FlagTerm::PaidNumber; i.flagCaption = "付款标志";
        i.key = "编号"; i.sums = {"数量", "金额"}; i.money = {"金额"};
        i.lists = {fixed(Field::Flag, {QStringLiteral("已付"), QStringLiteral("未付")}),
                   listOf(Field::Name, "select 供应商名称 from 原材料供应商 where 类别 like '____1'"),
                   userSites(Field::Site)};
        grid(i, "^序号|^编号|^姓名|>日期|^始发地|^目的地|^数量|>备注|^工地名称|^付款标志|>金额 ",
             twips({1200, 1000, 1383, 1683, 1783, 1783, 1683, 1383, 2000, 1000, 1000}), 0, 7);
        listed(i, 0, 9);
    }
    {
        FindItem& i = add(11, "租赁周转材料查询", "租赁明细表", "编号,日期,业务类型,姓名,品名,规格,数量,总量,单位,工地名称");
        i.nameColumn = "姓名"; i.nameCaption = "租赁商"; i.material = true; i.second = SecondTerm::Site;
        // The site field is reused for the kind of business (租 or 还), so the real site moves to
        // the second field. Quantities going out and coming back must not be added together, hence
        // one total for each kind through groupSum.
        i.secondCaption = "工地名称"; i.siteIsType = true; i.sums = {"总量"}; i.groupSum = "业务类型";
        i.groupCaptions = {{QStringLiteral("租"), QStringLiteral("租赁合计")}, {QStringLiteral("还"), QStringLiteral("归还合计")}};
        i.lists = {listOf(Field::Name, "select 供应商名称 from 原材料供应商 where 类别 like '___1_'"),
                   listOf(Field::Material, "select 品名 from 材料品名表 where 类别='租赁材料'"), userSites(Field::Second),
                   fixed(Field::Site, {QStringLiteral("租"), QStringLiteral("还")})};
        grid(i, " 序号|^编号|>发生日期|^业务类型|^出租商|^品名|^规格|>数量|>总量|单位|^工地名称",
             twips({1200, 2000, 1698, 1198, 1598, 1198, 1298, 1298, 1598, 1048, 1500}), 0, 9);
        listed(i, 0, 10);
    }
    // The four issue and return queries differ only in table, columns, catalogue and captions.
    // issueStrip sends them to issueTerms, which reads none of the name, second or flag settings,
    // so none are set here.
    auto issue = [&](int mode, const char* text, const char* table, const char* columns, const char* names,
                     const char* header) {
        FindItem& i = add(mode, text, table, columns);
        i.issueStrip = true;
        i.lists = {listOf(Field::Material, names, true)};
        grid(i, header, twips({1200, 1200, 1698, 2000, 2000, 1600, 1600, 2000, 1000, 1500, 1500, 2000, 1000}), 0, 11);
        // Starting at 1 leaves the serial number with the alignment of its own header mark once
        // rows are listed.
        listed(i, 1, 11);
    };
    // The order must follow the headers passed below, one place further on for the serial number:
    // 提货人姓名 is column 9 and so fills cell 10, under 领料人. Issue and return share the string, so a
    // change here touches both.
    const char* bulkIssue = "编号,日期,工地名称,承包商名称,品名,规格,数量,总量,进度标志,提货人姓名,备注,单位";
    const char* sundryIssue = "编号,日期,品名,规格,数量,经手人,制单人,进度标志,备注,工地名称,承包商名称,单位";
    issue(12, "大材出库查询", "材料出库表", bulkIssue, kBulkNames,
          " 序号|^编号|>日期|^工地名称|^领料部门|^品名|^规格|>数量|>总量|^进度标志|^领料人|^备注|^单位");
    issue(13, "大材退库查询", "材料退库表", bulkIssue, kBulkNames,
          " 序号|^编号|>日期|^工地名称|^退库部门|^品名|^规格|>数量|>总量|^进度标志|^领料人|^备注|^单位");
    issue(14, "零星材料出库查询", "零星材料出库表", sundryIssue, kSundryNames,
          " 序号|^编号|>日期|^品名|^规格|>数量|^领料人|^制单人|^进度标志|^备注|^工地名称|^领料部门|^单位");
    issue(15, "零星材料退库查询", "零星材料退库表", sundryIssue, kSundryNames,
          " 序号|^编号|>日期|^品名|^规格|>数量|^领料人|^制单人|^进度标志|^备注|^工地名称|^退库部门|^单位");
    {
        FindItem& i = add(16, "总(分)包合同付款查询", "合同付款表", "合同编号,机器编号,姓名,付款方式,金额,银行,银行帐号,票据编号,发生日期,备注");
        i.nameColumn = "姓名"; i.nameCaption = "分包商名称"; i.second = SecondTerm::ContractSite;
        i.secondCaption = "工地名称"; i.siteFieldShown = false; i.dateColumn = "发生日期"; i.order = "发生日期";
        // A payment is told apart by contract number and 机器编号 together, so both are in the key.
        // With `numbered` off there is no serial cell in front, and cell 0 is column 0, 合同编号.
        i.key = "合同编号,机器编号"; i.sums = {"金额"}; i.money = {"金额"}; i.numbered = false;
        i.lists = {userSites(Field::Second), listOf(Field::Name, "select 分包商名称 from 分包商")};
        // A range of 0 to -1 is empty, so no column is centred until `listed` supplies 1 to 9.
        grid(i, "^合同编号|^序号|^分包商|^付款方式|>支取金额|^银行|^银行帐号|^票据编号|^发生日期|^备注",
             twips({1200, 1200, 1698, 2000, 2000, 1600, 1600, 2000, 1500, 3000}), 0, -1);
        listed(i, 1, 9);
    }
    {
        FindItem& i = add(18, "大材直进直出查询", "大材直进直出表", "编号,姓名,日期,品名,规格,数量,吨位,总量,付款标志,单价,金额,单位,施工单位,领料人,进度标志,原始单号");
        i.nameColumn = "施工单位"; i.nameTerm = NameTerm::Equal; i.nameCaption = "领料部门"; i.material = true;
        i.second = SecondTerm::Supplier; i.secondCaption = "供应商名称";
        i.flag = FlagTerm::PaidText; i.flagCaption = "付款标志";
        i.sums = {"数量", "总量", "金额"}; i.money = {"单价", "金额"};
        i.lists = {fixed(Field::Flag, kPaidChoices), listOf(Field::Second, kBulkSuppliers),
                   listOf(Field::Name, "select 承包商名称 from 承包商"), listOf(Field::Material, kBulkNames),
                   userSites(Field::Site)};
        grid(i, " 序号|^编号|^供应商姓名|^供货日期|^品名|^规格|>数量|^吨位|^总量|^付款标志|>单价|>金额|^单位|^领料部门|^领料人|^工程进度|^原始单号",
             twips({1000, 1940, 2540, 2000, 2000, 1800, 1440, 890, 1500, 2000, 1800, 2000, 1000, 1800, 1000, 1200, 1500}), 0, 8);
        listed(i, 0, 7);
        // Copied after `grid` has filled the widths, then changed in two places: 领料人 (14) grows
        // from 1000 to 1500 and 工程进度 (15) shrinks from 1200 to 1000. Inserting a column before
        // them means moving both indexes.
        i.listedWidths = i.widths;
        i.listedWidths[14] = 1500;
        i.listedWidths[15] = 1000;
    }
    {
        FindItem& i = add(19, "零星材料直进直出查询", "零星材料直进直出表", "编号,日期,品名,规格,数量,单价,金额,发票号码,经手人,制单人,付款标志,单位,施工单位,领料人,进度标志,姓名");
        i.nameColumn = "经手人"; i.nameTerm = NameTerm::Equal; i.nameCaption = "经办人"; i.material = true;
        i.second = SecondTerm::Supplier; i.secondCaption = "供应商名称";
        i.flag = FlagTerm::Equal; i.flagCaption = "付款标志"; i.sums = {"数量", "金额"};
        i.money = {"单价", "金额"};
        // The supplier list comes before the material check so that it is
        // there even when the catalogue has no sundry material.
        i.lists = {fixed(Field::Flag, kPaidChoices), listOf(Field::Second, "select 供应商名称 from 原材料供应商"),
                   listOf(Field::Material, kSundryNames, true), userSites(Field::Site),
                   employees(Field::Name)};
        grid(i, " 序号|^编号|>日期|^品名|^规格|>数量|>单价|>金额|>原始单号|^经办人|^制单人|^付款标志|^单位|^领料部门|^领料人|^工程进度|^供应商名称 ",
             twips({1200, 2000, 2183, 1783, 1500, 1683, 1683, 1500, 1300, 1200, 1200, 1200, 1000, 1800, 1000, 1200, 0}), 0, 10);
        // The supplier name, last of the 17 captions, has width 0 in the set-up and gets 1500 only
        // here.
        i.listedWidths = twips({800, 1500, 1500, 1500, 1500, 1200, 1200, 1500, 1300, 1000, 1200, 1200, 1000, 1800, 1500, 1200, 1500});
    }
    return items;
}

// Collects the terms of one statement; values are always bound.
class Terms {
public:
    // An empty value adds no term: a field left blank means no restriction, not a search for blank
    // columns. The column name goes into the SQL text as it stands, so it must come from the
    // definitions and never from a field.
    void equal(const QString& column, const QString& value)
    {
        if (!value.isEmpty())
            add(column + QStringLiteral(" = ?"), {value});
    }
    // The character after ESCAPE has to be the one platform::likeContains puts before wildcards in
    // the value; change one only together with the other.
    void contains(const QString& column, const QString& value)
    {
        if (!value.isEmpty())
            add(column + QStringLiteral(" LIKE ? ESCAPE '!'"), {platform::likeContains(value)});
    }
    // Takes a complete condition with one parameter for each `?`, in the same order. Since where()
    // joins terms with `and`, a condition with an `or` at its top level has to bring its own
    // parentheses.
    void add(const QString& sql, const QVariantList& params)
    {
        terms_ << sql.trimmed();
        params_ << params;
    }
    void add(const common::SqlFragment& fragment) { add(fragment.sql, fragment.params); }
    // Without terms the result is empty, so the select runs with no where clause. Two terms give "
    // where 品名 = ? and 规格 = ?", with the leading space that lets it follow the select directly.
    QString where() const
    {
        return terms_.isEmpty() ? QString() : QStringLiteral(" where ") + terms_.join(QStringLiteral(" and "));
    }
    const QVariantList& params() const { return params_; }

private:
    QStringList terms_;
    QVariantList params_;
};

// The site term: the chosen site, or else every site of the user's scope.
void addSite(Terms& terms, const QString& site, const common::Session& session)
{
    if (site.isEmpty())
        terms.add(session.siteScope());
    else
        terms.equal(QStringLiteral("工地名称"), site);
}

// The period as start <= date < end + 1 day, so the whole end day counts
// whatever time of day a date column holds.
std::optional<common::Refusal> addPeriod(Terms& terms, const QString& column, const QString& start, const QString& end)
{
    // An unset side leaves the period open there. Both texts are read before either term is added,
    // and the start is checked first, so with two unreadable dates the refusal names the start.
    std::optional<QDate> from;
    std::optional<QDate> to;
    if (!start.isEmpty() && !(from = common::recognisedDate(start)))
        return common::Refusal(QStringLiteral("开始日期不是有效的日期！"), QStringLiteral("start"));
    if (!end.isEmpty() && !(to = common::recognisedDate(end)))
        return common::Refusal(QStringLiteral("结束日期不是有效的日期！"), QStringLiteral("end"));
    if (from)
        terms.add(column + QStringLiteral(" >= ?"), {*from});
    if (to)
        terms.add(column + QStringLiteral(" < ?"), {to->addDays(1)});
    return std::nullopt;
}

// Like finds a part of the name and Equal the whole of it. Person accepts either a part of the
// name or the entry picked from the list; with an empty name it falls through to equal, which adds
// nothing.
void addName(Terms& terms, const FindItem& item, const QString& name)
{
    if (item.nameColumn.isEmpty())
        return;
    if (item.nameTerm == NameTerm::Like)
        terms.contains(item.nameColumn, name);
    else if (item.nameTerm == NameTerm::Person && !name.isEmpty())
        terms.add(QStringLiteral("(%1 LIKE ? ESCAPE '!' OR %2)")
                      .arg(item.nameColumn, common::RowsOfPersonEntry(item.table, item.nameColumn)),
                  {platform::likeContains(name), name});
    else
        terms.equal(item.nameColumn, name);
}

// An empty field adds no term, except for SecondTerm::Site, where addSite falls back to the sites
// of the user's scope.
void addSecond(Terms& terms, const FindItem& item, const QString& second, const common::Session& session)
{
    switch (item.second) {
    case SecondTerm::None:
        return;
    case SecondTerm::Purchaser:
        terms.equal(QStringLiteral("采购人"), second);
        return;
    case SecondTerm::Supplier:
        terms.equal(QStringLiteral("姓名"), second);
        return;
    case SecondTerm::Site:
        addSite(terms, second, session);
        return;
    // The site is found through the contract: its number must belong to a contract whose 工程名称 is
    // the chosen site.
    case SecondTerm::ContractSite:
        if (!second.isEmpty())
            terms.add(QStringLiteral("合同编号 in (select 编号 from 合同表 where 工程名称 = ?)"), {second});
        return;
    }
}

// Equal and Subject pass on any text that was entered. The two paid kinds react only to 已付 and 未付;
// other text leaves the search unrestricted by payment.
void addFlag(Terms& terms, const FindItem& item, const QString& flag)
{
    const bool paid = flag == QStringLiteral("已付");
    const bool unpaid = flag == QStringLiteral("未付");
    switch (item.flag) {
    case FlagTerm::None:
        return;
    case FlagTerm::Equal:
        terms.equal(QStringLiteral("付款标志"), flag);
        return;
    case FlagTerm::Subject:
        terms.equal(QStringLiteral("项目"), flag);
        return;
    case FlagTerm::PaidText:
        if (paid || unpaid)
            terms.equal(QStringLiteral("付款标志"), flag);
        return;
    case FlagTerm::PaidNumber:
        // A haulage line counts as paid whatever non-zero mark it carries.
        if (paid)
            terms.add(QStringLiteral("付款标志 <> 0"), {});
        else if (unpaid)
            terms.add(QStringLiteral("付款标志 = 0"), {});
        return;
    }
}

// The order of calls fixes the order of terms and parameters. Of the three site rules the first
// that applies wins. The period comes last, and after a refusal the terms collected so far are not
// to be used.
std::optional<common::Refusal> standardTerms(Terms& terms, const FindItem& item, const FindFields& f,
                                             const common::Session& session)
{
    addName(terms, item, f.name);
    if (item.trade)
        terms.equal(QStringLiteral("工种"), f.trade);
    if (item.material) {
        terms.equal(QStringLiteral("品名"), f.material);
        terms.equal(QStringLiteral("规格"), f.spec);
    }
    addSecond(terms, item, f.second, session);
    addFlag(terms, item, f.flag);
    if (item.siteIsType)
        terms.equal(QStringLiteral("业务类型"), f.site);
    else if (item.siteScoped)
        addSite(terms, item.siteFieldShown ? f.site : QString(), session);
    else if (item.siteOrUnplaced) {
        // People are listed (and exported) as the employee register lists
        // them: another site's staff stays that site's.
        const common::SqlFragment staff = common::EmployeesOfUser(session);
        terms.add(staff.sql, staff.params);
    }
    if (item.dates)
        return addPeriod(terms, item.dateColumn, f.start, f.end);
    return std::nullopt;
}

// Uses fixed column names and always the column 日期, so a table served by this strip has to have
// these columns whatever its definition says.
std::optional<common::Refusal> issueTerms(Terms& terms, const FindItem& item, const FindFields& f,
                                          const common::Session& session)
{
    terms.equal(QStringLiteral("编号"), f.number);
    addSite(terms, f.site, session);
    terms.equal(QStringLiteral("承包商名称"), f.unit);
    // The person fetching the goods is stored as 提货人姓名 in the bulk tables (12, 13) and as 经手人 in
    // the sundry ones (14, 15). A new issue query with a bulk table must be added to this test.
    const bool bulk = item.mode == 12 || item.mode == 13;
    terms.equal(bulk ? QStringLiteral("提货人姓名") : QStringLiteral("经手人"), f.picker);
    terms.equal(QStringLiteral("品名"), f.material);
    terms.equal(QStringLiteral("规格"), f.spec);
    if (auto refusal = addPeriod(terms, QStringLiteral("日期"), f.start, f.end))
        return refusal;
    terms.equal(QStringLiteral("进度标志"), f.stage);
    return std::nullopt;
}

// Works on its own copy, so the caller's fields stay as typed. It runs before the terms are built
// because they decide by isEmpty() whether a field counts; a new text field has to be added to
// this list too.
FindFields trimmed(FindFields f)
{
    for (QString* text : {&f.name, &f.trade, &f.material, &f.spec, &f.site, &f.second, &f.flag, &f.start, &f.end,
                          &f.number, &f.unit, &f.picker, &f.stage})
        *text = platform::trimmedText(*text);
    return f;
}

// Builds only the head of the totals query. For mode 11 that is "select 业务类型,sum(总量) as 总量 from
// 租赁明细表"; the group column stands first so each sum can be matched to its caption. Without sums
// the result is empty, which the caller takes as no totals.
QString totalsSelect(const FindItem& item)
{
    if (item.sums.isEmpty())
        return {};
    QStringList sums;
    if (!item.groupSum.isEmpty())
        sums << item.groupSum;
    for (const QString& column : item.sums)
        sums << QStringLiteral("sum(%1) as %1").arg(column);
    return QStringLiteral("select %1 from %2").arg(sums.join(QLatin1Char(',')), item.table);
}

} // namespace

// The SQL itself carries no restriction to a user; `sites` marks the list so that whoever fills it
// can tell it from an ordinary query.
FindList userSites(Field field)
{
    FindList list = listOf(field, "select 工地名称 from 工地名称");
    list.sites = true;
    return list;
}

// The vector is built at the first call and not changed afterwards, so pointers from the two
// lookups below stay valid. makeItems reads kPaidChoices, a global of this unit, so the first call
// must not come from the initialiser of a global elsewhere.
const std::vector<FindItem>& findItems()
{
    static const std::vector<FindItem> items = makeItems();
    return items;
}

// The text must match exactly. Callers have to be ready for nullptr, since not each node text has
// a definition here.
const FindItem* findItem(const QString& nodeText)
{
    for (const FindItem& item : findItems())
        if (item.text == nodeText)
            return &item;
    return nullptr;
}

// A mode is not a position in the vector: 8 and 17 are not used, so from mode 9 on the two differ,
// and those numbers give nullptr.
const FindItem* findItemByMode(int mode)
{
    for (const FindItem& item : findItems())
        if (item.mode == mode)
            return &item;
    return nullptr;
}

std::variant<FindStatement, common::Refusal> buildFindStatement(const FindItem& item, const FindFields& fields,
                                                                const common::Session& session)
{
    Terms terms;
    const FindFields f = trimmed(fields);
    // The strip decides which set of terms applies; the two are never mixed. A refusal ends the
    // work before any SQL is put together.
    const auto refusal = item.issueStrip ? issueTerms(terms, item, f, session) : standardTerms(terms, item, f, session);
    if (refusal)
        return *refusal;
    FindStatement statement;
    statement.select = QStringLiteral("select %1 from %2").arg(item.columns.join(QLatin1Char(',')), item.table);
    statement.where = terms.where();
    statement.params = terms.params();
    // The key follows the date so that rows of one day keep a fixed order. Mode 16 gives
    // "发生日期,合同编号,机器编号"; mode 0, with no order, just "编号".
    const QString order = item.order.isEmpty() ? item.key : item.order + QLatin1Char(',') + item.key;
    statement.order = QStringLiteral(" order by ") + order;
    statement.totalsSql = totalsSelect(item);
    if (!statement.totalsSql.isEmpty()) {
        // The totals use the same where text as the rows, so statement.params fits both queries
        // and the sums cover exactly the rows found. The grouping has to come after it, as SQL
        // demands.
        statement.totalsSql += statement.where;
        if (!item.groupSum.isEmpty())
            statement.totalsSql += QStringLiteral(" group by %1 order by %1").arg(item.groupSum);
    }
    return statement;
}

// Each column gets two alignments: the header mark, and the one that becomes centred inside the
// inclusive range. Without widths of its own the listed state keeps those of the set-up, and a
// caption beyond the widths gets 0.
QList<FindColumn> findColumns(const FindItem& item, bool listed)
{
    const QList<int>& widths = listed && !item.listedWidths.isEmpty() ? item.listedWidths : item.widths;
    const int from = listed ? item.listedCentredFrom : item.centredFrom;
    const int to = listed ? item.listedCentredTo : item.centredTo;
    QList<FindColumn> columns;
    const auto marked = common::parseHeaderFormat(item.headerFormat);
    for (int c = 0; c < marked.size(); ++c) {
        const Qt::Alignment mark = marked.at(c).alignment;
        columns.push_back({marked.at(c).title, mark, c >= from && c <= to ? Qt::AlignHCenter : mark,
                           c < widths.size() ? widths.at(c) : 0});
    }
    return columns;
}

QString findCellText(const FindItem& item, int cell, const QVariant& value)
{
    // With a serial number in front, cell 0 becomes column -1 and has no name, so it falls through
    // to plain text. In mode 3 cell 10 is column 9, 单价, and is shown as money.
    const int column = cell - (item.numbered ? 1 : 0);
    const QString name = column >= 0 && column < item.columns.size() ? item.columns.at(column) : QString();
    // A haulage line is paid whatever non-zero mark it carries, as its term
    // counts it.
    if (item.flag == FlagTerm::PaidNumber && name == QStringLiteral("付款标志") && !value.isNull())
        return value.toDouble() != 0 ? QStringLiteral("已付") : QStringLiteral("未付");
    if (item.trimmed.contains(name))
        return platform::trimmedText(common::fieldText(value));
    const bool money = item.money.contains(name);
    bool number = false;
    const double amount = value.toDouble(&number);
    // Only a value that is present and reads as a number is formatted; an empty or non-numeric
    // money cell is shown as it is, not as 0.00.
    if (!money || value.isNull() || !number)
        return common::fieldText(value);
    return common::formatNumber(amount, QStringLiteral("###0.00"));
}

// Goes through findColumns so that the captions come without their alignment marks. The set-up
// state is enough, as the captions do not depend on whether rows are listed.
QStringList findHeader(const FindItem& item)
{
    QStringList captions;
    for (const FindColumn& column : findColumns(item))
        captions << column.caption;
    return captions;
}

// Compares the whole node text. Neither of the two queries has a definition in findItems, so
// findItem returns nullptr for them and they have to be recognised by text.
bool hidesRunAfterOpening(const QString& nodeText)
{
    static const QStringList items{QStringLiteral("供应商结算查询"), QStringLiteral("租赁机械设备查询")};
    return items.contains(nodeText);
}

} // namespace app::find
