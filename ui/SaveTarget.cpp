/*
 * Turns the path a save dialog returns into the base its files are written under, then asks the
 * user once before any of those files that already exist is replaced.
 */
#include "SaveTarget.h"

#include <QFileInfo>

#include "engine/files/TypedExtension.h"

QString SaveBase(const QString& Chosen, const QStringList& Extensions) {
  // With no '/', lastIndexOf gives -1, so the whole path is the name; "/a/run.csv" gives
  // "run.csv".
  const QString Name = Chosen.mid(Chosen.lastIndexOf('/') + 1);
  if (Name.isEmpty() || Name == "." || Name == "..") return {};
  // UTF-8 there and back: the extensions are ASCII, so the rest of the name passes unchanged.
  const std::string Path = Chosen.toStdString();
  // The first extension whose WithoutTypedExtension result is shorter than the path decides the
  // base; if none is shorter, the path stays as chosen.
  for (const QString& E : Extensions)
    if (const std::string Base = WithoutTypedExtension(Path, {E.toStdString()}); Base.size() < Path.size())
      return QString::fromStdString(Base);
  return Chosen;
}

std::optional<QString> AskSaveBase(const TDetailsSource& Source, QWidget* Parent, const QString& Title,
                                   const QString& Suggested, const QString& Filter, const QStringList& Extensions,
                                   const std::function<QStringList(const QString& Base)>& Files) {
  const QString Chosen = Source.AskSavePath(Parent, Title, Suggested, Filter);
  if (Chosen.isEmpty()) return std::nullopt;
  const QString Base = SaveBase(Chosen, Extensions);
  if (Base.isEmpty()) {
    Source.ErrorBox(Parent, QString("Cannot save to \"%1\": it names no file.").arg(Chosen));
    return std::nullopt;
  }
  QStringList Existing;
  for (const QString& Path : Files(Base))
    if (QFileInfo::exists(Path)) Existing << Path;
  // One question names every existing file; declining saves nothing.
  if (!Existing.isEmpty() && !Source.ConfirmReplace(Parent, Existing)) return std::nullopt;
  return Base;
}
