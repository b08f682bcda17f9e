#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace kiv::ui {

// The status memos grow by whole lines, like the technicians' logs they mimic; these keep the
// few ways the tool writes to them in one place.
void addLine(QPlainTextEdit* memo, const QString& line);
// Text added at the very end: a line of its own, since the memo's text ends with a line break.
void appendText(QPlainTextEdit* memo, const QString& text);
// Text added to the end of the last line (the progress dots).
void appendToLastLine(QPlainTextEdit* memo, const QString& text);
QStringList memoLines(const QPlainTextEdit* memo);

} // namespace kiv::ui
