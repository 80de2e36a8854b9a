/*
 * Fills a database with reference rows and returns documents whose names, numbers and amounts fit
 * those rows. The shared constants tie the two together: addReferences() stores them and the
 * builders put the same ones into their documents, so it has to run before a document that names
 * them is saved. Most builders touch no database and return a fresh value; a few add rows of their
 * own or ask a store for its figures, and those depend on the rows being there when they are
 * called. Amounts are worked out by hand from quantity and price, so a test that changes one of
 * them must keep the others in step.
 */
#pragma once

// One valid document of every store that saves, over one set of reference
// rows: the table tests that drive every store (rights, typed input) build
// their documents here, so a new store gets one builder that both use.
// A test changes the member it is about and leaves the rest valid.

#include "admin/notice_store.h"
#include "assets/fixed_asset_store.h"
#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "common/outcome.h"
#include "common/session.h"
#include "contracts/adjustment_store.h"
#include "contracts/claim_item_store.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_store.h"
#include "contracts/party_store.h"
#include "contracts/works_settlement_store.h"
#include "employees/attendance_store.h"
#include "employees/employee_store.h"
#include "employees/fine_store.h"
#include "employees/team_attendance_store.h"
#include "employees/wage_rules.h"
#include "employees/wage_settlement_store.h"
#include "employees/wage_sheet_store.h"
#include "employees/wage_store.h"
#include "finance/bank_store.h"
#include "finance/money_document_store.h"
#include "machinery/haulage_store.h"
#include "machinery/machinery_rental_store.h"
#include "masterdata/catalogue_store.h"
#include "masterdata/sites_store.h"
#include "masterdata/stocktake_store.h"
#include "materials/borrow_return_store.h"
#include "materials/borrow_store.h"
#include "materials/bulk_issue_store.h"
#include "materials/bulk_receipt_store.h"
#include "materials/bulk_return_store.h"
#include "materials/direct_delivery_store.h"
#include "materials/loss_store.h"
#include "materials/sundry_receipt_store.h"
#include "materials/transfer_store.h"
#include "platform/db/db.h"
#include "purchasing/budget_store.h"
#include "purchasing/purchase_contract_store.h"
#include "purchasing/purchase_plan_store.h"
#include "rentals/rental_note_store.h"
#include "siterecords/site_log_store.h"
#include "siterecords/site_record_store.h"
#include "purchasing/purchase_contract_settlement_store.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_records_store.h"
#include "suppliers/supplier_settlement_store.h"

#include <QDate>
#include <QString>
#include <optional>
#include <variant>

