#pragma once
// Where a save goes: the base of its files from the name the user chose, and the user's word
// before any file that exists is replaced.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "DetailsSource.h"

// The base of the files a save writes, from the path chosen: WithoutTypedExtension of the
// extensions the save writes itself (Extensions, without the dot). Empty when the path names no
// file.
QString SaveBase(const QString& Chosen, const QStringList& Extensions);

// Asks where to save (Source.AskSavePath), works out the files that the save would write from the
// base (Files), and where any of them exists asks once (Source.ConfirmReplace) naming every one.
// The base, or nothing when the user cancels or declines, or the path names no file (error box).
std::optional<QString> AskSaveBase(const TDetailsSource& Source, QWidget* Parent, const QString& Title,
                                   const QString& Suggested, const QString& Filter, const QStringList& Extensions,
                                   const std::function<QStringList(const QString& Base)>& Files);
