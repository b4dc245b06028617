#pragma once
// A MessageSink for the data tests: records every message and answers
// ConfirmMessage with a preset answer.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include "data/MessageSink.h"
#include "data/ScheduleData.h"

struct SinkMessage {
    QString box; // "error", "warning", "info" or "confirm"
    QString text;
    friend bool operator==(const SinkMessage &, const SinkMessage &) = default;
};

class RecordingSink : public MessageSink {
public:
    void ErrorMessage(const QString &text) override { messages.push_back({"error", text}); }
    void WarningMessage(const QString &text) override { messages.push_back({"warning", text}); }
    void InfoMessage(const QString &text) override { messages.push_back({"info", text}); }
    bool ConfirmMessage(const QString &text) override
    {
        messages.push_back({"confirm", text});
        return confirmAnswer;
    }

    std::vector<SinkMessage> messages;
    bool confirmAnswer = true;
};

inline void PrintTo(const SinkMessage &message, std::ostream *out)
{
    *out << message.box.toStdString() << ": " << message.text.toStdString();
}

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// A temporary folder, the Japanese collation the sorts are checked with, a
// recording sink and an empty note store.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    }
    QString Path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    RecordingSink sink;
    ScheduleData data;
};
