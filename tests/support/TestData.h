#pragma once

// Real drawings made by other programs, which the tests read from a folder outside the
// repository: the build's AMBRELITH_TESTDATA, or the environment variable of that name when
// it is set. Every test that reads them asks folder() or path() for them, inside a test
// function or its _data() table (never while the program starts: the other test classes of
// its program do not need them). Nothing stands in for them, so without the folder the test
// fails at its first read, with one message that names the folder, and the program ends
// there: the same under CI and by hand, never a skip, a crash on a missing file, or a pass
// that compared nothing.

#include "TestHome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace testdata {

// Fails the running test and ends the program; outside a test function, says why first.
[[noreturn]] inline void fail(const QByteArray& message)
{
    if (QTest::currentTestFunction())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    else
        std::fprintf(stderr, "FAIL!  : %s\n", message.constData());
    std::fflush(nullptr);
    // Ends here rather than return a path that every following step would trip over.
    TestHome::removeNow();
    std::_Exit(EXIT_FAILURE);
}

// The folder, checked.
inline QString folder()
{
    const QString environment = qEnvironmentVariable("AMBRELITH_TESTDATA");
    const QString path = QDir::cleanPath(environment.isEmpty() ? QStringLiteral(AMBRELITH_TESTDATA) : environment);
    if (!QFileInfo(path).isDir())
        fail("The shared test drawings are missing: " + QFile::encodeName(path) +
             " is not a folder. The tests that read real drawings need it (set AMBRELITH_TESTDATA to where it is).");
    return path;
}

// A file or folder in it, by its path relative to the folder ("drawings/plan.pdf"); checked too.
inline QString path(const QString& relative)
{
    const QString path = folder() + QLatin1Char('/') + relative;
    if (!QFileInfo::exists(path))
        fail("A shared test drawing is missing: " + QFile::encodeName(path) + " is not there.");
    return path;
}
inline QString path(const char* relative)
{
    return path(QString::fromUtf8(relative));
}

} // namespace testdata
