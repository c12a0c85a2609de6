#include "SaveTarget.h"

#include <QFileInfo>

QString SaveBase(const QString& Chosen, const QStringList& Extensions) {
  const qsizetype Slash = Chosen.lastIndexOf('/');
  const QString Name = Chosen.mid(Slash + 1);
  if (Name.isEmpty() || Name == "." || Name == "..") return {};
  const qsizetype Dot = Name.lastIndexOf('.');
  if (Dot <= 0) return Chosen;
  const QString Extension = Name.mid(Dot + 1);
  for (const QString& E : Extensions)
    if (Extension.compare(E, Qt::CaseInsensitive) == 0) return Chosen.left(Slash + 1 + Dot);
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
  if (!Existing.isEmpty() && !Source.ConfirmReplace(Parent, Existing)) return std::nullopt;
  return Base;
}
