#include "ExportDefaults.h"

#include <QDir>
#include <exception>

#include "platform/DesktopFolder.h"

QString DefaultExportName(const QString& Benchmark, const QDateTime& When) {
  QString Safe;
  for (const QChar C : Benchmark) Safe += C.isLetterOrNumber() || C == '-' || C == '_' ? C : QChar('_');
  return "Velmora_" + Safe + "_" + When.toString("yyyyMMdd-HHmmss");
}

QString DefaultExportFolder() {
  try {
    return QString::fromStdString(platform::DesktopPath());
  } catch (const std::exception&) {
    return QDir::homePath();
  }
}
