#include "test_db.h"
#include "test_registry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

std::vector<TestEntry>& testRegistry()
{
    static std::vector<TestEntry> entries;
    return entries;
}

// Runs every registered test class; QUARROW_TEST_CLASS picks one.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dataRoot;
    qputenv("QUARROW_DATA_ROOT", dataRoot.path().toUtf8());
    std::printf("backend: %s\n", TestDb::backendName());
    std::fflush(stdout);

    const QByteArray only = qgetenv("QUARROW_TEST_CLASS");
    int failed = 0;
    for (const TestEntry& entry : testRegistry()) {
        if (!only.isEmpty() && only != entry.name)
            continue;
        std::unique_ptr<QObject> test = entry.make();
        failed += QTest::qExec(test.get(), argc, argv);
    }
    TestDb::dropTemplates();
    return failed == 0 ? 0 : 1;
}
