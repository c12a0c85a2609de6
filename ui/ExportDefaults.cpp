/*
 * Gives the suggested name and folder for exported files.
 */
#include "ExportDefaults.h"

#include <QDir>
#include <exception>

#include "engine/files/RunExport.h"
#include "platform/DesktopFolder.h"

QString DefaultExportName(const QString& Benchmark, const QDateTime& When) {
  return "Velmora_" + QString::fromStdString(SafeFileName(Benchmark.toStdString())) + "_" +
         When.toString("yyyyMMdd-HHmmss");
}

QString DefaultExportFolder() {
  // If the desktop lookup throws a std::exception, the home folder is used instead; other
  // exceptions pass on.
  try {
    return QString::fromStdString(platform::DesktopPath());
  } catch (const std::exception&) {
    return QDir::homePath();
  }
}
