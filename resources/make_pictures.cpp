// Draws the fifteen interface pictures (JPEG), our own plain artwork, and the desktop icon (PNG).
#include <cstdio>
#include <string_view>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kQuality = 92;
const QColor kWhite(0xff, 0xff, 0xff);
const QColor kInk(0x2b, 0x36, 0x45);  // the application's own dark slate
const QColor kAmber(0xd9, 0x90, 0x2f);

// A wordmark colour of our own for each site: none of them is a site's brand colour.
struct Logo {
  const char* name;
  QRgb colour;
};
constexpr Logo kLogos[] = {
    {"facebook", 0x2e6f5e},   {"twitter", 0x7a4e9c}, {"blogger", 0x8c6d1f}, {"meetup", 0x2f5d8c},
    {"friendster", 0xa23b5a}, {"google", 0x4a4a8a},  {"youtube", 0x2a7f86},
};

QImage Blank(int width, int height, const QColor& fill) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

QFont Font(int pixel_size) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixel_size);
  font.setBold(true);
  return font;
}

void Prepare(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
}

// The site's name in its colour on white, as large as fits, over a thin rule of the same colour.
QImage Wordmark(const Logo& logo) {
  QImage image = Blank(150, 50, kWhite);
  QPainter painter(&image);
  Prepare(painter);
  const QString text = QString::fromLatin1(logo.name);
  int size = 30;
  while (size > 8 && QFontMetrics(Font(size)).horizontalAdvance(text) > 134) --size;
  painter.setFont(Font(size));
  painter.setPen(QColor(logo.colour));
  painter.drawText(QRect(0, 0, 150, 44), Qt::AlignCenter, text);
  painter.fillRect(QRect(16, 42, 118, 2), QColor(logo.colour));
  return image;
}

// The shape of an icon: drawn in colour for the icon, in black on white for its mask.
QPainterPath RoundedSquare() {
  QPainterPath path;
  path.addRoundedRect(QRectF(6, 6, 116, 116), 24, 24);
  return path;
}

QPainterPath Disc() {
  QPainterPath path;
  path.addEllipse(QRectF(6, 6, 116, 116));
  return path;
}

QImage Mask(const QPainterPath& shape) {
  QImage image = Blank(128, 128, kWhite);
  QPainter painter(&image);
  Prepare(painter);
  painter.fillPath(shape, Qt::black);
  return image;
}

// The start-up window's centre icon, drawn on a 128 x 128 square: a grid of preview tiles, one
// picked out, under a lens.
void DrawButtonIcon(QPainter& painter) {
  Prepare(painter);
  QLinearGradient fill(0, 6, 0, 122);
  fill.setColorAt(0, kInk.lighter(140));
  fill.setColorAt(1, kInk);
  painter.fillPath(RoundedSquare(), fill);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const QColor tile = row == 1 && column == 1 ? kAmber : QColor(0xc9, 0xd3, 0xde);
      painter.fillRect(QRect(24 + column * 28, 24 + row * 28, 22, 22), tile);
    }
  }
  painter.setPen(QPen(kWhite, 7, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(64, 64), 22, 22);
  painter.drawLine(QPointF(80, 80), QPointF(104, 104));
}

QImage ButtonIcon() {
  QImage image = Blank(128, 128, kWhite);
  QPainter painter(&image);
  DrawButtonIcon(painter);
  return image;
}

// The desktop's icon for the application: the start-up window's icon on a transparent ground,
// which its mask's rounded square outlines, scaled to the size asked for.
QImage DesktopIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(size / 128.0, size / 128.0);
  DrawButtonIcon(painter);
  return image;
}

// The message dialog's icon: an exclamation mark on an amber disc.
QImage ActionIcon() {
  QImage image = Blank(128, 128, kWhite);
  QPainter painter(&image);
  Prepare(painter);
  painter.fillPath(Disc(), kAmber);
  painter.setFont(Font(84));
  painter.setPen(kWhite);
  painter.drawText(QRect(0, 0, 128, 128), Qt::AlignCenter, QStringLiteral("!"));
  return image;
}

// The start-up window's left picture: a desktop computer.
QImage Computer() {
  QImage image = Blank(95, 128, kWhite);
  QPainter painter(&image);
  Prepare(painter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kInk);
  painter.drawRoundedRect(QRectF(6, 24, 83, 62), 6, 6);
  QLinearGradient screen(0, 30, 0, 80);
  screen.setColorAt(0, QColor(0xb8, 0xd4, 0xe8));
  screen.setColorAt(1, QColor(0x6f, 0x9c, 0xc0));
  painter.setBrush(screen);
  painter.drawRect(QRectF(12, 30, 71, 48));
  painter.setBrush(kInk);
  painter.drawPolygon(QPolygonF({QPointF(40, 86), QPointF(55, 86), QPointF(60, 100), QPointF(35, 100)}));
  painter.drawRoundedRect(QRectF(24, 100, 47, 6), 3, 3);
  return image;
}

