#include "admin/notice_store.h"
#include "admin/staff_trades_store.h"
#include "admin/user_management_store.h"
#include "assets/fixed_asset_store.h"
#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "contracts/adjustment_store.h"
#include "contracts/claim_item_store.h"
#include "contracts/party_store.h"
#include "contracts/works_settlement_store.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_store.h"
#include "employees/employee_store.h"
#include "employees/attendance_store.h"
#include "employees/fine_store.h"
#include "employees/wage_store.h"
#include "employees/wage_settlement_store.h"
#include "finance/loan_store.h"
#include "finance/money_document_store.h"
#include "finance/bank_store.h"
#include "finance/loan_repayment_entry.h"
#include "finance/repayment_store.h"
#include "employees/team_attendance_store.h"
#include "finance/opening_balance_store.h"
#include "employees/wage_rules.h"
#include "employees/wage_sheet_store.h"
#include "machinery/haulage_store.h"
#include "machinery/machinery_rental_store.h"
#include "masterdata/catalogue_store.h"
#include "masterdata/site_units_store.h"
#include "masterdata/sites_store.h"
#include "masterdata/stocktake_store.h"
#include "materials/borrow_return_store.h"
#include "materials/borrow_store.h"
#include "materials/bulk_issue_store.h"
#include "materials/bulk_receipt_store.h"
#include "materials/bulk_return_store.h"
#include "materials/direct_delivery_store.h"
#include "materials/loss_store.h"
#include "materials/transfer_store.h"
#include "materials/sundry_receipt_store.h"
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

#include "test_db.h"
#include "test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>

using common::SaveOutcome;
using common::Session;
using platform::Db;

// What every store does with a typed input the database must not see: a
// number with text after it or grouped in thousands, a NUL, half of a
// surrogate pair, a text longer than its column, a date that is none. Each
// store's otherwise valid document gets one bad input at a time; the save
// is refused naming that field, and every table the save writes, the
// ledger and the number counters are as they were. The same document
// unchanged saves, so the refusal is the bad input's.
namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kTrade = QStringLiteral("木工");
const QString kPerson = QStringLiteral("王五");
const QString kContract = QStringLiteral("FBHT240301001");
const QString kCompany = QStringLiteral("本公司");
const QString kBuilder = QStringLiteral("宏达劳务");
const QString kAssetSupplier = QStringLiteral("机械供应商");
const QString kLessor = QStringLiteral("宏远机械租赁");
const QString kGoodsSupplier = QStringLiteral("宏达");
const QString kStore = QStringLiteral("一号库");
const QString kOtherStore = QStringLiteral("二号库");

Session user()
{
    Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    s.stores = {1, 2};
    s.functionList = QString(300, u'1');
    return s;
}

// A site, a carpenter on it, the two contract parties and an effective
// open sub-contract between them.
void addFixture(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号) VALUES ('1', ?, 'P1')"), {kSite});
    db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额, 基本工资, 工资类型) "
                           "VALUES ('E1', ?, ?, ?, 0, 100, '日工资')"),
            {kPerson, kTrade, kSite});
    db.exec(QStringLiteral("INSERT INTO 分包商(编号, 分包商名称, 法人代表, 法人职务, 电话, 地址) VALUES "
                           "('FBS001', ?, '李法人', '经理', '1', '杭州'), ('FBS002', ?, '王法人', '经理', '2', '杭州')"),
            {kCompany, kBuilder});
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) VALUES "
                           "(1, '00100', ?, ?, 100, 1), (2, '00010', ?, ?, 100, 1), (3, '10000', ?, ?, 100, 1)"),
            {kAssetSupplier, kAssetSupplier, kLessor, kLessor, kGoodsSupplier, kGoodsSupplier});
    db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 状态, 级别) "
                           "VALUES ('RK240301001', ?, ?, '钢筋', 1000, '未付', ?, 1, 0)"),
            {QDate(2024, 3, 1), kGoodsSupplier, kSite});
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?), (2, ?)"), {kStore, kOtherStore});
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额) VALUES "
                           "(9001, '大材', '', '钢筋', 'Φ12', '吨', 100, 1, 10, 1000), "
                           "(9002, '零星材料', '', '钉子', '50mm', '盒', 100, 1, 10, 1000), "
                           "(9003, '租赁材料', '架管', '钢管', '6', '根', 100, 1, 2, 200), "
                           "(9004, '大材', '', '钢筋', 'Φ12', '吨', 0, 2, 10, 0)"));
    db.exec(QStringLiteral("INSERT INTO 合同表(编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 状态, 结算标志, 级别, 合同金额, "
                           "付款限额, 质保金) VALUES (?, '分包合同', ?, 'FBS001', 'FBS002', 1, -1, 0, 100000, 80, 5000)"),
            {kContract, kSite});
}

// The kinds of bad input; each store names the member that takes it.
enum class Bad { Trailing, Thousands, Exponent, Nul, LoneSurrogate, TooLong, NoDate };

// One store's save of its valid document with `member` set to `value`
// (no member: the document as it is).
using Save = std::function<SaveOutcome(Db&, const Session&, const QString& member, const QString& value)>;

struct Entry {
    const char* store;
    QStringList tables;      // what its save writes
    QString number;          // a number typed as text; empty: it types none
    QString text;            // a text and its column's width
    int width = 0;
    QString date;            // a date typed as text; empty: it types none
    Save save;
    // The field a refusal names where it is not the member itself (a line's
    // input names the lines); "*" stands for every member.
    QHash<QString, QString> refusedAs = {};
    // Rows the store's document needs beyond the common fixture.
    std::function<void(Db&)> prepare = {};
};

QString badValue(Bad bad, int width)
{
    switch (bad) {
    case Bad::Trailing: return QStringLiteral("12abc");
    case Bad::Thousands: return QStringLiteral("1,000");
    case Bad::Exponent: return QStringLiteral("1e-320");
    case Bad::Nul: return QStringLiteral("甲") + QChar(u'\0') + QStringLiteral("乙");
    case Bad::LoneSurrogate: return QStringLiteral("甲") + QChar(char16_t(0xD83D)) + QStringLiteral("乙");
    case Bad::TooLong: return QString(width + 1, u'字');
    case Bad::NoDate: return QStringLiteral("2024-02-30");
    }
    return {};
}

// ---- one adapter per store: its valid document, one member replaced

