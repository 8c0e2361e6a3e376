#pragma once

// The test classes of one folder share one program. Each class keeps its own source and its
// own QTEST_MAIN (or QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN) line; in a shared program that
// line registers, under the class's name, what Qt Test's main() would do (the same
// application object, the same set-up), and the program runs the class its first argument
// names: `KitPdfTests TestPdfNumber -v2` runs as `TestPdfNumber -v2` did on its own.
// Every test program reads this header before its sources (it is part of the tests'
// precompiled header); a source with a main() of its own stays a program of its own.

#include <QTest>

class TestRegistry
{
public:
    using Run = int (*)(int argc, char* argv[]);

    // Registers a class; called while the program starts, before main().
    TestRegistry(const char* name, Run run);

    // The program's main(): runs the class named by argv[1] with the remaining arguments.
    static int run(int argc, char* argv[]);
};

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                            \
    namespace {                                                                                                        \
    int runRegistered##TestObject(int argc, char* argv[])                                                              \
    {                                                                                                                  \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    const TestRegistry registered##TestObject(#TestObject, &runRegistered##TestObject);                              \
    }
