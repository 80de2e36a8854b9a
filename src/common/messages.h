#pragma once

#include <QString>

// Messages that stores and windows of every folder show alike.
namespace common {

inline const QString kNotAvailable = QStringLiteral("该功能窗口尚未提供。");
inline const QString kNotPermitted = QStringLiteral("您没有使用该功能的权限！");

} // namespace common
