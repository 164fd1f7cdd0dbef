// The login window's picture: the program's mark on the shop's colours.
#pragma once

#include <QImage>

namespace shell {

// Draws it (any thread may: it is an image, not a pixmap). The build draws it
// once (kavrun_login_picture) and puts its pixels into the program, so the
// start-up only copies them: its three sizes of bold and plain text would
// cost the way to the login window three font engines and their glyphs.
QImage drawLoginPicture();

// The picture the build drew, over pixels that live as long as the program.
QImage builtLoginPicture();

} // namespace shell