Save fineSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::Fine f;
        f.site = kSite;
        f.department = kTrade;
        f.person = kPerson;
        f.reason = QStringLiteral("未戴安全帽");
        f.amount = QStringLiteral("50");
        f.capitals = QStringLiteral("伍拾元整");
        f.way = employees::kFromPay;
        f.date = QStringLiteral("2024-03-01");
        if (member == u"amount")
            f.amount = value;
        else if (member == u"reason")
            f.reason = value;
        else if (member == u"date")
            f.date = value;
        return employees::FineStore(db, s).save(f);
    };
}

Save wageSettlementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::WageSettlement w;
        w.site = kSite;
        w.department = kTrade;
        w.person = kPerson;
        w.date = QStringLiteral("2024-03-31");
        w.way = QStringLiteral("现金");
        w.days = QStringLiteral("10");
        if (member == u"deduction")
            w.deduction = value;
        else if (member == u"person")
            w.person = value;
        else if (member == u"date")
            w.date = value;
        return employees::WageSettlementStore(db, s).save(w);
    };
}

Save contractPaymentSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        contracts::ContractPayment p;
        p.site = kSite;
        p.kind = contracts::kAdvance;
        p.contract = kContract;
        p.party = kBuilder;
        p.amount = QStringLiteral("800");
        p.capitals = QStringLiteral("捌佰元整");
        p.way = QStringLiteral("现金");
        p.date = QDate(2024, 3, 15);
        if (member == u"amount")
            p.amount = value;
        else if (member == u"contract")
            p.contract = value;
        return contracts::ContractPaymentStore(db, s).save(p);
    };
}

Save contractSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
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
        c.lines = {{QString(), QStringLiteral("瓦工"), QStringLiteral("10"), QStringLiteral("25"),
                    QStringLiteral("平方米"), QStringLiteral("250"), QString()}};
        if (member == u"retention")
            c.retention = value;
        else if (member == u"partyB")
            c.partyB = value;
        else if (member == u"signed")
            c.signedText = value;
        return contracts::ContractStore(db, s).save(c);
    };
}

Save moneyDocumentSave(const finance::MoneyDocumentKind& (*kind)())
{
    return [kind](Db& db, const Session& s, const QString& member, const QString& value) {
        const finance::MoneyDocumentKind& k = kind();
        finance::MoneyDocument d;
        d.date = QDate(2024, 3, 5);
        d.amount = QStringLiteral("1000");
        d.remark = QStringLiteral("三月");
        d.site = kSite;
        d.subject = QStringLiteral("办公用品");
        d.way = common::kCashWay;
        if (k.person) {
            d.category = k.person->debtCategory;
            d.department = kTrade;
            d.person = kPerson;
        }
        if (member == u"amount")
            d.amount = value;
        else if (member == u"remark")
            d.remark = value;
        return finance::MoneyDocumentStore(db, s, k).save(d);
    };
}

// A store whose document is a struct of typed texts: the valid document,
// and the members a case may replace.
template <class Doc>
using Members = std::vector<std::pair<const char*, QString Doc::*>>;

template <class Doc>
void replace(Doc& d, const Members<Doc>& members, const QString& member, const QString& value)
{
    for (const auto& [name, field] : members)
        if (member == QString::fromUtf8(name))
            d.*field = value;
}

Save supplierPaymentSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        suppliers::SupplierPayment p;
        p.date = QDate(2024, 3, 20);
        p.kind = QStringLiteral("大材");
        p.supplier = kGoodsSupplier;
        p.way = QStringLiteral("现金");
        p.amount = QStringLiteral("100");
        p.paymentClass = QStringLiteral("应付");
        p.site = kSite;
        replace<suppliers::SupplierPayment>(p, {{"amount", &suppliers::SupplierPayment::amount},
                                                {"remark", &suppliers::SupplierPayment::remark}},
                                            member, value);
        return suppliers::SupplierPaymentStore(db, s).save(p);
    };
}

Save fixedAssetSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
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
        replace<assets::Purchase>(p, {{"price", &assets::Purchase::price}, {"remark", &assets::Purchase::remark}}, member,
                                  value);
        return assets::FixedAssetStore(db, s).savePurchase(p);
    };
}

Save machineryRentalSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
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
        if (member == u"price")
            l.price = value;
        else if (member == u"remark")
            r.remark = value;
        r.lines = {l};
        return machinery::MachineryRentalStore(db, s).save(r);
    };
}

Save employeeSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::Employee e;
        e.number = QStringLiteral("E9");
        e.name = QStringLiteral("赵六");
        e.department = kTrade;
        e.site = kSite;
        e.baseWage = QStringLiteral("1500.5");
        replace<employees::Employee>(e, {{"baseWage", &employees::Employee::baseWage},
                                         {"address", &employees::Employee::address},
                                         {"arrival", &employees::Employee::arrival}},
                                     member, value);
        return employees::EmployeeStore(db, s).save(e);
    };
}

Save wageSlipSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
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
        replace<employees::WageSlip>(w, {{"bonus", &employees::WageSlip::bonus},
                                         {"remark", &employees::WageSlip::remark},
                                         {"date", &employees::WageSlip::date}},
                                     member, value);
        return employees::WageSlipStore(db, s).save(w);
    };
}

Save bankMovementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        finance::BankMovement m;
        m.kind = QStringLiteral("存款");
        m.amount = QStringLiteral("500");
        m.date = QStringLiteral("2024-03-05");
        m.account = QStringLiteral("6222");
        m.bank = QStringLiteral("工商银行");
        m.site = kSite;
        replace<finance::BankMovement>(m, {{"amount", &finance::BankMovement::amount},
                                           {"remark", &finance::BankMovement::remark},
                                           {"date", &finance::BankMovement::date}},
                                       member, value);
        return finance::BankStore(db, s).addMovement(m);
    };
}

Save claimItemSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        contracts::ClaimItem c;
        c.name = QStringLiteral("窝工");
        c.unit = QStringLiteral("工日");
        c.price = QStringLiteral("120");
        replace<contracts::ClaimItem>(c, {{"price", &contracts::ClaimItem::price}, {"name", &contracts::ClaimItem::name}},
                                      member, value);
        return contracts::ClaimItemStore(db, s).save(c);
    };
}

Save partySave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        contracts::Party p;
        p.name = QStringLiteral("永安劳务");
        p.legal = QStringLiteral("钱法人");
        p.legalTitle = QStringLiteral("经理");
        p.phone = QStringLiteral("3");
        p.address = QStringLiteral("宁波");
        replace<contracts::Party>(p, {{"remark", &contracts::Party::remark}}, member, value);
        return contracts::PartyStore(db, s).save(p);
    };
}

