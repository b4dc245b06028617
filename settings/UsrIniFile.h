#pragma once
// The program's reader and writer of INI-style settings files. The whole file
// is read when the object is made; reads and writes work on the memory copy;
// only Save touches the disk again.
#include <cstdint>
#include <optional>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// A colour as the settings file holds it: 0x00BBGGRR for a plain colour, or
// 0xFF0000nn for system colour nn. Written as a signed decimal integer.
using TColor = std::uint32_t;

// The text to integer conversion of the settings file: optional leading
// blanks, an optional sign, then decimal digits or hexadecimal digits after
// "$", "0x" or "0X". Decimal must fit a signed 32-bit integer; hexadecimal may
// use all 32 bits ("$FFFFFFFF" is -1). nullopt for anything else, including
// an empty text and trailing characters.
std::optional<std::int32_t> ParseIniInteger(QStringView text);

class UsrIniFile {
public:
    struct Section {
        QString name;
        // Raw text of every non-empty, non-comment line after the header,
        // lines without "=" included; nothing is trimmed.
        QStringList lines;
    };

    // Loads the file at once. A missing or unreadable file gives an empty
    // object; nothing is reported.
    explicit UsrIniFile(const QString &fileName);
    // Never saves.
    ~UsrIniFile() = default;
    UsrIniFile(const UsrIniFile &) = delete;
    UsrIniFile &operator=(const UsrIniFile &) = delete;

    // A write changed the memory copy since the last load or save.
    bool Modified() const { return m_modified; }
    const QString &FileName() const { return m_fileName; }
    // One entry per header read or section created, in file order then
    // creation order; equal names give separate entries.
    const QList<Section> &Sections() const { return m_sections; }

    void Clear();
    // Appends an empty section at the end, even when one of that name exists.
    // The reference stays valid until the next AddSection or Clear.
    QStringList &AddSection(const QString &name);

    // Section names and keys match without regard to letter case; the first
    // matching section and, in it, the first matching line win. A value of
    // two characters or more enclosed in double quotes is read without them.
    // An empty result gives the default.
    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // The default when the text is empty or no integer (ParseIniInteger).
    std::int32_t ReadInteger(const QString &section, const QString &key,
                             std::int32_t defaultValue) const;
    TColor ReadColor(const QString &section, const QString &key, TColor defaultValue) const;
    // Any integer other than 0 is true; text that is no integer gives the default.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    // Replaces the first line of the key in place or appends one; a missing
    // section is appended at the end of the file. Values are written bare,
    // except that line breaks become blanks, because they would split the
    // line and could forge keys or sections in the file. Sets Modified only
    // when the stored line really changes.
    void WriteString(const QString &section, const QString &key, const QString &value);
    // Signed decimal.
    void WriteInteger(const QString &section, const QString &key, std::int32_t value);
    // "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);

    // Writes the whole file in UTF-8 with a byte-order mark, CR LF after every
    // line, when Modified or force is set; otherwise returns true at once.
    // The file is replaced atomically: on failure it is left as it was, false
    // is returned with the reason in error, and Modified keeps its value.
    bool Save(bool force = false, QString *error = nullptr);

private:
    void Load();
    // -1 when no section has the name.
    qsizetype FindSection(const QString &name) const;

    bool m_modified = false;
    QString m_fileName;
    QList<Section> m_sections;
    // Case-folded name -> index of the first section of that name, so that
    // lookups stay fast in a file with very many headers.
    QHash<QString, qsizetype> m_firstSection;
};