// The start-up window's right picture: two overlapping chips, for a program built for either processor.
QImage Universal() {
  QImage image = Blank(95, 128, kWhite);
  QPainter painter(&image);
  Prepare(painter);
  const QColor colours[] = {QColor(0x2a, 0x7f, 0x86), kAmber};
  const QPointF corners[] = {QPointF(12, 30), QPointF(35, 53)};
  for (int i = 0; i < 2; ++i) {
    painter.setPen(QPen(colours[i], 3));
    for (int pin = 0; pin < 4; ++pin) {
      const qreal along = 8 + pin * 10;
      painter.drawLine(corners[i] + QPointF(along, -6), corners[i] + QPointF(along, 0));
      painter.drawLine(corners[i] + QPointF(along, 48), corners[i] + QPointF(along, 54));
    }
    painter.setPen(Qt::NoPen);
    QColor body = colours[i];
    body.setAlpha(220);
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(corners[i], QSizeF(48, 48)), 6, 6);
  }
  return image;
}

// The preview area while no scan runs: a quiet gradient with the application's name.
QImage Background() {
  QImage image = Blank(535, 515, kWhite);
  QPainter painter(&image);
  Prepare(painter);
  QLinearGradient fill(0, 0, 0, 515);
  fill.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
  fill.setColorAt(1, QColor(0xe1, 0xe6, 0xec));
  painter.fillRect(image.rect(), fill);
  painter.setPen(QPen(QColor(0xcf, 0xd6, 0xde), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(24, 24, 487, 467), 18, 18);
  painter.setFont(Font(44));
  painter.setPen(QColor(0xc2, 0xcb, 0xd5));
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Tallowmere"));
  return image;
}

// The main window's bottom strip, light enough for the copyright notice drawn over it.
QImage BottomEdge() {
  QImage image = Blank(780, 28, kWhite);
  QPainter painter(&image);
  QLinearGradient fill(0, 0, 0, 28);
  fill.setColorAt(0, QColor(0xee, 0xf1, 0xf4));
  fill.setColorAt(1, QColor(0xd5, 0xdb, 0xe2));
  painter.fillRect(image.rect(), fill);
  painter.fillRect(QRect(0, 0, 780, 1), QColor(0xb8, 0xc1, 0xcb));
  return image;
}

bool Write(const QDir& folder, const char* name, const QImage& image) {
  QImageWriter writer(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg")), "jpeg");
  writer.setQuality(kQuality);
  if (writer.write(image)) return true;
  std::fprintf(stderr, "make_pictures: cannot write %s.jpg: %s\n", name, qPrintable(writer.errorString()));
  return false;
}

bool MakeFolder(const QDir& folder) {
  if (folder.exists() || QDir().mkpath(folder.path())) return true;
  std::fprintf(stderr, "make_pictures: cannot make %s\n", qPrintable(folder.path()));
  return false;
}

// The icon at the sizes desktops ask for, as a hicolor theme lays them out:
// <folder>/<size>x<size>/apps/tallowmere.png.
bool WriteDesktopIcons(const QDir& theme) {
  constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
  bool ok = true;
  for (const int size : kSizes) {
    const QDir folder(theme.filePath(QStringLiteral("%1x%1/apps").arg(size)));
    if (!MakeFolder(folder)) return false;
    QImageWriter writer(folder.filePath(QStringLiteral("tallowmere.png")), "png");
    if (writer.write(DesktopIcon(size))) continue;
    std::fprintf(stderr, "make_pictures: cannot write the %dx%d icon: %s\n", size, size,
                 qPrintable(writer.errorString()));
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool icons = argc == 3 && std::string_view(argv[1]) == "--icons";
  if (argc != 2 && !icons) {
    std::fprintf(stderr,
                 "usage: make_pictures <output folder>\n       make_pictures --icons <icon theme folder>\n");
    return 2;
  }
  // Drawing text needs a GUI application, never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QDir folder(QString::fromLocal8Bit(argv[argc - 1]));
  if (icons) return WriteDesktopIcons(folder) ? 0 : 1;
  if (!MakeFolder(folder)) return 1;

  bool ok = true;
  ok &= Write(folder, "iconactionmask", Mask(Disc()));
  ok &= Write(folder, "iconaction", ActionIcon());
  ok &= Write(folder, "iconuniversal", Universal());
  ok &= Write(folder, "iconmac", Computer());
  ok &= Write(folder, "buttoniconmask", Mask(RoundedSquare()));
  ok &= Write(folder, "buttonicon", ButtonIcon());
  ok &= Write(folder, "bottomedge", BottomEdge());
  ok &= Write(folder, "background", Background());
  for (const Logo& logo : kLogos) ok &= Write(folder, logo.name, Wordmark(logo));
  return ok ? 0 : 1;
}
