#include "test_db.h"
#include "accounts/every_account.h"
#include "platform/chinese_locale.h"
#include "test_registry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

std::vector<TestEntry>& testRegistry()
{
    static std::vector<TestEntry> entries;
    return entries;
}

namespace {

const TestEntry* findClass(const char* name)
{
    for (const TestEntry& entry : testRegistry())
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

// A first argument that names a test class runs that class alone (CTest runs
// each class as its own entry); the rest goes to Qt Test as usual, e.g.
//   tests_materials BulkReceiptStoreTest savesAndPosts
// QUARROW_TEST_CLASS does the same. Without either, every class runs.
std::vector<const TestEntry*> chosenClasses(int& argc, char** argv)
{
    QByteArray only = qgetenv("QUARROW_TEST_CLASS");
    if (argc > 1 && argv[1][0] != '-' && findClass(argv[1])) {
        only = argv[1];
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    std::vector<const TestEntry*> chosen;
    if (only.isEmpty()) {
        for (const TestEntry& entry : testRegistry())
            chosen.push_back(&entry);
    } else if (const TestEntry* entry = findClass(only.constData())) {
        chosen.push_back(entry);
    }
    return chosen;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const std::vector<const TestEntry*> chosen = chosenClasses(argc, argv);
    QApplication app(argc, argv);
    platform::useChineseLocale();   // as start-up does: tests see what users see
    // Before any write: each test then proves that its writers mark the
    // accounts whose reads they change.
    accounts::declareEveryAccount(platform::OnUnmarkedWrite::Refuse);
    if (chosen.empty()) {
        std::fprintf(stderr, "no test class named %s in this executable\n", qgetenv("QUARROW_TEST_CLASS").constData());
        return 1;
    }
    QTemporaryDir dataRoot;
    qputenv("QUARROW_DATA_ROOT", dataRoot.path().toUtf8());
    std::printf("backend: %s\n", TestDb::backendName());
    std::fflush(stdout);

    int failed = 0;
    for (const TestEntry* entry : chosen) {
        std::unique_ptr<QObject> test = entry->make();
        failed += QTest::qExec(test.get(), argc, argv);
    }
    TestDb::closeServerConnection();
    return failed == 0 ? 0 : 1;
}
