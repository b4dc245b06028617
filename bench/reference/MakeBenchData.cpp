// Writes the data files the outside timing starts the program with, the
// same notes as the benchmarks':
//   make_bench_data notes N FILE        N notes of the benchmarks' shape
//   make_bench_data paragraph N FILE    one note of N characters on today,
//                                       without any line break
//   make_bench_data lines N FILE        the same with a line break every 25
// Files are written as the program writes them (CP932).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QDate>

#include "BenchNotes.h"
#include "data/EntryKey.h"
#include "data/TextFile.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_bench_data notes|paragraph|lines N FILE\n");
        return 2;
    }
    const QByteArray shape = argv[1];
    const int count = std::atoi(argv[2]);
    QStringList lines;
    if (shape == "notes") {
        lines = MakeBenchNotes(count, 42);
    } else if (shape == "paragraph" || shape == "lines") {
        const QDate today = QDate::currentDate();
        lines.append(EntryKey(0, today.year(), today.month(), today.day()) + QLatin1Char('=')
                     + MakeLongNoteText(count, shape == "lines"));
    } else {
        std::fprintf(stderr, "make_bench_data: unknown shape %s\n", argv[1]);
        return 2;
    }
    return WriteTextFile(QString::fromLocal8Bit(argv[3]), lines, TextEncoding::Cp932) ? 0 : 1;
}
