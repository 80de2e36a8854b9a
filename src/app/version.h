#pragma once

#include <QString>

namespace app {

// The version label shown in the main window's caption and on the login.
inline const QString kEditionText = QStringLiteral("企业版V2016.02.01");
// The build number, yyyymmdd. A database records the build it belongs to in
// MyVersion; workstations of another build may not log in.
inline constexpr int kBuildDate = 20160201;
inline const QString kMainCaption = QStringLiteral("VelkanQuarrow管理系统");

} // namespace app