namespace store_documents {

using platform::Db;

// The site of the employee, the delivery and both contracts, and the one site maker() is given.
inline const QString kSite = QStringLiteral("一号工地");
inline const QString kUser = QStringLiteral("张三");   // the logged-in maker of every document
// Stored as the 工种 of kPerson; the wage, fine and attendance documents give it as the department.
inline const QString kTrade = QStringLiteral("木工");
// Employee E1 of addReferences(), with the trade kTrade and the site kSite.
inline const QString kPerson = QStringLiteral("王五");
// The 编号 of the sub-contract in 合同表, used by its payment, its reward and its settlement.
inline const QString kContract = QStringLiteral("FBHT240301001");
// Party A of the sub-contract, stored as FBS001.
inline const QString kCompany = QStringLiteral("本公司");
// Party B of the sub-contract, stored as FBS002; issues and returns of material also name it as
// their department.
inline const QString kBuilder = QStringLiteral("宏达劳务");
// The three suppliers differ in their 类别 code, so a document has to name the one of the kind it
// needs: this one for asset purchases, kLessor for rentals and haulage, kGoodsSupplier for
// materials.
inline const QString kAssetSupplier = QStringLiteral("机械供应商");
inline const QString kLessor = QStringLiteral("宏远机械租赁");
inline const QString kGoodsSupplier = QStringLiteral("宏达");
// Store number 1, where the stock is; kOtherStore is number 2 and starts with none.
inline const QString kStore = QStringLiteral("一号库");
inline const QString kOtherStore = QStringLiteral("二号库");
// Not among the rows of addReferences(): addPurchaseContract() has to be called before a document
// names it.
inline const QString kPurchaseContract = QStringLiteral("GXHT240301001");

// A site, a carpenter on it, the two contract parties and an effective
// open sub-contract between them, suppliers of each kind with an unpaid
// delivery of the goods supplier, two stores and their stock.
inline void addReferences(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号) VALUES ('1', ?, 'P1')"), {kSite});
    // The debt starts at 0, so a repayment needs owesWhatIsRepaid() first. The 工资类型 is a daily
    // wage, which wageSheet() replaces on its own line by piecework.
    db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额, 基本工资, 工资类型) "
                           "VALUES ('E1', ?, ?, ?, 0, 100, '日工资')"),
            {kPerson, kTrade, kSite});
    db.exec(QStringLiteral("INSERT INTO 分包商(编号, 分包商名称, 法人代表, 法人职务, 电话, 地址) VALUES "
                           "('FBS001', ?, '李法人', '经理', '1', '杭州'), ('FBS002', ?, '王法人', '经理', '2', '杭州')"),
            {kCompany, kBuilder});
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) VALUES "
                           "(1, '00100', ?, ?, 100, 1), (2, '00010', ?, ?, 100, 1), (3, '10000', ?, ?, 100, 1)"),
            {kAssetSupplier, kAssetSupplier, kLessor, kLessor, kGoodsSupplier, kGoodsSupplier});
    // The one delivery not tied to a purchase contract. It is unpaid and dated the first of March,
    // which puts its 1000 inside the period of supplierSettlement().
    db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 状态, 级别) "
                           "VALUES ('RK240301001', ?, ?, '钢筋', 1000, '未付', ?, 1, 0)"),
            {QDate(2024, 3, 1), kGoodsSupplier, kSite});
    // The numbers 1 and 2 are the ones maker() lists as its stores and the stock rows below refer
    // to.
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?), (2, ?)"), {kStore, kOtherStore});
    // The 金额 of a row is quantity by average price: 100 at 10 gives 1000, 100 at 2 gives 200.
    // Names, specs and units have to match those in the material documents letter for letter. Row
    // 9004 holds the same 钢筋 in the second store at quantity 0, ready to take what transfer()
    // moves.
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额) VALUES "
                           "(9001, '大材', '', '钢筋', 'Φ12', '吨', 100, 1, 10, 1000), "
                           "(9002, '零星材料', '', '钉子', '50mm', '盒', 100, 1, 10, 1000), "
                           "(9003, '租赁材料', '架管', '钢管', '6', '根', 100, 1, 2, 200), "
                           "(9004, '大材', '', '钢筋', 'Φ12', '吨', 0, 2, 10, 0)"));
    // The parties are given by their 编号 in 分包商, FBS001 as party A and FBS002 as party B, while the
    // documents give them by name.
    db.exec(QStringLiteral("INSERT INTO 合同表(编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 状态, 结算标志, 级别, 合同金额, "
                           "付款限额, 质保金) VALUES (?, '分包合同', ?, 'FBS001', 'FBS002', 1, -1, 0, 100000, 80, 5000)"),
            {kContract, kSite});
}

// Every store's answers given: the questions a save asks are answered yes.
// The maker of every document: a user of 一号工地 and both its stores who
// holds every function.
inline common::Session maker()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = kUser;
    // One character for each function, all set. A function numbered above 166 would have no
    // character here, so the length has to grow with the functions.
    s.functionList = QString(166, u'1');
    s.sites = {kSite};
    // The 编号 of kStore and kOtherStore in 库房信息表, not their names.
    s.stores = {1, 2};
    return s;
}

// Returned by value, so a test that wants another answer can change its own copy.
inline common::Answers allYes()
{
    common::Answers yes;
    yes.answered = true;
    yes.yes = {0};
    return yes;
}

// ------------------------------------------------------------ money and people

inline employees::Fine fine()
{
    employees::Fine f;
    f.site = kSite;
    f.department = kTrade;
    f.person = kPerson;
    f.reason = QStringLiteral("未戴安全帽");
    f.amount = QStringLiteral("50");
    f.capitals = QStringLiteral("伍拾元整");
    f.way = employees::kFromPay;
    f.date = QStringLiteral("2024-03-01");
    return f;
}

// Carries the days but no amount, which stays as the type leaves it.
inline employees::WageSettlement wageSettlement()
{
    employees::WageSettlement w;
    w.site = kSite;
    w.department = kTrade;
    w.person = kPerson;
    w.date = QStringLiteral("2024-03-31");
    w.way = QStringLiteral("现金");
    w.days = QStringLiteral("10");
    return w;
}

// 20 days at 150 make the 3000. The wage of 150 is the slip's own and differs from the 100 stored
// for E1. The date is the last day of the month the slip is for.
inline employees::WageSlip wageSlip()
{
    employees::WageSlip w;
    w.date = QStringLiteral("2024-03-31");
    w.amount = QStringLiteral("3000");
    w.person = kPerson;
    w.way = QStringLiteral("现金");
    w.department = kTrade;
    w.site = kSite;
    w.year = QStringLiteral("2024");
    w.month = QStringLiteral("3");
    w.baseWage = QStringLiteral("150");
    w.days = QStringLiteral("20");
    return w;
}