Save budgetSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        purchasing::BudgetLine l{QStringLiteral("大材"), QString(), QStringLiteral("钢筋"), QStringLiteral("Φ12"),
                                 QStringLiteral("吨"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("50")};
        purchasing::Budget b;
        b.name = QStringLiteral("主体");
        b.date = QStringLiteral("2024-03-01");
        b.site = kSite;
        b.maker = s.personName;
        if (member == u"quantity")
            l.quantity = value;
        else if (member == u"remark")
            b.remark = value;
        else if (member == u"date")
            b.date = value;
        b.lines = {l, {}};
        return purchasing::BudgetStore(db, s).save(b);
    };
}

Save purchaseContractSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        purchasing::PurchaseContract c;
        c.dateText = QStringLiteral("2024-03-05");
        c.site = kSite;
        c.partyA = kCompany;
        c.partyB = kGoodsSupplier;
        c.paymentLimit = QStringLiteral("80");
        c.amount = QStringLiteral("25");
        c.maker = s.personName;
        c.lines = {{QStringLiteral("大材"), QStringLiteral("钢材"), QStringLiteral("钢筋"), QStringLiteral("Φ12"),
                    QStringLiteral("吨"), QStringLiteral("10"), QStringLiteral("2.5"), QStringLiteral("25")}};
        replace<purchasing::PurchaseContract>(c, {{"paymentLimit", &purchasing::PurchaseContract::paymentLimit},
                                                  {"partyBAddress", &purchasing::PurchaseContract::partyBAddress},
                                                  {"date", &purchasing::PurchaseContract::dateText}},
                                              member, value);
        return purchasing::PurchaseContractStore(db, s).save(c);
    };
}

Save siteSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        db.exec(QStringLiteral("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', '新城', 1)"));
        using masterdata::SiteForm;
        SiteForm form;
        form[SiteForm::Number] = QStringLiteral("2");
        form[SiteForm::Name] = QStringLiteral("二号工地");
        form[SiteForm::Start] = QStringLiteral("2024-01-05");
        form[SiteForm::End] = QStringLiteral("2025-06-30");
        form[SiteForm::ReceiptFlow] = QStringLiteral("根据采购计划入库");
        form[SiteForm::ProjectName] = QStringLiteral("新城");
        form[SiteForm::Quantity] = QStringLiteral("3500");
        form[SiteForm::Unit] = QStringLiteral("平方米");
        const int field = SiteForm::fieldOf(member);
        if (field >= 0)
            form[SiteForm::Field(field)] = value;
        Session session = s;
        return masterdata::SitesStore(db, session).saveSite(masterdata::EditMode::New, form);
    };
}

Save teamAttendanceSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::TeamAttendanceRecord r;
        r.contractor = kBuilder;
        r.team = QStringLiteral("木工组");
        r.date = QStringLiteral("2024-02-01");
        r.skilled = QStringLiteral("3");
        r.helpers = QStringLiteral("2");
        r.site = kSite;
        r.remark = QStringLiteral("无");
        replace<employees::TeamAttendanceRecord>(r, {{"skilled", &employees::TeamAttendanceRecord::skilled},
                                                     {"remark", &employees::TeamAttendanceRecord::remark},
                                                     {"date", &employees::TeamAttendanceRecord::date}},
                                                 member, value);
        return employees::TeamAttendanceStore(db, s).saveNew({r});
    };
}

Save openingBalanceSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        return finance::OpeningBalanceStore(db, s).add(member == u"site" ? value : kSite,
                                                       member == u"amount" ? value : QStringLiteral("100"));
    };
}

Save staffTradesSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        return admin::StaffTradesStore(db, s).save(member == u"number" ? value : QStringLiteral("12"),
                                                   member == u"name" ? value : QStringLiteral("钢筋工"), true);
    };
}

Save noticeSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        admin::NoticeEntry n{QString(), QStringLiteral("停电通知"), QStringLiteral("明天停电。\n请做好准备。"),
                             QStringLiteral("2024-05-06"), admin::notice::kPublished, QString(),
                             {{QStringLiteral("8"), QStringLiteral("李四")}}};
        replace<admin::NoticeEntry>(n, {{"content", &admin::NoticeEntry::content}, {"date", &admin::NoticeEntry::dateText}},
                                    member, value);
        return admin::NoticeStore(db, s).save(n, true);
    };
}

Save toolSave()
{
    return [](Db& db, const Session&, const QString& member, const QString& value) {
        suppliers::ToolRecord r{kLessor, QStringLiteral("自卸车"), QStringLiteral("粤A12345"), QStringLiteral("20"), {}};
        replace<suppliers::ToolRecord>(r, {{"load", &suppliers::ToolRecord::load}, {"plate", &suppliers::ToolRecord::plate}},
                                       member, value);
        return suppliers::ToolStore(db).add(r);
    };
}

Save priceSave()
{
    return [](Db& db, const Session&, const QString& member, const QString& value) {
        suppliers::PriceRecord r{QStringLiteral("大材"), kGoodsSupplier, QStringLiteral("钢筋"), QStringLiteral("Φ12"),
                                 QStringLiteral("12.5"), {}, QStringLiteral("吨")};
        replace<suppliers::PriceRecord>(r, {{"price", &suppliers::PriceRecord::price}, {"remark", &suppliers::PriceRecord::remark}},
                                        member, value);
        return suppliers::PriceStore(db).add(r, {});
    };
}

Save supplierSave()
{
    return [](Db& db, const Session&, const QString& member, const QString& value) {
        suppliers::SupplierRecord r;
        r.kinds = suppliers::kindTicks(QStringLiteral("10000"));
        r.name = QStringLiteral("永兴钢材");
        r.limit = QStringLiteral("80");
        replace<suppliers::SupplierRecord>(r, {{"limit", &suppliers::SupplierRecord::limit},
                                               {"address", &suppliers::SupplierRecord::address}},
                                           member, value);
        return suppliers::SupplierStore(db).add(r);
    };
}

Save haulageSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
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
        replace<machinery::HaulageLine>(l, {{"remark", &machinery::HaulageLine::remark}}, member, value);
        std::vector<machinery::HaulageLine> lines{l};
        return machinery::HaulageStore(db, s).save(lines);
    };
}

Save wageSheetSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::WageSheetLine l;
        l.department = kTrade;
        l.person = kPerson;
        l.wageType = employees::kDailyWage;
        l.baseWage = QStringLiteral("100");
        l.days = QStringLiteral("10");
        l.amount = QStringLiteral("1000");
        employees::WageSheet w;
        w.site = kSite;
        w.year = QStringLiteral("2024");
        w.month = QStringLiteral("3");
        w.way = QStringLiteral("现金");
        w.date = QStringLiteral("2024-04-05");
        if (member == u"bonus")
            l.bonus = value;
        else if (member == u"remark")
            l.remark = value;
        else if (member == u"date")
            w.date = value;
        w.lines = {l};
        return employees::WageSheetStore(db, s).save(w);
    };
}

