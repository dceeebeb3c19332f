#pragma once
// The windows the file book's tools open: the two file dialogs, the rebuild wizard and the
// book's folder. The forms install them (InstallForms); tests set the hooks to answer in place
// of a person.
#include <functional>

#include <QDate>
#include <QString>

#include "BookFileTools.h"

namespace zq {

// What the rebuild wizard was told.
struct TRebuildChoice
{
    TRebuildKind Kind = TRebuildKind::Blank;
    int KeepFlags = 0;
    QString TargetFile;
    bool SetDefault = true;
    bool AutoOpen = true;
};

struct TBookToolDialogs
{
    // The chosen file, empty when cancelled; suggested: the file name the dialog offers.
    std::function<QString(const QString &title, const QString &filter, const QString &suggested)> SaveFile;
    std::function<QString(const QString &title, const QString &filter)> OpenFile;
    // false when cancelled; current: the book's data file.
    std::function<bool(const QString &current, TRebuildChoice &choice)> RebuildWizard;
    std::function<void(const QString &folder)> OpenFolder;
};

// The installed hooks. Without a file dialog or the wizard their command fails with a message
// (a program of the engine alone); without OpenFolder the desktop opens the folder.
TBookToolDialogs &BookToolDialogs();

// The suffix of a backup file, which the save dialog adds to a name typed without one.
inline constexpr char BackupFileSuffix[] = "zqbk";

// The name a backup of the book file dataFile is offered under: the book's name and the day,
// "a 2026-12-18.zqbk".
QString SuggestedBackupName(const QString &dataFile, const QDate &day);

} // namespace zq
