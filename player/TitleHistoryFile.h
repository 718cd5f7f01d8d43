// The title history's file under $XDG_STATE_HOME/talvoranest/: a small JSON document, written
// whole and replaced atomically, private to the user. A file that cannot be read or is not
// ours is set aside (renamed with ".damaged") with one log line, and the history starts empty.
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <optional>
#include <vector>

#include "player/TitleHistory.h"

namespace player {

Q_DECLARE_LOGGING_CATEGORY(lcTitleHistory)

// A larger file is not ours: the history at its bound is far smaller.
inline constexpr qint64 kTitleHistoryFileMax = 512 * 1024;

// $XDG_STATE_HOME/talvoranest/titles.json, or under ~/.local/state when the variable is unset
// or not an absolute path.
QString TitleHistoryPath();

// The document's bytes, and back; nothing for bytes that are not a history document.
QByteArray TitleHistoryDocument(const TitleHistory& history);
std::optional<std::vector<HeardTitle>> ParseTitleHistory(const QByteArray& document);

// The titles in the file at path, newest first; none for no file. A damaged, foreign or
// unreadable file is set aside.
std::vector<HeardTitle> ReadTitleHistory(const QString& path);
// Writes the history to path, creating the missing folders private to the user. False, with
// the file as it was, when it cannot be written.
bool WriteTitleHistory(const QString& path, const TitleHistory& history);

}  // namespace player