Save rentalNoteSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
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
        n.kind = QStringLiteral("租");
        n.dateText = QStringLiteral("2024-03-01");
        n.maker = s.personName;
        n.handler = QStringLiteral("李四");
        n.lines = {l};
        replace<rentals::RentalNote>(n, {{"remark", &rentals::RentalNote::remark}, {"date", &rentals::RentalNote::dateText}},
                                     member, value);
        return rentals::RentalNoteStore(db, s).save(n, {true, {0}});
    };
}

Save siteLogSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        siterecords::SiteLogStore store(db, s);
        auto started = store.start(kSite, QDate(2024, 5, 3));
        if (!std::holds_alternative<siterecords::SiteLog>(started))
            return SaveOutcome::refused(std::get<common::Refusal>(started));
        siterecords::SiteLog log = std::get<siterecords::SiteLog>(started);
        log.dayWeather = QStringLiteral("晴");
        replace<siterecords::SiteLog>(log, {{"production", &siterecords::SiteLog::production}}, member, value);
        return store.save(log);
    };
}

Save purchasePlanSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        purchasing::PurchasePlan p;
        p.planName = QStringLiteral("三月计划");
        p.date = QDate(2024, 3, 15);
        p.maker = s.personName;
        p.site = kSite;
        p.category = purchasing::kBulk;
        p.lines = {{QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("吨"), 10, 4, 40, QStringLiteral("钢材")}};
        replace<purchasing::PurchasePlan>(p, {{"remark", &purchasing::PurchasePlan::remark}}, member, value);
        return purchasing::PurchasePlanStore(db, s).save(p);
    };
}

// A receipt of the materials family: a header and lines of numbers the
// grid has already read; its typed texts are the header's and the lines'.
template <class Store, class Document, class Line>
Save receiptSave(const char* name, const char* spec)
{
    return [name, spec](Db& db, const Session& s, const QString& member, const QString& value) {
        Line l;
        l.name = QString::fromUtf8(name);
        l.spec = QString::fromUtf8(spec);
        l.unit = QStringLiteral("吨");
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
        if (member == u"remark")
            d.remark = value;
        else if (member == u"spec")
            l.spec = value;
        d.lines = {l};
        return Store(db, s).save(d, {true, {0}});
    };
}

Save lossSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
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
        replace<materials::Loss>(l, {{"remark", &materials::Loss::remark}}, member, value);
        return materials::LossStore(db, s).save(l);
    };
}

Save issueSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        materials::IssueLine l;
        l.storeName = kStore;
        l.name = QStringLiteral("钢筋");
        l.spec = QStringLiteral("Φ12");
        l.unit = QStringLiteral("吨");
        l.quantity = 1;
        l.price = 10;
        l.amount = 10;
        materials::Issue d;
        d.date = QDate(2024, 3, 15);
        d.site = kSite;
        d.department = kBuilder;
        d.stage = QStringLiteral("主体");
        d.picker = QStringLiteral("李四");
        replace<materials::Issue>(d, {{"remark", &materials::Issue::remark}}, member, value);
        d.lines = {l};
        return materials::BulkIssueStore(db, s).save(d, {true, {0}});
    };
}

Save returnSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        materials::ReturnLine l;
        l.date = QDate(2024, 3, 15);
        l.site = kSite;
        l.department = kBuilder;
        l.name = QStringLiteral("钢筋");
        l.spec = QStringLiteral("Φ12");
        l.quantity = 1;
        l.stage = QStringLiteral("主体");
        l.person = QStringLiteral("李四");
        l.unit = QStringLiteral("吨");
        l.storeName = kStore;
        l.price = 10;
        l.amount = 10;
        replace<materials::ReturnLine>(l, {{"remark", &materials::ReturnLine::remark}}, member, value);
        return materials::BulkReturnStore(db, s).save({l}, true, {true, {0}});
    };
}

Save borrowSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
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
        replace<materials::BorrowLine>(l, {{"remark", &materials::BorrowLine::remark}}, member, value);
        return materials::BorrowStore(db, s).save({l}, true);
    };
}

Save transferSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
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
        l.collector = QStringLiteral("王五");
        l.price = 10;
        l.amount = 10;
        replace<materials::TransferLine>(l, {{"remark", &materials::TransferLine::remark}}, member, value);
        return materials::TransferStore(db, s).save({l}, {true, {0}}).outcome;
    };
}

Save directDeliverySave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        materials::DirectDeliveryLine l;
        l.name = QStringLiteral("钢筋");
        l.spec = QStringLiteral("Φ12");
        l.unit = QStringLiteral("吨");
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
        d.picker = QStringLiteral("王五");
        d.stage = QStringLiteral("基础");
        replace<materials::DirectDelivery>(d, {{"stage", &materials::DirectDelivery::stage}}, member, value);
        d.lines = {l};
        return materials::DirectDeliveryStore(db, s, materials::bulkDirectDeliveryKind()).save(d, {true, {0}});
    };
}

Save attendanceSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::AttendanceLine l;
        l.department = kTrade;
        l.person = kPerson;
        employees::AttendanceSheet a;
        a.site = kSite;
        a.date = QStringLiteral("2024-03-01");
        if (member == u"overtime")
            l.overtime = value;
        else if (member == u"person")
            l.person = value;
        else if (member == u"date")
            a.date = value;
        a.lines = {l};
        return employees::AttendanceStore(db, s).saveDay(a);
    };
}

Save siteUnitSave()
{
    return [](Db& db, const Session&, const QString& member, const QString& value) {
        return masterdata::SiteUnitsStore(db).saveUnit(masterdata::EditMode::New, 1, 0,
                                                       member == u"name" ? value : QStringLiteral("木工班"));
    };
}

Save departmentSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        return admin::UserManagementStore(db, s).saveDepartment(QString(), member == u"groupName" ? value
                                                                                              : QStringLiteral("材料科"),
                                                                true);
    };
}

Save catalogueNameSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        masterdata::NameFields f{QStringLiteral("901"), QStringLiteral("螺纹钢"), QStringLiteral("大材"), QString()};
        replace<masterdata::NameFields>(f, {{"TxtPm1", &masterdata::NameFields::name}}, member, value);
        Session session = s;
        return masterdata::CatalogueStore(db, session).saveName(f, masterdata::CatalogueEditMode::Add);
    };
}

