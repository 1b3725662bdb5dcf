// The fixed pictures of the interface, read from the Resources folder on first use and then kept.
#pragma once

#include <QImage>

// Each accessor keeps its own picture: a missing file makes only that accessor give a null image,
// and it tries the file again at its next call. Every accessor is safe to call from any thread.
namespace PictureResources {

QImage _x_iconactionmask();  // mask of the message dialog's icon (128 x 128; black shows the icon)
QImage _x_iconaction();      // the message dialog's icon (128 x 128)
QImage _x_iconuniversal();   // right-hand picture of the start-up window (95 x 128)
QImage _x_iconmac();         // left-hand picture of the start-up window (95 x 128)
QImage _x_buttoniconmask();  // mask of the start-up window's centre icon (128 x 128)
QImage _x_buttonicon();      // centre icon of the start-up window (128 x 128)
QImage _x_bottomedge();      // the main window's bottom strip (780 x 28)
QImage _x_facebook();        // site logos (150 x 50)
QImage _x_twitter();
QImage _x_background();  // idle picture of the main window's preview (535 x 515)
QImage _x_blogger();
QImage _x_meetup();
QImage _x_friendster();
QImage _x_google();
QImage _x_youtube();

}  // namespace PictureResources
