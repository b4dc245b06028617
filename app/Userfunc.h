#pragma once
// Helpers every window shares: the four message boxes with their fixed
// captions, the exception box and the program's default font.
#include <functional>
#include <memory>

#include <QString>

class QFont;
class QMessageBox;
class QWidget;

enum class MessageKind { Error, Warning, Info, Confirm, Exception };

// Shows one message and returns the answer; only Confirm has one
// (true = Yes), the others return true.
using MessageAnswerer
    = std::function<bool(MessageKind kind, const QString &caption, const QString &text)>;

// The real box of a message: plain text, the fixed caption, as wide as the
// caption needs, and for a question No as the default answer.
std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString &caption,
                                            const QString &text, QWidget *parent = nullptr);

// Replaces the real message boxes, so that tests can answer them; an empty
// answerer brings the real boxes back. Returns the one replaced.
MessageAnswerer SetMessageAnswerer(MessageAnswerer answerer);

// An empty caption becomes "エラー", "警告", "確認" and "確認" respectively.
void ErrorMessage(const QString &text, const QString &caption = QString());
void WarningMessage(const QString &text, const QString &caption = QString());
void InfoMessage(const QString &text, const QString &caption = QString());
// true only when the user chose Yes; closing the box is No.
bool ConfirmMessage(const QString &text, const QString &caption = QString());
// An error that escaped a handler, under the program's title "Kalvoran".
void ShowException(const QString &text);

// Noto Sans CJK JP when it is installed, so that Japanese text looks right
// on a stock desktop; otherwise the application's font.
QFont DefaultUiFont();