// Paid by the piece (a wage no rule figures from days): its save asks
// nothing about days no one attended.
inline employees::WageSheet wageSheet()
{
    employees::WageSheetLine l;
    l.department = kTrade;
    l.person = kPerson;
    // Differs from the 日工资 stored for E1 on purpose: what counts for this sheet is the type on the
    // line.
    l.wageType = QStringLiteral("计件");
    l.baseWage = QStringLiteral("100");
    l.days = QStringLiteral("10");
    // 10 at the base wage of 100.
    l.amount = QStringLiteral("1000");
    employees::WageSheet w;
    w.site = kSite;
    w.year = QStringLiteral("2024");
    w.month = QStringLiteral("3");
    w.way = QStringLiteral("现金");
    // The sheet is for March and dated in the next month, so its date and its year and month are
    // separate facts.
    w.date = QStringLiteral("2024-04-05");
    w.lines = {l};
    return w;
}

// A new person: the number E9 and the name are not those of E1, so the two can stand side by side.
// The wage has a decimal part, given as text as it would be typed.
inline employees::Employee employee()
{
    employees::Employee e;
    e.number = QStringLiteral("E9");
    e.name = QStringLiteral("赵六");
    e.department = kTrade;
    e.site = kSite;
    e.baseWage = QStringLiteral("1500.5");
    return e;
}

// One line that gives just the department and the person, those of E1; the rest of the line keeps
// its defaults.
inline employees::AttendanceSheet attendanceDay()
{
    employees::AttendanceLine l;
    l.department = kTrade;
    l.person = kPerson;
    employees::AttendanceSheet a;
    a.site = kSite;
    a.date = QStringLiteral("2024-03-01");
    a.lines = {l};
    return a;
}

// The head counts are text, as typed, and the contractor is party B of the sub-contract.
inline employees::TeamAttendanceRecord teamAttendance()
{
    employees::TeamAttendanceRecord r;
    r.contractor = kBuilder;
    r.team = QStringLiteral("木工组");
    r.date = QStringLiteral("2024-02-01");
    r.skilled = QStringLiteral("3");
    r.helpers = QStringLiteral("2");
    r.site = kSite;
    r.remark = QStringLiteral("无");
    return r;
}

// A document of the money kind: a person's loan or repayment, or a
// subject's expense or receipt.
inline finance::MoneyDocument moneyDocument(const finance::MoneyDocumentKind& kind)
{
    finance::MoneyDocument d;
    d.date = QDate(2024, 3, 5);
    d.amount = QStringLiteral("1000");
    d.remark = QStringLiteral("三月");
    d.site = kSite;
    // Set for both sorts of kind, also where a person is given; entered() clears it again.
    d.subject = QStringLiteral("办公用品");
    d.way = common::kCashWay;
    // A kind without a person leaves category, department and person empty. With one, the category
    // comes from the kind itself, so a new kind needs no case here.
    if (kind.person) {
        d.category = kind.person->debtCategory;
        d.department = kTrade;
        d.person = kPerson;
    }
    return d;
}

// A document that lowers its person's debt finds him owing what it repays:
// no debt falls below nothing.
inline void owesWhatIsRepaid(Db& db, const finance::MoneyDocumentKind& kind)
{
    // A negative sign means the document takes its amount off the debt. 1000 is just the amount of
    // moneyDocument(), so saving it brings the debt to 0. The row of E1 must exist, or the update
    // changes nothing; for other kinds the database is left alone.
    if (kind.person && kind.person->debtSign < 0)
        db.exec(QStringLiteral("UPDATE 员工表 SET 欠款金额 = 1000 WHERE 编号 = 'E1'"));
}

// What the combined loan and repayment window enters on one of its tabs.
inline finance::MoneyDocument entered(const finance::MoneyDocumentKind& kind)
{
    finance::MoneyDocument d = moneyDocument(kind);
    d.department.clear();
    d.subject.clear();
    d.handler = QStringLiteral("李四");
    return d;
}

// The account bankMovement() deposits into.
inline finance::BankAccount bankAccount()
{
    finance::BankAccount a;
    a.account = QStringLiteral("6222");
    a.bank = QStringLiteral("工商银行");
    a.balance = QStringLiteral("1000");
    return a;
}

inline finance::BankMovement bankMovement()
{
    finance::BankMovement m;
    m.kind = QStringLiteral("存款");
    m.amount = QStringLiteral("500");
    m.date = QStringLiteral("2024-03-05");
    m.account = QStringLiteral("6222");
    m.bank = QStringLiteral("工商银行");
    m.site = kSite;
    return m;
}

// ------------------------------------------------------------ contracts

inline contracts::ContractPayment contractPayment()
{
    contracts::ContractPayment p;
    p.site = kSite;
    p.kind = contracts::kAdvance;
    p.contract = kContract;
    p.party = kBuilder;
    p.amount = QStringLiteral("800");
    p.capitals = QStringLiteral("捌佰元整");
    p.way = QStringLiteral("现金");
    p.date = QDate(2024, 3, 15);
    return p;
}