Save meetingMinutesSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        siterecords::SiteRecord r;
        r.values = {{QStringLiteral("工地名称"), kSite},       {QStringLiteral("会议性质"), QStringLiteral("例会")},
                    {QStringLiteral("会议主题"), QStringLiteral("进度")}, {QStringLiteral("会议地点"), QStringLiteral("项目部")},
                    {QStringLiteral("参加人"), QStringLiteral("李四")},   {QStringLiteral("会议内容"), QStringLiteral("赶工")},
                    {QStringLiteral("记录人"), s.personName},          {QStringLiteral("日期"), QStringLiteral("2024-03-01")}};
        if (!member.isEmpty())
            r.values[member] = value;
        return siterecords::SiteRecordStore(db, s, siterecords::meetingMinutes()).save(r);
    };
}

Save loanEntrySave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        finance::MoneyDocument d;
        d.date = QDate(2024, 3, 5);
        d.amount = QStringLiteral("1000");
        d.site = kSite;
        d.category = finance::loanKind().person->debtCategory;
        d.person = kPerson;
        d.way = common::kCashWay;
        d.handler = QStringLiteral("李四");
        if (member == u"amount")
            d.amount = value;
        else if (member == u"remark")
            d.remark = value;
        // The entry takes loans where the session grants the loan page.
        Session entered = s;
        entered.grantedPages = {21};   // the loan tab's entry
        return finance::LoanRepaymentEntry(db, entered, finance::loanKind()).save(d);
    };
}

Save rewardSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        contracts::Adjustment a;
        a.contract = kContract;
        a.date = QDate(2024, 3, 6);
        a.values = {{QStringLiteral("奖励原因"), QStringLiteral("提前完工")}, {QStringLiteral("金额"), QStringLiteral("300")}};
        if (member == u"remark")
            a.remark = value;
        else if (!member.isEmpty())
            a.values[member] = value;
        return contracts::AdjustmentStore(db, s, contracts::adjustmentConfig(contracts::AdjustmentKind::Reward)).save(a);
    };
}

Save supplierSettlementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        suppliers::SupplierSettlement t;
        t.supplier = kGoodsSupplier;
        t.site = kSite;
        t.period = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
        t.unpaid = QStringLiteral("1000");
        t.paid = QStringLiteral("0");
        t.amount = QStringLiteral("1000");
        t.paidFlag = QStringLiteral("未付");
        t.settledOn = QDate(2024, 4, 5);
        replace<suppliers::SupplierSettlement>(t, {{"remark", &suppliers::SupplierSettlement::remark}}, member, value);
        return suppliers::SupplierSettlementStore(db, s).settle(t);
    };
}

void addWorkLine(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 合同明细表(合同编号, 序号, 项目名称, 工作量, 单价, 单位, 金额, bz1) "
                           "VALUES (?, 1, '瓦工', 10, 90, '平方米', 900, '备')"),
            {kContract});
}

// The settlement panel as choosing the contract fills it.
Save worksSettlementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        common::Refusal refusal;
        const std::optional<contracts::WorksSettlementChoice> c =
            contracts::WorksSettlementStore(db, s).choose(kContract, &refusal);
        if (!c)
            return SaveOutcome::refused(refusal);
        using common::plainNumber;
        contracts::WorksSettlement w;
        w.contract = kContract;
        w.site = c->site;
        w.party = c->party;
        w.actualAmount = plainNumber(c->agreedAmount);
        w.retention = plainNumber(c->retention);
        w.increases = plainNumber(c->sums.increases);
        w.decreases = plainNumber(c->sums.decreases);
        w.claims = plainNumber(c->sums.claims);
        w.rewards = plainNumber(c->sums.rewards);
        w.paid = plainNumber(c->sums.paid);
        w.amount = plainNumber(c->settlementAmount);
        w.capitals = QStringLiteral("捌佰伍拾元整");
        w.paymentState = contracts::worksSettlementPaymentState(w.amount);
        w.paymentWay = QStringLiteral("现金");
        w.maker = s.personName;
        w.dateText = QStringLiteral("2024-5-1");
        w.lines = c->lines;
        replace<contracts::WorksSettlement>(w, {{"actualAmount", &contracts::WorksSettlement::actualAmount},
                                                {"remark", &contracts::WorksSettlement::remark},
                                                {"date", &contracts::WorksSettlement::dateText}},
                                            member, value);
        return contracts::WorksSettlementStore(db, s).save(w);
    };
}

const QString kPurchaseContract = QStringLiteral("GXHT240301001");

// A purchase contract of the goods supplier with one line and one delivery.
void addPurchaseContract(Db& db)
{
    const QString& contract = kPurchaseContract;
    db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 乙方, 工地名称, 状态, 级别, 结算标志) VALUES (?, ?, ?, 1, 0, 0)"),
            {contract, kGoodsSupplier, kSite});
    db.exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) "
                           "VALUES (?, '大材', '钢筋', 'Φ12', '吨', 20, 10, 200)"),
            {contract});
    db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 总量, 金额, 付款标志, 付款方式, 工地名称, "
                           "合同编号, 状态, 级别) VALUES ('RK240302001', '2024-03-02', ?, '钢筋', 'Φ12', 10, 100, '未付', "
                           "'现金', ?, ?, 1, 0)"),
            {kGoodsSupplier, kSite, contract});
}

// The contract settled as the page shows its figures.
Save contractSettlementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        const QString& contract = kPurchaseContract;
        purchasing::PurchaseContractSettlementStore store(db, s);
        const purchasing::PurchaseContractSettlementFigures f = store.figures(kGoodsSupplier, contract);
        purchasing::PurchaseContractSettlement t;
        t.supplier = kGoodsSupplier;
        t.contract = contract;
        t.actual = common::plainNumber(f.actual);
        t.paid = common::plainNumber(f.paid);
        t.amount = common::plainNumber(f.amount());
        t.paidFlag = QStringLiteral("未付");
        t.settledOn = QStringLiteral("2024-4-5");
        t.shownOpenRows = f.openRows;
        namespace F = purchasing::purchase_contract_settlement_field;
        if (member == F::kAmount)
            t.amount = value;
        else if (member == F::kRemark)
            t.remark = value;
        return store.settle(t);
    };
}

