#pragma once

// What was actually delivered on a purchase contract, line by line: the
// receipts and direct deliveries booked on the contract, bulk materials
// (材料入库表, 大材直进直出表: 总量) for a 大材 line and sundry ones
// (零星材料入库表, 零星材料直进直出表: 数量) for a 零星材料 line, matched on
// the (品名, 规格) pair. A material counts once: the first line of a pair
// takes its sums and a later line of the same pair none. What no line names
// counts in a line of its own. One statement reads the four tables grouped,
// however many lines the contract has.
//
// The one reader of these figures: the contract query shows them and the
// contract settlement stores them on the contract's lines.

#include <QString>
#include <vector>

namespace platform { class Db; }

namespace materials {

// One material as the lines name it and the deliveries carry it.
struct ContractMaterial {
    QString category;   // 大材 or 零星材料 (any other class takes nothing)
    QString name;       // 品名
    QString spec;       // 规格
    bool operator==(const ContractMaterial&) const = default;
};

struct MaterialActual {
    ContractMaterial material;
    double quantity = 0;   // to 15 significant digits
    double amount = 0;
    QString unit = {};     // of the deliveries: a line of its own shows it
};

struct ContractActuals {
    std::vector<MaterialActual> perLine{};     // one per given line, in order
    std::vector<MaterialActual> unmatched{};   // delivered, on no line
};

// Which deliveries count: every one booked on the contract whatever its
// review or payment state, or only the effective ones not paid yet (what a
// settlement of the contract would pay).
enum class ActualsScope { Everything, UnpaidEffective };

ContractActuals readContractActuals(platform::Db& db, const QString& contractNumber,
                                    const std::vector<ContractMaterial>& lines, ActualsScope scope);

} // namespace materials
