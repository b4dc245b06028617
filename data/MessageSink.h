#pragma once
// Where core operations send what the user must be told. The main window
// answers with real message boxes; tests record the texts and give answers.
#include <QString>

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ErrorMessage(const QString &text) = 0;
    virtual void WarningMessage(const QString &text) = 0;
    virtual void InfoMessage(const QString &text) = 0;
    // true when the user chose Yes.
    virtual bool ConfirmMessage(const QString &text) = 0;
};
