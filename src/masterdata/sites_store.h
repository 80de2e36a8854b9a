#pragma once

#include "admin/site_cascade.h"
#include "common/outcome.h"
#include "masterdata/site_fields.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace masterdata {

// The project page as typed, in the order of its boxes (Txtxm 0 to 12).
struct ProjectForm {
    enum Field { Number, Name, Client, ClientRepresentative, ClientPhone, Supervisor, SupervisorRepresentative,
                 SupervisorPhone, Builder, MaterialBudget, LabourBudget, MachineryBudget, OtherBudget, FieldCount };
    // The name a refusal gives a field (common::Refusal::field), and back
    // (-1 for a name of no field).
    static QString fieldName(Field field);
    static int fieldOf(const QString& name);
    QString fields[FieldCount];
    QString& operator[](Field f) { return fields[f]; }
    const QString& operator[](Field f) const { return fields[f]; }
};

// The site page as typed.
struct SiteForm {
    enum Field { Number, Name, Floors, Structure, Quantity, Unit, Address, Start, End, Budget, ReceiptFlow,
                 PlanReviewFlow, ProjectName, MaterialBudget, LabourBudget, MachineryBudget, OtherBudget,
                 FieldCount };
    static QString fieldName(Field field);
    static int fieldOf(const QString& name);
    QString fields[FieldCount];
    QString& operator[](Field f) { return fields[f]; }
    const QString& operator[](Field f) const { return fields[f]; }
};

struct SiteNode {
    int number = 0;
    QString name;
};

struct ProjectNode {
    QString number;   // trimmed
    QString name;
    std::vector<SiteNode> sites;
};

// What a project deletion did: the outcome of each of its sites, and
// whether the project row itself went.
struct ProjectDeletion {
    std::vector<admin::SiteDeletion> sites;
    bool projectDeleted = false;
    QString refusal;  // why nothing was deleted, when nothing was tried
};

// Projects (工程项目表) and their sites (工地名称) as the sites and projects
// window reads and writes them. Every value is bound; every write is one
// transaction and answers with an outcome (Failed when the database
// failed); the reads throw platform::DbError.
class SitesStore {
public:
    static inline const QString kDateMessage =
        QStringLiteral("日期格式输入不正确，正确格式\n应为( ####-##-##)。");
    static inline const QString kCommaInName = QStringLiteral("工地名称不能包含英文逗号“,”！");
    // A number that reads as a number ("01", "12.5") is refused: say what it lacks.
    static inline const QString kProjectNumberAllDigits =
        QStringLiteral("工程项目编号不能全是数字，必须是字母或汉字与数字的组合（如XM01）！");

    SitesStore(platform::Db& db, common::Session& session, QString contractFolder = {});

    // Active projects, each with its active sites inside the user's data
    // scope; in number order.
    std::vector<ProjectNode> projectTree();
    std::optional<ProjectForm> loadProject(const QString& number);
    std::optional<SiteForm> loadSite(int number);
    // Every project's name, finished ones included, for the site's project choice.
    QStringList projectNames();
    // The number 添加 offers: one above the highest in use.
    int nextSiteNumber();

    // Nothing pending (EditMode::None) is refused with kNothingToSave.
    // Saved carries the project's number.
    common::SaveOutcome saveProject(EditMode mode, const ProjectForm& form);
    // A new site takes the next free number inside its transaction: the
    // number 添加 showed is only a preview. Saved carries the site's number.
    common::SaveOutcome saveSite(EditMode mode, const SiteForm& form);
    // The logged-in user takes a new site into his care: it joins his stored
    // site list and, once that is written, his running data scope.
    common::WriteOutcome addSiteToUser(const QString& siteName);

    // The cascade over one site, found by its number: its stored name is
    // what the other tables are matched on. Nothing when there is no such
    // site; refused, deleting nothing, without the operation password of
    // deleting a site.
    std::optional<admin::SiteDeletion> deleteSite(int number, const QString& password);
    // Deletes every site of the project, then the project row, which stays
    // when one of its sites could not be deleted. Nothing when the project
    // does not exist or its sites could not be read; refused, deleting
    // nothing, without the operation password of deleting a project.
    std::optional<ProjectDeletion> deleteProject(const QString& number, const QString& password);

private:
    std::optional<common::Refusal> checkProject(const ProjectForm& form);
    std::optional<common::Refusal> checkSite(const SiteForm& form);
    QVariantList siteValues(const SiteForm& form, const QString& projectNumber);

    platform::Db& db_;
    common::Session& session_;
    QString contractFolder_;
};

} // namespace masterdata
