#pragma once
// Where exported files go unless the user picks otherwise, and what they are called.
#include <QDateTime>
#include <QString>

// Default names of exported files: Velmora_<benchmark>_<yyyyMMdd-HHmmss>, the benchmark's name kept
// to letters, digits, '-' and '_' so that it can never change the folder.
QString DefaultExportName(const QString& Benchmark, const QDateTime& When);
// The desktop folder of the logs, or the home folder where there is none.
QString DefaultExportFolder();
