// The fixed pictures of the interface, read from the Resources folder on first use and then kept.
#pragma once

#include <QImage>

// Each accessor keeps its own picture: a missing file makes only that accessor give a null image,
// and it tries the file again at its next call. Every accessor is safe to call from any thread.
// A mask is black where its picture shows and white where it does not.
namespace PictureResources {

// The message dialog's icon and its mask, 128 x 128.
QImage _x_iconactionmask();
QImage _x_iconaction();
// The start-up window's right-hand and left-hand pictures, 95 x 128.
QImage _x_iconuniversal();
QImage _x_iconmac();
// The start-up window's centre icon and its mask, 128 x 128.
QImage _x_buttoniconmask();
QImage _x_buttonicon();
// The main window's bottom strip, 780 x 28, and the preview's idle picture, 535 x 515.
QImage _x_bottomedge();
QImage _x_background();
// The site logos, 150 x 50.
QImage _x_facebook();
QImage _x_twitter();
QImage _x_blogger();
QImage _x_meetup();
QImage _x_friendster();
QImage _x_google();
QImage _x_youtube();

}  // namespace PictureResources
