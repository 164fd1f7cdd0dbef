#include "shell/picture/login_picture.h"

#include "login_picture_pixels.inc" // kLoginPictureWidth, kLoginPictureHeight, kLoginPicturePixels

namespace shell {

QImage builtLoginPicture() {
    // The image reads the program's own constant pixels; nothing is decoded.
    return QImage(reinterpret_cast<const uchar*>(kLoginPicturePixels), kLoginPictureWidth, kLoginPictureHeight,
                  kLoginPictureWidth * 4, QImage::Format_ARGB32_Premultiplied);
}

} // namespace shell
