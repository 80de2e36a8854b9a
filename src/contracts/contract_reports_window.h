#pragma once

// 合同报表: the five detail reports over the effective sub-documents of the
// main and sub-contracts in the user's sites (changes, receipts and
// payments, claims, rewards, settlements), narrowed by contract type, site,
// contract and period, printed with the period (Tjrq) and the user (ZBR).
// Declared on the shared report frame; the kind comes from the menu entry.

#include "ui/report_frame.h"

#include <functional>
#include <optional>

namespace contracts {

// One kind of the dialog, 1 to 5 as the menu entries number them.
struct ContractReportKind {
    int kind;
    int function;          // the permission of its menu entry
    const char* caption;   // the dialog's caption
    const char* table;
    const char* dateColumn;
    const char* order;
    const char* reportBase;
    const QString* reviewKind;   // whose effective rows it reports
};

// The kind of that number; the first for any other number.
const ContractReportKind& contractReportKind(int kind);

// 银行帐号查询 over the user's sites (工地项目选取): the picked site,
// nothing when the list was closed.
using ContractReportSitePicker = std::function<std::optional<QString>(QWidget& window)>;

common::ReportDeclaration contractReport(int kind, ContractReportSitePicker pickSite);

} // namespace contracts
