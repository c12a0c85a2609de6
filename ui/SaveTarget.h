#pragma once
// Where a save goes: the base of its files from the name the user chose, and the user's word
// before any file that exists is replaced.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "DetailsSource.h"

// The base of the files a save writes, from the path chosen: a typed extension that the save
// writes itself (one of Extensions, without the dot, in any case) is dropped; every other dot is
// part of the name ("run 1.5us" stays), and so is a leading one (".hidden" and ".csv" typed alone
// are names of files in the chosen folder). Empty when the path names no file.
QString SaveBase(const QString& Chosen, const QStringList& Extensions);

// Asks where to save (Source.AskSavePath), works out the files that the save would write from the
// base (Files), and where any of them exists asks once (Source.ConfirmReplace) naming every one.
// The base, or nothing when the user cancels or declines, or the path names no file (error box).
std::optional<QString> AskSaveBase(const TDetailsSource& Source, QWidget* Parent, const QString& Title,
                                   const QString& Suggested, const QString& Filter, const QStringList& Extensions,
                                   const std::function<QStringList(const QString& Base)>& Files);
