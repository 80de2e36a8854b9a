#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Each test source registers its test class; the folder's one executable
// runs them all.
struct TestEntry {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};

std::vector<TestEntry>& testRegistry();

template <typename T>
struct TestRegistrar {
    explicit TestRegistrar(const char* name)
    {
        testRegistry().push_back({name, [] { return std::make_unique<T>(); }});
    }
};

#define QUARROW_TEST(Class) static const TestRegistrar<Class> registrar_##Class(#Class);