// A second contract between the parties of the stored one, so both names are found in 分包商.
inline contracts::Contract contract()
{
    contracts::Contract c;
    c.isNew = true;
    c.kind = QStringLiteral("分包合同");
    c.site = kSite;
    c.partyA = kCompany;
    c.partyB = kBuilder;
    c.paymentLimit = QStringLiteral("80");
    c.retention = QStringLiteral("500");
    c.amount = QStringLiteral("250");
    c.signedText = QStringLiteral("2024-03-05");
    // The values go by position, so a member added to the line type in between shifts them. 10 by
    // 25 gives 250, which is also the amount of the whole contract.
    c.lines = {{QString(), QStringLiteral("瓦工"), QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("平方米"),
                QStringLiteral("250"), QString()}};
    return c;
}

inline contracts::ClaimItem claimItem()
{
    contracts::ClaimItem c;
    c.name = QStringLiteral("窝工");
    c.unit = QStringLiteral("工日");
    c.price = QStringLiteral("120");
    return c;
}

// The name is not one of the two parties already stored, so it comes in as a new one.
inline contracts::Party party()
{
    contracts::Party p;
    p.name = QStringLiteral("永安劳务");
    p.legal = QStringLiteral("钱法人");
    p.legalTitle = QStringLiteral("经理");
    p.phone = QStringLiteral("3");
    p.address = QStringLiteral("宁波");
    return p;
}

// A reward on the open sub-contract.
inline contracts::Adjustment reward()
{
    contracts::Adjustment a;
    a.contract = kContract;
    a.date = QDate(2024, 3, 6);
    // Keyed by the names of the columns, not by members, so a misspelt key compiles and is noticed
    // only when the document is used.
    a.values = {{QStringLiteral("奖励原因"), QStringLiteral("提前完工")}, {QStringLiteral("金额"), QStringLiteral("300")}};
    return a;
}

// The sub-contract's one line of 900, which its settlement settles.
inline void addWorkLine(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 合同明细表(合同编号, 序号, 项目名称, 工作量, 单价, 单位, 金额, bz1) "
                           "VALUES (?, 1, '瓦工', 10, 90, '平方米', 900, '备')"),
            {kContract});
}

// The settlement panel as choosing the sub-contract fills it; nothing
// when the store will not offer it.
inline std::optional<contracts::WorksSettlement> worksSettlement(Db& db, const common::Session& s,
                                                                 common::Refusal* refusal)
{
    // The figures are read now: work lines or adjustments stored after this call are not in the
    // document. When the store refuses, the reason is left to it to put in refusal and the caller
    // gets nothing, so the result has to be tested before use.
    const std::optional<contracts::WorksSettlementChoice> c = contracts::WorksSettlementStore(db, s).choose(kContract, refusal);
    if (!c)
        return std::nullopt;
    using common::plainNumber;
    contracts::WorksSettlement w;
    w.contract = kContract;
    w.site = c->site;
    w.party = c->party;
    // The panel holds its figures as text, so the store's numbers go through plainNumber() here
    // and in the figures that follow.
    w.actualAmount = plainNumber(c->agreedAmount);
    w.retention = plainNumber(c->retention);
    w.increases = plainNumber(c->sums.increases);
    w.decreases = plainNumber(c->sums.decreases);
    w.claims = plainNumber(c->sums.claims);
    w.rewards = plainNumber(c->sums.rewards);
    w.paid = plainNumber(c->sums.paid);
    w.amount = plainNumber(c->settlementAmount);
    w.capitals = QStringLiteral("捌佰伍拾元整");
    // Worked out from the amount text, so it must come after w.amount is set.
    w.paymentState = contracts::worksSettlementPaymentState(w.amount);
    w.paymentWay = QStringLiteral("现金");
    w.maker = s.personName;
    // Written without leading zeros, unlike most dates here, so the store has to read this form as
    // well.
    w.dateText = QStringLiteral("2024-5-1");
    w.lines = c->lines;
    return w;
}

// ------------------------------------------------------------ suppliers

inline suppliers::SupplierPayment supplierPayment()
{
    suppliers::SupplierPayment p;
    p.date = QDate(2024, 3, 20);
    p.kind = QStringLiteral("大材");
    p.supplier = kGoodsSupplier;
    p.way = QStringLiteral("现金");
    p.amount = QStringLiteral("100");
    p.paymentClass = QStringLiteral("应付");
    p.site = kSite;
    return p;
}

// The goods supplier's March: the unpaid delivery of 1000 settled.
inline suppliers::SupplierSettlement supplierSettlement()
{
    suppliers::SupplierSettlement t;
    t.supplier = kGoodsSupplier;
    t.site = kSite;
    t.period = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    t.unpaid = QStringLiteral("1000");
    t.paid = QStringLiteral("0");
    t.amount = QStringLiteral("1000");
    t.paidFlag = QStringLiteral("未付");
    t.settledOn = QDate(2024, 4, 5);
    return t;
}

