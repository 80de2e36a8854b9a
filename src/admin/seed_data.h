/*
 * Declares the row types of the seed tables and hands each table out as a read-only span.
 */
#pragma once
#include <span>

namespace admin::seed {

// Rows hold bare pointers, so the text must outlive them.
struct FunctionRow { int id; const char* name; };
struct MaterialNameRow { int id; const char* name; const char* materialClass; };
struct StockItemRow { int id; const char* materialClass; const char* name; const char* spec; const char* unit; };
struct SubjectRow { int id; const char* kind; const char* name; };

// A span does not own its rows; the array behind it must outlive its use.
std::span<const FunctionRow> functions();        // 193 rows, ascending id
std::span<const MaterialNameRow> materialNames(); // 123 rows
std::span<const StockItemRow> stockItems();       // 22 rows
std::span<const SubjectRow> subjects();           // 14 rows

inline constexpr const char* kWorkflowSwitchName = "强制计划";
inline constexpr int kWorkflowSwitchValue = 1;

} // namespace admin::seed
