#pragma once

#include "common/names.h"
#include "ui/report_frame.h"

#include <QString>
#include <functional>
#include <optional>

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace rentals {

// The three rent reports of rented materials, one window each, declared on
// the report frame:
//   租赁材料明细报表   the settlement line by line (zlclmx), with a start;
//   租赁材料统计报表   the settlement of merged lines (zlcltj), to a date;
//   租赁材料结余清单报表 what is still out per site, lessor and material (zljyqd).
// 确定 has the store check the dates (the box at fault takes the focus) and
// fill the user's work table, then previews it with the report's formulas.
class RentReportWindow : public common::ReportFrame {
    Q_OBJECT
public:
    enum class Kind { Detail, Summary, Balance };
    using PickLessor = std::function<std::optional<QString>(QWidget& window)>;

    RentReportWindow(Kind kind, platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                     PickLessor pickLessor = {}, QWidget* parent = nullptr);

    static QString nameOf(Kind kind);
    static common::ReportDeclaration declaration(Kind kind, platform::Db& db, const common::Session& session,
                                                 PickLessor pickLessor);
};

} // namespace rentals
