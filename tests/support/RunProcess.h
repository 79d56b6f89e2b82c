#pragma once
// Runs a program to its end and collects its exit code and output, for tests that check what a
// command prints or writes.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct RunResult {
    int exitCode = -1; // -1: did not start, crashed or ran past the time limit
    QByteArray out;
    QByteArray err;
};

inline RunResult RunProcess(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& environment =
                                QProcessEnvironment::systemEnvironment(),
                            int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    RunResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
