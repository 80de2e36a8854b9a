#pragma once

// What was actually received on a purchase contract, line by line: the
// receipts and direct deliveries booked on the contract, bulk materials
// (材料入库表, 大材直进直出表: 总量) for a 大材 line and sundry ones
// (零星材料入库表, 零星材料直进直出表: 数量) for a 零星材料 line, matched on
// the (品名, 规格) pair. A material counts once: the first line of a pair
// takes its sums and a later line of the same pair none. What no line names
// counts in a line of its own. One statement reads the four tables grouped,
// however many lines the contract has.

#include <QString>
#include <vector>

namespace platform { class Db; }

namespace purchasing {

// One material as the lines name it and the receipts carry it.
struct ContractMaterial {
    QString category;   // 大材 or 零星材料 (any other class takes nothing)
    QString name;       // 品名
    QString spec;       // 规格
    bool operator==(const ContractMaterial&) const = default;
};

struct MaterialActual {
    ContractMaterial material;
    double quantity = 0;
    double amount = 0;
};

struct ContractActuals {
    std::vector<MaterialActual> perLine;    // one per given line, in order
    std::vector<MaterialActual> unmatched;  // received, on no line
};

// Which receipts count: every one booked on the contract whatever its review
// state, or only the effective ones.
enum class ActualsScope { Everything, Effective };

ContractActuals readContractActuals(platform::Db& db, const QString& contractNumber,
                                    const std::vector<ContractMaterial>& lines, ActualsScope scope);

inline const QString kBulkCategory = QStringLiteral("大材");
inline const QString kSundryCategory = QStringLiteral("零星材料");

} // namespace purchasing
