#pragma once

namespace app { class WindowRegistry; }

namespace siterecords {

// 施工日志管理 with its dialog 施工日志对话框, the inspection registers FrmAQ
// and FrmZL with their archives FrmAqGd and FrmZLGd, and the meeting minutes
// FrmAZHY with its archive FrmAZHyGd.
void registerSiteRecordWindows(app::WindowRegistry& registry);

} // namespace siterecords
