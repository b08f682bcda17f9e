#include "ui/status_memo.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace kiv::ui {

namespace {
// An empty document still holds one empty block; this mark tells an empty first line from no
// line at all. Clearing the memo drops the block and the mark with it.
constexpr int RealLine = 1;

bool hasNoLine(const QPlainTextEdit* memo) {
    const QTextDocument* document = memo->document();
    return document->isEmpty() && document->firstBlock().userState() != RealLine;
}

void showEnd(QPlainTextEdit* memo) {
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
}
} // namespace

void addLine(QPlainTextEdit* memo, const QString& line) {
    const bool first = hasNoLine(memo);
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    if (!first)
        cursor.insertBlock();
    cursor.insertText(line);
    cursor.block().setUserState(RealLine);
    showEnd(memo);
}

void appendText(QPlainTextEdit* memo, const QString& text) {
    addLine(memo, text);
}

void appendToLastLine(QPlainTextEdit* memo, const QString& text) {
    if (hasNoLine(memo)) {
        addLine(memo, text);
        return;
    }
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    showEnd(memo);
}

QStringList memoLines(const QPlainTextEdit* memo) {
    if (hasNoLine(memo))
        return {};
    return memo->toPlainText().split(QChar::LineFeed);
}

} // namespace kiv::ui