// A purchase contract of the goods supplier with one line and one delivery.
inline void addPurchaseContract(Db& db)
{
    const QString& c = kPurchaseContract;
    // The 结算标志 is 0 in this table, where the sub-contract in 合同表 has -1; the two are not
    // interchangeable.
    db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 乙方, 工地名称, 状态, 级别, 结算标志) VALUES (?, ?, ?, 1, 0, 0)"),
            {c, kGoodsSupplier, kSite});
    db.exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) "
                           "VALUES (?, '大材', '钢筋', 'Φ12', '吨', 20, 10, 200)"),
            {c});
    db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 总量, 金额, 付款标志, 付款方式, 工地名称, "
                           "合同编号, 状态, 级别) VALUES ('RK240302001', '2024-03-02', ?, '钢筋', 'Φ12', 10, 100, '未付', "
                           "'现金', ?, ?, 1, 0)"),
            {kGoodsSupplier, kSite, c});
}

// That contract settled as the page shows its figures.
inline purchasing::PurchaseContractSettlement contractSettlement(purchasing::PurchaseContractSettlementStore& store)
{
    // Read from the store when called, so the contract and its delivery have to be stored first,
    // and a delivery stored later makes the document out of date.
    const purchasing::PurchaseContractSettlementFigures f = store.figures(kGoodsSupplier, kPurchaseContract);
    purchasing::PurchaseContractSettlement t;
    t.supplier = kGoodsSupplier;
    t.contract = kPurchaseContract;
    t.actual = common::plainNumber(f.actual);
    t.paid = common::plainNumber(f.paid);
    t.amount = common::plainNumber(f.amount());
    t.paidFlag = QStringLiteral("未付");
    t.settledOn = QStringLiteral("2024-4-5");
    // Taken from the same read as the amounts above, so the rows and the sums belong together.
    t.shownOpenRows = f.openRows;
    return t;
}

// Filled by position: the lessor comes first and the last member is left empty.
inline suppliers::ToolRecord tool()
{
    return {kLessor, QStringLiteral("自卸车"), QStringLiteral("粤A12345"), QStringLiteral("20"), {}};
}

inline suppliers::PriceRecord price()
{
    // The empty braces hold the place of a member left at its default; without them 吨 would land
    // one place too early.
    return {QStringLiteral("大材"), kGoodsSupplier, QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("12.5"),
            {}, QStringLiteral("吨")};
}

inline suppliers::SupplierRecord supplier()
{
    suppliers::SupplierRecord r;
    // The same code as in the stored row of kGoodsSupplier, turned into the ticks the record
    // holds; the name is one not stored yet.
    r.kinds = suppliers::kindTicks(QStringLiteral("10000"));
    r.name = QStringLiteral("永兴钢材");
    r.limit = QStringLiteral("80");
    return r;
}

// ------------------------------------------------------------ assets and machinery

inline assets::Purchase assetPurchase()
{
    assets::Purchase p;
    p.date = QDate(2024, 3, 1);
    p.invoice = QStringLiteral("FP-1");
    p.supplier = kAssetSupplier;
    p.name = QStringLiteral("塔吊");
    p.spec = QStringLiteral("QTZ40");
    p.unit = QStringLiteral("台");
    p.quantity = QStringLiteral("5");
    p.price = QStringLiteral("1000");
    p.amount = QStringLiteral("5000");
    p.paidFlag = assets::kUnpaid;
    p.site = kSite;
    return p;
}

// One line over the whole of March. One machine with one priced quantity at 300 gives the 300, so
// a test that changes a quantity or the price changes the amount with it.
inline machinery::MachineryRental machineryRental()
{
    machinery::RentalLine l;
    l.machine = QStringLiteral("塔吊");
    l.unit = QStringLiteral("台");
    l.quantity = QStringLiteral("1");
    l.pricing = QStringLiteral("天");
    l.price = QStringLiteral("300");
    l.pricedQuantity = QStringLiteral("1");
    l.start = QDate(2024, 3, 1);
    l.end = QDate(2024, 3, 31);
    l.amount = QStringLiteral("300");
    machinery::MachineryRental r;
    r.date = QDate(2024, 3, 1);
    r.site = kSite;
    r.lessor = kLessor;
    r.paidFlag = machinery::kUnpaid;
    r.paymentWay = QStringLiteral("现金");
    r.handler = QStringLiteral("李四");
    r.lines = {l};
    return r;
}

