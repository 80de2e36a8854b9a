#pragma once

// 施工日志对话框: the site and the date of a new log day. 确定 refuses a
// second log of the user's for that site and day; an accepted day comes
// back as a sheet filled with its site, 年, 月, 日, 星期 and recorder.

#include "siterecords/site_log_store.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform { class Prompter; }

namespace siterecords {

class SiteLogDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kNoSite = QStringLiteral("请选择工地名称！");
    static inline const QString kNoDate = QStringLiteral("日期不能为空，请选择或输入日期！");
    static inline const QString kReadFailed = QStringLiteral("读取施工日志失败，请稍后重试！");

    // `pickSite` writes the picked site into Cmbgd.
    SiteLogDialog(SiteLogStore& store, platform::Prompter& prompter, std::function<void(QWidget&)> pickSite,
                  QWidget* parent = nullptr);

    // The accepted day; nothing after 退出 or a refused second log.
    const std::optional<SiteLog>& started() const { return started_; }

private:
    void confirm();

    SiteLogStore& store_;
    platform::Prompter& prompter_;
    std::function<void(QWidget&)> pickSite_;
    QComboBox* site_ = nullptr;
    QPushButton* pick_ = nullptr;
    QLineEdit* date_ = nullptr;
    std::optional<SiteLog> started_;
};

} // namespace siterecords
