// kavrun_login_picture OUT.inc: draws the login window's picture
// (shell/picture/login_picture.h) with this machine's fonts and writes its
// pixels as a C++ array for the program. Run by the build on the offscreen
// platform.
#include "shell/picture/login_picture.h"

#include "shell/picture/fonts.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavrun_login_picture OUT.inc\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    shell::useArialOrItsSubstitute(); // as the program's fonts
    const QImage image = shell::drawLoginPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray out;
    out += "// Drawn by kavrun_login_picture at build time; do not edit.\n";
    out += "constexpr int kLoginPictureWidth = " + QByteArray::number(image.width()) + ";\n";
    out += "constexpr int kLoginPictureHeight = " + QByteArray::number(image.height()) + ";\n";
    out += "alignas(16) const unsigned int kLoginPicturePixels[] = {\n";
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out += "0x" + QByteArray::number(line[x], 16) + "u,";
            if (x % 12 == 11) out += '\n';
        }
        out += '\n';
    }
    out += "};\n";
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size()) {
        std::fprintf(stderr, "kavrun_login_picture: can not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