// Quantity, price and amount are numbers here, not text: 2 at 150 make 300. The haulier is the
// lessor's row in 原材料供应商.
inline machinery::HaulageLine haulage()
{
    machinery::HaulageLine l;
    l.date = QDate(2024, 3, 2);
    l.haulier = kLessor;
    l.origin = QStringLiteral("砂场");
    l.destination = QStringLiteral("工地");
    l.quantity = 2;
    l.vehicle = QStringLiteral("自卸车");
    l.site = kSite;
    l.price = 150;
    l.amount = 300;
    l.unit = QStringLiteral("车");
    return l;
}

// ------------------------------------------------------------ purchasing

inline purchasing::Budget budget()
{
    // Filled by position, the empty second value being a member that this line leaves blank. 10 at
    // 5 give 50.
    purchasing::BudgetLine l{QStringLiteral("大材"), QString(), QStringLiteral("钢筋"), QStringLiteral("Φ12"),
                             QStringLiteral("吨"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("50")};
    purchasing::Budget b;
    b.name = QStringLiteral("主体");
    b.date = QStringLiteral("2024-03-01");
    b.site = kSite;
    b.maker = kUser;
    // A blank line follows the filled one, so saving this budget also goes through the store's
    // handling of empty lines.
    b.lines = {l, {}};
    return b;
}

// The amount of 25 is the sum of its one line, 10 at 2.5. Party B is the goods supplier; party A
// is the company, as in the sub-contract.
inline purchasing::PurchaseContract purchaseContract()
{
    purchasing::PurchaseContract c;
    c.dateText = QStringLiteral("2024-03-05");
    c.site = kSite;
    c.partyA = kCompany;
    c.partyB = kGoodsSupplier;
    c.paymentLimit = QStringLiteral("80");
    c.amount = QStringLiteral("25");
    c.maker = kUser;
    c.lines = {{QStringLiteral("大材"), QStringLiteral("钢材"), QStringLiteral("钢筋"), QStringLiteral("Φ12"),
                QStringLiteral("吨"), QStringLiteral("10"), QStringLiteral("2.5"), QStringLiteral("25")}};
    return c;
}

inline purchasing::PurchasePlan purchasePlan()
{
    purchasing::PurchasePlan p;
    p.planName = QStringLiteral("三月计划");
    p.date = QDate(2024, 3, 15);
    p.maker = kUser;
    p.site = kSite;
    p.category = purchasing::kBulk;
    // Filled by position, with numbers in the middle: 10 at 4 make 40.
    p.lines = {{QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("吨"), 10, 4, 40, QStringLiteral("钢材")}};
    return p;
}

// ------------------------------------------------------------ materials

// A receipt of the materials family: a header and lines of numbers the
// grid has already read.
template <class Document>
Document receipt(const QString& name, const QString& spec)
{
    // The line type is taken from the document's own lines, so the template serves any document
    // with these members and a different line type. One that lacks a member used here fails to
    // compile.
    typename decltype(Document::lines)::value_type l;
    l.name = name;
    l.spec = spec;
    l.unit = QStringLiteral("吨");
    // 4 at 2 make 8, also for the direct deliveries below.
    l.quantity = 4;
    l.price = 2;
    l.amount = 8;
    l.storeName = kStore;
    Document d;
    d.date = QDate(2024, 3, 15);
    d.site = kSite;
    d.supplier = kGoodsSupplier;
    d.paidFlag = materials::kUnpaid;
    d.buyer = QStringLiteral("李四");
    d.lines = {l};
    return d;
}
// Names the 钢筋 Φ12 that both stores have a stock row for.
inline materials::BulkReceipt bulkReceipt() { return receipt<materials::BulkReceipt>(QStringLiteral("钢筋"), QStringLiteral("Φ12")); }
inline materials::SundryReceipt sundryReceipt()
{
    return receipt<materials::SundryReceipt>(QStringLiteral("钉子"), QStringLiteral("50mm"));
}

// An exact match on the class. Whatever else a kind carries counts as sundry in the builders below
// and gets 钉子, so a kind of a third class would need a case of its own.
inline bool isBulk(const QString& category) { return category == QStringLiteral("大材"); }

// Goods that come in and are handed on in one document: it has the supplier and buyer of a receipt
// as well as the department, picker and stage of an issue. Name, spec and unit switch together, so
// they agree with a stock row of the kind's class.
inline materials::DirectDelivery directDelivery(const materials::DirectDeliveryKind& kind)
{
    const bool bulk = isBulk(kind.category);
    materials::DirectDeliveryLine l;
    l.name = bulk ? QStringLiteral("钢筋") : QStringLiteral("钉子");
    l.spec = bulk ? QStringLiteral("Φ12") : QStringLiteral("50mm");
    l.unit = bulk ? QStringLiteral("吨") : QStringLiteral("盒");
    l.quantity = 4;
    l.price = 2;
    l.amount = 8;
    l.storeName = kStore;
    materials::DirectDelivery d;
    d.date = QDate(2024, 3, 15);
    d.site = kSite;
    d.supplier = kGoodsSupplier;
    d.paidFlag = materials::kUnpaid;
    d.buyer = QStringLiteral("李四");
    d.department = QStringLiteral("木工班");
    d.picker = kPerson;
    d.stage = QStringLiteral("基础");
    d.lines = {l};
    return d;
}

// 1 out of the 100 in the first store, at the row's average price of 10, so the stock covers it.
inline materials::Loss loss()
{
    materials::Loss l;
    l.date = QDate(2024, 3, 15);
    l.site = kSite;
    l.category = QStringLiteral("大材");
    l.name = QStringLiteral("钢筋");
    l.spec = QStringLiteral("Φ12");
    l.unit = QStringLiteral("吨");
    l.quantity = 1;
    l.price = 10;
    l.amount = 10;
    l.reporter = QStringLiteral("李四");
    l.storeName = kStore;
    return l;
}

// One line out of the first store, of the kind's class of material.
inline materials::Issue issue(const materials::IssueKind& kind)
{
    const bool bulk = isBulk(kind.category);
    materials::IssueLine l;
    l.storeName = kStore;
    l.name = bulk ? QStringLiteral("钢筋") : QStringLiteral("钉子");
    l.spec = bulk ? QStringLiteral("Φ12") : QStringLiteral("50mm");
    l.unit = bulk ? QStringLiteral("吨") : QStringLiteral("盒");
    l.quantity = 1;
    l.price = 10;
    l.amount = 10;
    materials::Issue d;
    d.date = QDate(2024, 3, 15);
    d.site = kSite;
    d.department = kBuilder;
    d.stage = QStringLiteral("主体");
    d.picker = QStringLiteral("李四");
    d.maker = kUser;
    d.lines = {l};
    return d;
}

// Agrees with issue() for the same class in site, department, stage, store, material and quantity,
// so a return after that issue gives back all of it.
inline materials::ReturnLine returned(const materials::ReturnKind& kind)
{
    const bool bulk = isBulk(kind.category);
    materials::ReturnLine l;
    l.date = QDate(2024, 3, 15);
    l.site = kSite;
    l.department = kBuilder;
    l.name = bulk ? QStringLiteral("钢筋") : QStringLiteral("钉子");
    l.spec = bulk ? QStringLiteral("Φ12") : QStringLiteral("50mm");
    l.quantity = 1;
    l.stage = QStringLiteral("主体");
    l.person = QStringLiteral("李四");
    l.maker = kUser;
    l.unit = bulk ? QStringLiteral("吨") : QStringLiteral("盒");
    l.storeName = kStore;
    l.price = 10;
    l.amount = 10;
    return l;
}

// Carries a quantity and no price. The number of the loan is not set here; borrowReturn() is given
// it by the caller.
inline materials::BorrowLine borrowed()
{
    materials::BorrowLine l;
    l.date = QDate(2024, 3, 15);
    l.name = QStringLiteral("钢筋");
    l.spec = QStringLiteral("Φ12");
    l.quantity = 1;
    l.person = QStringLiteral("李四");
    l.site = kSite;
    l.department = kBuilder;
    l.unit = QStringLiteral("吨");
    l.storeName = kStore;
    l.category = QStringLiteral("大材");
    return l;
}

// Half of the loan `number` (borrowed() books one) returned now.
inline materials::BorrowReturn borrowReturn(const QString& number)
{
    materials::BorrowReturn r;
    r.number = number;
    // Half of the 1 that borrowed() takes, so 0.5 is still out and the flag has to be the one for
    // an open loan. A test that returns the whole changes both.
    r.quantity = 0.5;
    r.flag = materials::kLoanOpen;
    r.returnedBy = QStringLiteral("李四");
    r.returnDate = QDate(2024, 3, 20);
    return r;
}

// From the first store to the second, whose stock row exists.
inline materials::TransferLine transfer()
{
    materials::TransferLine l;
    l.date = QDate(2024, 3, 15);
    l.name = QStringLiteral("钢筋");
    l.spec = QStringLiteral("Φ12");
    l.unit = QStringLiteral("吨");
    l.quantity = 1;
    l.category = QStringLiteral("大材");
    l.sourceStore = kStore;
    l.targetStore = kOtherStore;
    l.sourceSite = kSite;
    l.targetSite = kSite;
    l.transferrer = QStringLiteral("李四");
    l.collector = kPerson;
    l.price = 10;
    l.amount = 10;
    return l;
}

inline masterdata::StocktakeDraft stocktake()
{
    // 100 is what row 9001 holds in the first store and 90 is 10 less, so the stocktake has a
    // difference to deal with.
    masterdata::StocktakeLine l{QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("吨"), QStringLiteral("100"),
                                QStringLiteral("90"), QString()};
    // Filled by position, with one member left empty before the date. A blank line follows the
    // filled one, as in budget().
    return {QStringLiteral("大材"), QStringLiteral("李四"), kStore, {}, QStringLiteral("2024-03-31"), {l, {}}};
}

// The 钢管 of spec 6 is row 9003, the one stock row of rental material. Count, total and rent are
// numbers, while the date is text.
inline rentals::RentalNote rentalNote()
{
    rentals::RentalLine l;
    l.name = QStringLiteral("钢管");
    l.spec = QStringLiteral("6");
    l.unit = QStringLiteral("根");
    l.count = 10;
    l.total = 10;
    l.dailyRent = 0.02;
    l.storeName = kStore;
    rentals::RentalNote n;
    n.site = kSite;
    n.lessor = kLessor;
    n.kind = rentals::kRentIn;
    n.dateText = QStringLiteral("2024-03-01");
    n.maker = kUser;
    n.handler = QStringLiteral("李四");
    n.lines = {l};
    return n;
}

// ------------------------------------------------------------ registers and site records

// A new site of a finished project.
inline masterdata::SiteForm site(Db& db)
{
    // Stored here and not by addReferences(), so call this once for a database: a second call
    // would insert the same project again.
    db.exec(QStringLiteral("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', '新城', 1)"));
    using masterdata::SiteForm;
    SiteForm form;
    // 1 is taken by kSite.
    form[SiteForm::Number] = QStringLiteral("2");
    form[SiteForm::Name] = QStringLiteral("二号工地");
    form[SiteForm::Start] = QStringLiteral("2024-01-05");
    form[SiteForm::End] = QStringLiteral("2025-06-30");
    form[SiteForm::ReceiptFlow] = QStringLiteral("根据采购计划入库");
    // Has to equal the 工程项目名称 stored above, since the form gives the project by name.
    form[SiteForm::ProjectName] = QStringLiteral("新城");
    form[SiteForm::Quantity] = QStringLiteral("3500");
    form[SiteForm::Unit] = QStringLiteral("平方米");
    return form;
}

// The one recipient is person 8, not the maker, whose number is 7. The text has a line break in
// it, so it also has to come through a save in two lines.
inline admin::NoticeEntry notice()
{
    return {QString(), QStringLiteral("停电通知"), QStringLiteral("明天停电。\n请做好准备。"), QStringLiteral("2024-05-06"),
            admin::notice::kPublished, QString(), {{QStringLiteral("8"), QStringLiteral("李四")}}};
}

// Filled by position, number first. The name is not one the stock rows use.
inline masterdata::NameFields catalogueName()
{
    return {QStringLiteral("901"), QStringLiteral("螺纹钢"), QStringLiteral("大材"), QString()};
}

inline siterecords::SiteRecord meetingMinutes()
{
    siterecords::SiteRecord r;
    // The register's columns are keys in a map, so the names must be written as the register has
    // them. The recorder is the logged-in maker.
    r.values = {{QStringLiteral("工地名称"), kSite},         {QStringLiteral("会议性质"), QStringLiteral("例会")},
                {QStringLiteral("会议主题"), QStringLiteral("进度")}, {QStringLiteral("会议地点"), QStringLiteral("项目部")},
                {QStringLiteral("参加人"), QStringLiteral("李四")},   {QStringLiteral("会议内容"), QStringLiteral("赶工")},
                {QStringLiteral("记录人"), kUser},            {QStringLiteral("日期"), QStringLiteral("2024-03-01")}};
    return r;
}

// A safety or a quality inspection: both registers share their columns.
inline siterecords::SiteRecord inspection()
{
    siterecords::SiteRecord r;
    // Goes by the register's own list, so a column that becomes required later is filled without a
    // change here.
    for (const siterecords::RequiredColumn& column : siterecords::safetyInspections().required)
        r.values.insert(column.name, QStringLiteral("有"));
    // After the loop on purpose: insert() replaces a value already there, and a required site,
    // maker or date would otherwise keep the filler 有.
    r.values.insert(QStringLiteral("工地名称"), kSite);
    r.values.insert(QStringLiteral("填表人"), kUser);
    r.values.insert(QStringLiteral("日期"), QStringLiteral("2024-03-01"));
    return r;
}

// The site's log of one day as the store starts it, with the day's weather.
inline std::variant<siterecords::SiteLog, common::Refusal> siteLog(siterecords::SiteLogStore& store)
{
    // The store decides what a new log holds. A refusal goes back to the caller as it is, so the
    // caller has to look which of the two it got.
    auto started = store.start(kSite, QDate(2024, 5, 3));
    // get_if() points into started, so the weather is set on the very log that is returned.
    if (auto* log = std::get_if<siterecords::SiteLog>(&started))
        log->dayWeather = QStringLiteral("晴");
    return started;
}

} // namespace store_documents