// The loan borrowSave() books, half of it returned now.
Save borrowReturnSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        materials::BorrowReturn r;
        r.number = platform::textOf(db.scalar(QStringLiteral("SELECT 编号 FROM 借用表 ORDER BY 编号")));
        r.quantity = 0.5;
        r.flag = materials::kLoanOpen;
        r.returnedBy = QStringLiteral("李四");
        r.returnDate = QDate(2024, 3, 20);
        replace<materials::BorrowReturn>(r, {{"remark", &materials::BorrowReturn::remark}}, member, value);
        return materials::BorrowReturnStore(db, s).save(r, {true, {0}});
    };
}

Save stocktakeSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        masterdata::StocktakeLine l{QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("吨"),
                                    QStringLiteral("100"), QStringLiteral("90"), QString()};
        masterdata::StocktakeDraft d{QStringLiteral("大材"), QStringLiteral("李四"), kStore, {}, QStringLiteral("2024-03-31"), {}};
        if (member == u"count")
            l.count = value;
        else if (member == u"remark")
            d.remark = value;
        else if (member == u"date")
            d.dateText = value;
        d.lines = {l, {}};
        return masterdata::StocktakeStore(db, s).save(d, {true, {0}});
    };
}

const QStringList kLedger = {QStringLiteral("资金流水表"), QStringLiteral("编号计数表"), QStringLiteral("员工表")};

std::vector<Entry> entries()
{
    return {
        {"FineStore", {QStringLiteral("罚款表")}, QStringLiteral("amount"), QStringLiteral("reason"), 100,
         QStringLiteral("date"), fineSave()},
        {"WageSettlementStore", {QStringLiteral("员工工资结算表")}, QStringLiteral("deduction"), QStringLiteral("person"), 30,
         QStringLiteral("date"), wageSettlementSave()},
        {"ContractPaymentStore", {QStringLiteral("合同付款表")}, QStringLiteral("amount"), QStringLiteral("contract"), 13,
         {}, contractPaymentSave()},
        {"ContractStore", {QStringLiteral("合同表"), QStringLiteral("合同明细表")}, QStringLiteral("retention"),
         QStringLiteral("partyB"), 30, {}, contractSave()},
        {"MoneyDocumentStore/loan", {QStringLiteral("借款表")}, QStringLiteral("amount"), QStringLiteral("remark"), 100, {},
         moneyDocumentSave(&finance::loanKind)},
        {"MoneyDocumentStore/repayment", {QStringLiteral("还款表")}, QStringLiteral("amount"), QStringLiteral("remark"), 100,
         {}, moneyDocumentSave(&finance::repaymentKind)},
        {"MoneyDocumentStore/expense", {QStringLiteral("其它支出表")}, QStringLiteral("amount"), QStringLiteral("remark"), 150,
         {}, moneyDocumentSave(&finance::otherExpenseKind)},
        {"MoneyDocumentStore/receipt", {QStringLiteral("入帐表")}, QStringLiteral("amount"), QStringLiteral("remark"), 150,
         {}, moneyDocumentSave(&finance::receiptKind)},
        {"SupplierPaymentStore", {QStringLiteral("供应商帐目明细")}, QStringLiteral("amount"), QStringLiteral("remark"), 150,
         {}, supplierPaymentSave()},
        {"FixedAssetStore", {QStringLiteral("固定资产管理表")}, QStringLiteral("price"), QStringLiteral("remark"), 100, {},
         fixedAssetSave()},
        {"MachineryRentalStore", {QStringLiteral("设备租赁表")}, QStringLiteral("price"), QStringLiteral("remark"), 100, {},
         machineryRentalSave(), {{QStringLiteral("price"), QStringLiteral("lines")}}},
        {"EmployeeStore", {QStringLiteral("员工表")}, QStringLiteral("baseWage"), QStringLiteral("address"), 100,
         QStringLiteral("arrival"), employeeSave()},
        {"WageSlipStore", {QStringLiteral("工资表")}, QStringLiteral("bonus"), QStringLiteral("remark"), 150,
         QStringLiteral("date"), wageSlipSave()},
        {"BankStore", {QStringLiteral("银行存款表")}, QStringLiteral("amount"), QStringLiteral("remark"), 200,
         QStringLiteral("date"), bankMovementSave()},
        {"ClaimItemStore", {QStringLiteral("项目表")}, QStringLiteral("price"), QStringLiteral("name"), 30, {},
         claimItemSave()},
        {"PartyStore", {QStringLiteral("分包商")}, {}, QStringLiteral("remark"), 100, {}, partySave()},
        {"BudgetStore", {QStringLiteral("材料预算表")}, QStringLiteral("quantity"), QStringLiteral("remark"), 100,
         QStringLiteral("date"), budgetSave(), {{QStringLiteral("quantity"), QStringLiteral("lines")}}},
        {"PurchaseContractStore", {QStringLiteral("供销合同表"), QStringLiteral("供销合同明细表")},
         QStringLiteral("paymentLimit"), QStringLiteral("partyBAddress"), 100, QStringLiteral("date"),
         purchaseContractSave()},
        {"SitesStore", {QStringLiteral("工地名称")}, QStringLiteral("quantity"), QStringLiteral("address"), 50,
         QStringLiteral("start"), siteSave()},
        {"TeamAttendanceStore", {QStringLiteral("班组考勤表")}, QStringLiteral("skilled"), QStringLiteral("remark"), 100,
         QStringLiteral("date"), teamAttendanceSave()},
        {"OpeningBalanceStore", {QStringLiteral("期初金额表")}, QStringLiteral("amount"), QStringLiteral("site"), 50, {},
         openingBalanceSave()},
        {"StaffTradesStore", {QStringLiteral("工种")}, QStringLiteral("number"), QStringLiteral("name"), 30, {},
         staffTradesSave()},
        {"NoticeStore", {QStringLiteral("信息发布表"), QStringLiteral("信息阅读表")}, {}, QStringLiteral("content"), 2000,
         QStringLiteral("date"), noticeSave()},
        {"ToolStore", {QStringLiteral("运输工具表")}, QStringLiteral("load"), QStringLiteral("plate"), 15, {}, toolSave()},
        {"PriceStore", {QStringLiteral("材料价格表")}, QStringLiteral("price"), QStringLiteral("remark"), 30, {}, priceSave()},
        {"SupplierStore", {QStringLiteral("原材料供应商")}, QStringLiteral("limit"), QStringLiteral("address"), 100, {},
         supplierSave(), {{QStringLiteral("address"), QStringLiteral("other")}}},
        {"HaulageStore", {QStringLiteral("运力明细表")}, {}, QStringLiteral("remark"), 150, {}, haulageSave(),
         {{QStringLiteral("*"), QStringLiteral("lines")}}},
        {"WageSheetStore", {QStringLiteral("工资表")}, QStringLiteral("bonus"), QStringLiteral("remark"), 150,
         QStringLiteral("date"), wageSheetSave(), {{QStringLiteral("bonus"), QStringLiteral("lines")},
                                                   {QStringLiteral("remark"), QStringLiteral("lines")}}},
        {"RentalNoteStore", {QStringLiteral("租赁明细表")}, {}, QStringLiteral("remark"), 100, QStringLiteral("date"),
         rentalNoteSave()},
        {"SiteLogStore", {QStringLiteral("施工日志表")}, {}, QStringLiteral("production"), 500, {}, siteLogSave()},
        {"PurchasePlanStore", {QStringLiteral("采购计划表")}, {}, QStringLiteral("remark"), 100, {}, purchasePlanSave()},
        {"BulkReceiptStore", {QStringLiteral("材料入库表")}, {}, QStringLiteral("remark"), 100, {},
         receiptSave<materials::BulkReceiptStore, materials::BulkReceipt, materials::BulkReceiptLine>("钢筋", "Φ12")},
        {"SundryReceiptStore", {QStringLiteral("零星材料入库表")}, {}, QStringLiteral("remark"), 100, {},
         receiptSave<materials::SundryReceiptStore, materials::SundryReceipt, materials::SundryReceiptLine>("钉子", "50mm")},
        {"LossStore", {QStringLiteral("材料报损表")}, {}, QStringLiteral("remark"), 50, {}, lossSave()},
        {"IssueStore", {QStringLiteral("材料出库表")}, {}, QStringLiteral("remark"), 100, {}, issueSave()},
        {"ReturnStore", {QStringLiteral("材料退库表")}, {}, QStringLiteral("remark"), 100, {}, returnSave()},
        {"BorrowStore", {QStringLiteral("借用表")}, {}, QStringLiteral("remark"), 100, {}, borrowSave()},
        {"TransferStore", {QStringLiteral("材料调拨表")}, {}, QStringLiteral("remark"), 100, {}, transferSave()},
        {"DirectDeliveryStore", {QStringLiteral("大材直进直出表")}, {}, QStringLiteral("stage"), 50, {},
         directDeliverySave()},
        {"AttendanceStore", {QStringLiteral("员工考勤表")}, QStringLiteral("overtime"), QStringLiteral("person"), 30,
         QStringLiteral("date"), attendanceSave(),
         {{QStringLiteral("overtime"), QStringLiteral("lines")}, {QStringLiteral("person"), QStringLiteral("lines")}}},
        {"SiteUnitsStore", {QStringLiteral("承包商")}, {}, QStringLiteral("name"), 50, {}, siteUnitSave()},
        {"UserManagementStore", {QStringLiteral("部门表")}, {}, QStringLiteral("groupName"), 50, {}, departmentSave()},
        {"CatalogueStore", {QStringLiteral("材料品名表")}, {}, QStringLiteral("TxtPm1"), 80, {}, catalogueNameSave()},
        {"SiteRecordStore", {QStringLiteral("会议纪要")}, {}, QStringLiteral("会议主题"), 200, QStringLiteral("日期"),
         meetingMinutesSave()},
        {"LoanRepaymentEntry", {QStringLiteral("借款表")}, QStringLiteral("amount"), QStringLiteral("remark"), 100, {},
         loanEntrySave()},
        {"AdjustmentStore", {QStringLiteral("合同奖励表")}, QStringLiteral("金额"), QStringLiteral("奖励原因"), 80, {},
         rewardSave()},
        {"SupplierSettlementStore", {QStringLiteral("供应商结算表"), QStringLiteral("材料入库表")}, {},
         QStringLiteral("remark"), 100, {}, supplierSettlementSave()},
        {"WorksSettlementStore", {QStringLiteral("合同结算表"), QStringLiteral("合同表")}, QStringLiteral("actualAmount"),
         QStringLiteral("remark"), 100, QStringLiteral("date"), worksSettlementSave(), {}, addWorkLine},
        {"PurchaseContractSettlementStore", {QStringLiteral("供应商结算表"), QStringLiteral("供销合同表"), QStringLiteral("材料入库表")},
         purchasing::purchase_contract_settlement_field::kAmount, purchasing::purchase_contract_settlement_field::kRemark, 100, {},
         contractSettlementSave(), {}, addPurchaseContract},
        {"BorrowReturnStore", {QStringLiteral("借用表")}, {}, QStringLiteral("remark"), 100, {}, borrowReturnSave(), {},
         [](Db& db) {
             if (!borrowSave()(db, user(), {}, {}).saved())
                 qFatal("the loan to return was not saved");
         }},
        {"StocktakeStore", {QStringLiteral("盘点表"), QStringLiteral("材料规格表")}, QStringLiteral("count"),
         QStringLiteral("remark"), 100, QStringLiteral("date"), stocktakeSave(), {{QStringLiteral("count"), QStringLiteral("lines")}}},
    };
}

