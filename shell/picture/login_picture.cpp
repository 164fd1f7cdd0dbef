/*
 * Paints a 220 by 250 premultiplied ARGB image: a rounded rectangle with a vertical two-colour
 * gradient, then three centred white lines of Arial text in falling sizes.
 */
#include "shell/picture/login_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace shell {

QImage drawLoginPicture() {
    QImage pm(220, 250, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the corners outside the rounded rectangle see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x6F, 0x3F, 0x9E));
    g.setColorAt(1, QColor(0x22, 0x91, 0xFF));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pm.rect(), 14, 14);
    p.setPen(Qt::white);
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(96);
    big.setBold(true);
    p.setFont(big);
    // Each text gets its own band of rows, top to bottom, so the lines never overlap.
    p.drawText(QRect(0, 20, pm.width(), 130), Qt::AlignCenter, QStringLiteral("K"));
    QFont name(QStringLiteral("Arial"));
    name.setPixelSize(28);
    name.setBold(true);
    p.setFont(name);
    p.drawText(QRect(0, 150, pm.width(), 40), Qt::AlignCenter, QStringLiteral("KAVRUN"));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(12);
    p.setFont(small);
    p.drawText(QRect(0, 195, pm.width(), 40), Qt::AlignCenter, QStringLiteral("Uzak yardım için tıklayınız.."));
    // Ends painting before the image is returned.
    p.end();
    return pm;
}

} // namespace shell
