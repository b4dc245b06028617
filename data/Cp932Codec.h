#pragma once
// CP932 as the system's converter reads and writes it, through tables made
// from that converter as they are needed: a data file of decades is read and written in
// one pass, without a converter call per line or a whole-file copy. Where
// the tables cannot answer, the converter itself has to.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// False when the converter did not behave as the tables assume; then none
// of the functions below may be used.
bool Cp932TablesReady();
// Whether the tables can write text (EncodeCp932Into); made at the first
// call. False: the converter has to write it.
bool Cp932EncodeTablesReady();

// Writes the characters of bytes to a buffer of at least bytes.size()
// characters: how many, or -1 when some byte sequence is none the
// converter reads as one character.
qsizetype DecodeCp932Into(QByteArrayView bytes, char16_t *to);

// Appends the characters of bytes to out; false (out untouched)
// when some byte sequence is none the converter reads as one character.
bool DecodeCp932Known(QByteArrayView bytes, QString &out);

// Writes the CP932 bytes the converter writes for text into a buffer of at
// least 2 × text.size() bytes: where they end, or nullptr when some
// character has no CP932 bytes that read back as it, or when
// Cp932EncodeTablesReady() is false.
char *EncodeCp932Into(QStringView text, char *to);