const Entry& entryNamed(const QString& name)
{
    static const std::vector<Entry> all = entries();
    for (const Entry& e : all)
        if (name == QString::fromUtf8(e.store))
            return e;
    qFatal("no store %s", qPrintable(name));
}

// Stores that save without a typed text or number reaching the database:
// their values are picked, computed or hashed before they are written.
const QStringList kNoTypedInput = {
    QStringLiteral("ReviewLevelsStore"),                // levels picked from a list
    QStringLiteral("PasswordChangeStore"),              // the password is stored hashed
    QStringLiteral("OperationPasswordSettingsStore"),   // the same
    QStringLiteral("FtpSettingsStore"),                 // the settings file, not the database
};

// Stores that save typed input and have no case of their own in this
// table yet: each passes its texts through the shared checks, but no case
// here proves it.
const QStringList kNotYetInTable = {
};

// The classes of the program's sources below src/ (windows and frames
// aside) that answer a save with a SaveOutcome.
QStringList storesThatSave(const QString& root)
{
    static const QRegularExpression classBody(QStringLiteral("\\nclass (\\w+)[^{;]*\\{(.*?)\\n\\};"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression save(QStringLiteral("\\b(SaveOutcome|\\w+Save) \\w+\\("));
    QStringList stores;
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral("_window.h")) || path.contains(QStringLiteral("/src/ui/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = classBody.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            if (match.captured(2).contains(save))
                stores << match.captured(1);
        }
    }
    stores.sort();
    return stores;
}

// The rows of the tables a save may write, each table's rows sorted: an
// update shows as well as an insert.
QStringList snapshot(Db& db, const Entry& e)
{
    QStringList tables;
    for (const QString& table : e.tables + kLedger) {
        const platform::Rows rows = db.query(QStringLiteral("SELECT * FROM %1").arg(table));
        QStringList lines;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (const QVariant& v : rows.row(r))
                cells << platform::textOf(v);
            lines << cells.join(u'|');
        }
        lines.sort();
        tables << table + u':' + lines.join(u'\n');
    }
    return tables;
}

} // namespace

class TypedInputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badInputIsRefusedNamingItsField_data();
    void badInputIsRefusedNamingItsField();
    void validDocumentSaves_data();
    void validDocumentSaves();
    void unstorableSearchTextReachesNoDriver();
    void unstorableTextInAWriteIsRefusedAndRolledBack();
    void everyStoreThatSavesIsInTheTable();
};

void TypedInputTest::badInputIsRefusedNamingItsField_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value");
    const std::pair<Bad, const char*> numbers[] = {
        {Bad::Trailing, "text after it"}, {Bad::Thousands, "thousands"}, {Bad::Exponent, "exponent"}};
    const std::pair<Bad, const char*> texts[] = {
        {Bad::Nul, "NUL"}, {Bad::LoneSurrogate, "lone surrogate"}, {Bad::TooLong, "too long"}};
    for (const Entry& e : entries()) {
        const QString store = QString::fromUtf8(e.store);
        if (!e.number.isEmpty())
            for (const auto& [bad, name] : numbers)
                QTest::addRow("%s: %s %s", e.store, qPrintable(e.number), name) << store << e.number << badValue(bad, 0);
        for (const auto& [bad, name] : texts)
            QTest::addRow("%s: %s %s", e.store, qPrintable(e.text), name) << store << e.text << badValue(bad, e.width);
        if (!e.date.isEmpty())
            QTest::addRow("%s: %s none", e.store, qPrintable(e.date)) << store << e.date << badValue(Bad::NoDate, 0);
    }
}

void TypedInputTest::badInputIsRefusedNamingItsField()
{
    QFETCH(QString, store);
    QFETCH(QString, member);
    QFETCH(QString, value);
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    const Entry& e = entryNamed(store);
    if (e.prepare)
        e.prepare(t.db());
    const Session s = user();
    const QStringList before = snapshot(t.db(), e);

    const SaveOutcome outcome = e.save(t.db(), s, member, value);

    QVERIFY2(outcome.status == SaveOutcome::Status::Refused, qPrintable(outcome.refusal.message));
    QCOMPARE(outcome.refusal.field, e.refusedAs.value(member, e.refusedAs.value(QStringLiteral("*"), member)));
    QVERIFY(!outcome.refusal.message.contains(u'\0'));
    QCOMPARE(snapshot(t.db(), e), before);
}

void TypedInputTest::validDocumentSaves_data()
{
    QTest::addColumn<QString>("store");
    for (const Entry& e : entries())
        QTest::newRow(e.store) << QString::fromUtf8(e.store);
}

void TypedInputTest::validDocumentSaves()
{
    QFETCH(QString, store);
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    const Entry& e = entryNamed(store);
    if (e.prepare)
        e.prepare(t.db());
    const SaveOutcome outcome = e.save(t.db(), user(), QString(), QString());
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
}

// A search text the database cannot hold is refused before the statement
// is sent, on every backend alike, with the program's own words.
void TypedInputTest::unstorableSearchTextReachesNoDriver()
{
    TestDb t;
    for (const QString& text : {QStringLiteral("a") + QChar(u'\0'), QStringLiteral("b") + QChar(char16_t(0xDC00))}) {
        try {
            t->query(QStringLiteral("SELECT 编号 FROM 罚款表 WHERE 姓名 = ? ORDER BY 编号"), {text});
            QFAIL("the search ran");
        } catch (const platform::UnstorableText& e) {
            QCOMPARE(e.text(), platform::kUnstorableText);
        }
    }
    // A complete pair outside the basic plane is a character like any other.
    QVERIFY(t->query(QStringLiteral("SELECT 编号 FROM 罚款表 WHERE 姓名 = ? ORDER BY 编号"), {QStringLiteral("😀")}).isEmpty());
}

// A text no store declared still never reaches the server: the save is
// refused in the program's words (not failed) and what it wrote before
// rolls back.
void TypedInputTest::unstorableTextInAWriteIsRefusedAndRolledBack()
{
    TestDb t;
    const QString bad = QStringLiteral("甲") + QChar(u'\0');
    const SaveOutcome outcome = common::saveInTransaction(t.db(), [&] {
        t->exec(QStringLiteral("INSERT INTO 工种(编号, 名称) VALUES (1, '木工')"));
        t->exec(QStringLiteral("INSERT INTO 工种(编号, 名称) VALUES (2, ?)"), {bad});
        return SaveOutcome::done();
    });
    QCOMPARE(outcome.status, SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, platform::kUnstorableText);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 工种")).toInt(), 0);
    const common::WriteOutcome write = common::writeInTransaction(t.db(), [&]() -> QStringList {
        t->exec(QStringLiteral("DELETE FROM 工种 WHERE 名称 = ?"), {bad});
        return {};
    });
    QVERIFY(!write.ok && !write.failed);
    QCOMPARE(write.refusal.message, platform::kUnstorableText);
}

// A store added later that saves typed input and has no case above fails
// here until it gets one (or is listed as taking none).
void TypedInputTest::everyStoreThatSavesIsInTheTable()
{
    const QString root = qEnvironmentVariable("QUARROW_SOURCE_ROOT");
    QVERIFY2(QDir(root + QStringLiteral("/src")).exists(), "QUARROW_SOURCE_ROOT names no source tree");
    QSet<QString> listed;
    for (const Entry& e : entries())
        listed << QString::fromUtf8(e.store).section(u'/', 0, 0);
    const QStringList found = storesThatSave(root);
    QVERIFY(found.contains(QStringLiteral("FineStore")));
    QStringList missing;
    for (const QString& store : found)
        if (!listed.contains(store) && !kNoTypedInput.contains(store) && !kNotYetInTable.contains(store))
            missing << store;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("stores without a case: ") + missing.join(u' ')));
    for (const QString& store : kNotYetInTable + kNoTypedInput)
        QVERIFY2(found.contains(store) && !listed.contains(store), qPrintable(store + QStringLiteral(" is listed wrongly")));
}

QUARROW_TEST(TypedInputTest)
#include "typed_input_test.moc"
