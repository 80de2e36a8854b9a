// A day of every money and materials document on one connection
// (PostgreSQL): 2,000 saves, each kind in turn (receipts, issues, returns,
// losses, transfers, direct deliveries, loans of materials; expenses,
// receipts of money, loans and repayments, fines, bank movements, supplier
// and contract payments), as a site office's clerk and storekeeper send
// them, interleaved round by round with the same saves on a second
// connection that prepares each statement once and keeps it (the
// yardstick). What the program's connection keeps prepared is bounded
// (server_session.h); a day's texts must fit in it:
//
//   mixed day prepares (pg): P for T texts (limit 2 per text)
//     P: the statements the program's connection prepared by name over the
//     day, T: the texts the yardstick prepared, each once;
//   mixed day ratio (pg): R (limit 1.25)
//     the median of the rounds' times against the yardstick's;
//   mixed day session memory (pg): M MB (limit 24)
//     what the program's server process holds after the day (the process's
//     own account, as after a day of pages: server_session_bench.cpp), the
//     statements it keeps prepared included;
//   mixed day session memory with 144 kept (pg): M MB (limit 24, K KB a
//   statement)
//     the same with as many statements kept as the connection keeps at
//     most (on trial included), each costing what the yardstick's texts of
//     the day cost it on average (nearly all it took more over the day):
//     what sets their bound.

#include "bench_db.h"
#include "bench_rounds.h"
#include "store_documents.h"

#include "common/session.h"
#include "finance/loan_store.h"
#include "finance/repayment_store.h"
#include "materials/sundry_issue_store.h"
#include "materials/sundry_return_store.h"
#include "platform/db/db.h"
#include "platform/db/server_session.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace bench;
namespace docs = store_documents;

constexpr int kRounds = 10;
constexpr int kSavesPerRound = 200;
constexpr double kPreparesPerTextLimit = 2;
constexpr double kRatioLimit = 1.25;
constexpr double kSessionLimitMb = 24;

struct Save {
    const char* kind;
    std::function<common::SaveOutcome(platform::Db&, const common::Session&)> save;
};

// Every kind once; amounts small enough that the limits they are checked
// against (stock, a supplier's payable, a contract's) hold for a day.
std::vector<Save> everyKind()
{
    std::vector<Save> saves;
    const auto money = [&saves](const char* kind, const finance::MoneyDocumentKind& documentKind) {
        saves.push_back({kind, [&documentKind](platform::Db& db, const common::Session& s) {
                             return finance::MoneyDocumentStore(db, s, documentKind).save(docs::moneyDocument(documentKind));
                         }});
    };
    saves.push_back({"bulk receipt", [](platform::Db& db, const common::Session& s) {
                         return materials::BulkReceiptStore(db, s).save(docs::bulkReceipt(), docs::allYes());
                     }});
    money("expense", finance::otherExpenseKind());
    saves.push_back({"bulk issue", [](platform::Db& db, const common::Session& s) {
                         return materials::IssueStore(db, s, materials::bulkIssueKind()).save(docs::issue(materials::bulkIssueKind()));
                     }});
    money("loan", finance::loanKind());
    saves.push_back({"sundry receipt", [](platform::Db& db, const common::Session& s) {
                         return materials::SundryReceiptStore(db, s).save(docs::sundryReceipt(), docs::allYes());
                     }});
    saves.push_back({"supplier payment", [](platform::Db& db, const common::Session& s) {
                         suppliers::SupplierPayment p = docs::supplierPayment();
                         p.amount = QStringLiteral("5");
                         return suppliers::SupplierPaymentStore(db, s).save(p);
                     }});
    saves.push_back({"sundry issue", [](platform::Db& db, const common::Session& s) {
                         return materials::IssueStore(db, s, materials::sundryIssueKind())
                             .save(docs::issue(materials::sundryIssueKind()));
                     }});
    money("repayment", finance::repaymentKind());
    saves.push_back({"bulk return", [](platform::Db& db, const common::Session& s) {
                         return materials::ReturnStore(db, s, materials::bulkReturnKind())
                             .save({docs::returned(materials::bulkReturnKind())}, true, {});
                     }});
    saves.push_back({"bank movement", [](platform::Db& db, const common::Session& s) {
                         return finance::BankStore(db, s).addMovement(docs::bankMovement());
                     }});
    saves.push_back({"sundry return", [](platform::Db& db, const common::Session& s) {
                         return materials::ReturnStore(db, s, materials::sundryReturnKind())
                             .save({docs::returned(materials::sundryReturnKind())}, true, {});
                     }});
    money("money receipt", finance::receiptKind());
    saves.push_back({"loss", [](platform::Db& db, const common::Session& s) {
                         return materials::LossStore(db, s).save(docs::loss());
                     }});
    saves.push_back({"contract payment", [](platform::Db& db, const common::Session& s) {
                         contracts::ContractPayment p = docs::contractPayment();
                         p.amount = QStringLiteral("100");
                         p.capitals = QStringLiteral("壹佰元整");
                         return contracts::ContractPaymentStore(db, s).save(p);
                     }});
    saves.push_back({"transfer", [](platform::Db& db, const common::Session& s) {
                         return materials::TransferStore(db, s).save({docs::transfer()}, docs::allYes()).outcome;
                     }});
    saves.push_back({"fine", [](platform::Db& db, const common::Session& s) {
                         return employees::FineStore(db, s).save(docs::fine());
                     }});
    saves.push_back({"bulk direct delivery", [](platform::Db& db, const common::Session& s) {
                         return materials::DirectDeliveryStore(db, s, materials::bulkDirectDeliveryKind())
                             .save(docs::directDelivery(materials::bulkDirectDeliveryKind()), docs::allYes());
                     }});
    saves.push_back({"sundry direct delivery", [](platform::Db& db, const common::Session& s) {
                         return materials::DirectDeliveryStore(db, s, materials::sundryDirectDeliveryKind())
                             .save(docs::directDelivery(materials::sundryDirectDeliveryKind()), docs::allYes());
                     }});
    saves.push_back({"loan of materials", [](platform::Db& db, const common::Session& s) {
                         return materials::BorrowStore(db, s).save({docs::borrowed()}, true);
                     }});
    return saves;
}

