#pragma once

#include <QString>

// Messages that stores and windows of every folder show alike.
namespace common {

inline const QString kNotAvailable = QStringLiteral("该功能窗口尚未提供。");
inline const QString kNotPermitted = QStringLiteral("您没有使用该功能的权限！");
inline const QString kConfirmDeleteRecord = QStringLiteral("您确认要删除该条记录吗！");
// The rows to print could not be written to the work table.
inline const QString kPrintDataError = QStringLiteral("打印数据出错！");
// The report could not be laid out or written (its reason is logged).
inline const QString kPrintFailed = QStringLiteral("打印失败！");

// An empty field, named as its label names it ("填写项目不能为空：领料部门！").
inline QString emptyFieldMessage(const QString& caption)
{
    return QStringLiteral("填写项目不能为空：%1！").arg(caption);
}

// A supplier typed by hand that no supplier register holds.
inline const QString kUnknownSupplier = QStringLiteral("不存在此供应商信息，请核实原材料供应商登记！");

// A document the desktop has no program for (a Word text without Word).
inline const QString kNoProgramToOpen = QStringLiteral("本机没有可以打开该文件的程序，文件保存在：%1");

} // namespace common
