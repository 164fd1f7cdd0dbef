// kavrun-xlsread PATH: reads the first sheet of an .xls workbook and writes
// the table (or the reason it could not) to standard output for
// sheet::readFirstSheet in the program that started it.
#include "platform/sheet/sheet_reader.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return 3;
    return sheet::writeXlsAnswer(QString::fromLocal8Bit(argv[1]), &out) ? 0 : 4;
}