// One connection's day, a round at a time, each kind in its turn.
class Day {
public:
    Day(platform::Db& db, const std::vector<Save>& saves) : db_(db), saves_(saves) {}
    void round()
    {
        for (int i = 0; i < kSavesPerRound; ++i, ++next_) {
            const Save& save = saves_[size_t(next_) % saves_.size()];
            const common::SaveOutcome outcome = save.save(db_, session_);
            if (!outcome.saved())
                ++refused_[save.kind];
        }
    }
    const std::map<std::string, int>& refused() const { return refused_; }

private:
    platform::Db& db_;
    const std::vector<Save>& saves_;
    const common::Session session_ = docs::maker();
    int next_ = 0;
    std::map<std::string, int> refused_;
};

int preparedOf(platform::Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt();
}

double megabytesOf(platform::Db& db)
{
    return db.scalar(QStringLiteral("SELECT SUM(total_bytes) FROM pg_backend_memory_contexts")).toDouble() / (1024 * 1024);
}

void MixedDay(benchmark::State& state)
{
    if (benchBackend() != platform::Backend::PostgreSQL) {
        state.SkipWithError("statements kept in a server session are PostgreSQL's");
        return;
    }
    BenchDb bench({docs::kSite});
    platform::Db& db = bench.db();
    docs::addReferences(db);
    db.exec(QStringLiteral("UPDATE 员工表 SET 欠款金额 = 1000000 WHERE 编号 = 'E1'"));
    db.exec(QStringLiteral("UPDATE 材料规格表 SET 数量 = 100000 WHERE 库房编号 = 1"));
    if (!finance::BankStore(db, docs::maker()).addAccount(docs::bankAccount()).saved()) {
        reportFailure(state, "mixed day", QStringLiteral("the bank account not added"));
        return;
    }
    bench.settle();
    platform::Db yardstick(db.target());
    if (!yardstick.open()) {
        reportFailure(state, "mixed day", yardstick.lastError());
        return;
    }
    yardstick.keepEveryStatement();
    const std::vector<Save> saves = everyKind();
    for (auto _ : state) {
        Day day(db, saves);
        Day yardsticks(yardstick, saves);
        const qint64 prepares = db.prepareCount();
        const qint64 yardstickPrepares = yardstick.prepareCount();
        const int keptBefore = preparedOf(yardstick);
        const double yardstickBefore = megabytesOf(yardstick);
        const Comparison c = interleave(kRounds, [&] { day.round(); }, [&] { yardsticks.round(); });
        for (const auto& [kind, count] : day.refused())
            if (count > 0) {
                reportFailure(state, "mixed day", QStringLiteral("%1 saves of the kind %2 refused").arg(count).arg(QString::fromStdString(kind)));
                return;
            }
        // Each text the yardstick prepared once; what both prepared for one
        // run alone (the unnamed statement) is the same on both.
        const int texts = preparedOf(yardstick) - keptBefore;
        const qint64 ownRuns = yardstick.prepareCount() - yardstickPrepares - texts;
        const qint64 named = db.prepareCount() - prepares - ownRuns;
        reportFigure("mixed day prepares", double(named), named <= kPreparesPerTextLimit * texts,
                     " for " + std::to_string(texts) + " texts (limit 2 per text)", 0);
        report(state, "mixed day", "a mixed day of 2,000 saves against the same with every statement kept", c,
               kSavesPerRound, kRatioLimit);
        const double megabytes = megabytesOf(db);
        reportFigure("mixed day session memory", megabytes, megabytes <= kSessionLimitMb,
                     " MB (limit " + std::to_string(int(kSessionLimitMb)) + ")", 1);
        // What a statement kept costs the server, from the yardstick's,
        // which keeps every text of the day: the program's connection with
        // as many kept as it keeps at most.
        const double perText = texts > 0 ? (megabytesOf(yardstick) - yardstickBefore) / texts : 0;
        const int most = platform::ServerSession::kKeptAtMost + platform::ServerSession::kOnTrialAtMost;
        const double atTheBound = megabytes + std::max(0, most - preparedOf(db)) * perText;
        reportFigure("mixed day session memory with " + std::to_string(most) + " kept",
                     atTheBound, atTheBound <= kSessionLimitMb,
                     " MB (limit " + std::to_string(int(kSessionLimitMb)) + ", " + std::to_string(int(perText * 1024))
                         + " KB a statement)",
                     1);
    }
}

} // namespace

BENCHMARK(MixedDay)->Iterations(1)->Unit(benchmark::kMillisecond);
