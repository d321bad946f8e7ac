/*
 * Keeps one subtitle text and draws it into an image, back to front: shadow, outline, text.
 * SetText passes a changed text to Update, which clears the image or calls Render. Colour and
 * thickness changes show at the next Render, but Font and Antialias must go through ApplyFont
 * first.
 */
#include "QXSubtitles.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>

namespace qx {

namespace {

constexpr int TextFlags = Qt::AlignHCenter | Qt::AlignTop;

int ScreenDpiY() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// The corner copies of a pass move one pixel inwards, which rounds the
// outline's square of offsets.
int CornerAdjusted(int I, int J, int First, int Last) {
  // With Thickness 2 the outline offsets run 0 to 4, so corner (0, 0) draws at x 1 and (4, 0) at x
  // 3.
  if (J != First && J != Last) return I;
  if (I == First) return I + 1;
  if (I == Last) return I - 1;
  return I;
}

}  // namespace

TQXSubtitles::TQXSubtitles() : Font("Tahoma", 24, QFont::Bold) {
  FBackColor = QGuiApplication::palette().color(QPalette::Button);
  ApplyFont(false);
}

void TQXSubtitles::SetText(const std::string& Text) {
  if (Text == FText) return;
  FText = Text;
  FLines = QString::fromStdString(Text).replace("\r\n", "\n");
  Update();
}

void TQXSubtitles::Update() {
  if (FText.empty())
    FBitmap = QImage();
  else
    Render();
}

void TQXSubtitles::ApplyFont(bool Render) {
  FDrawingFont = Font;
  // Adding 36 rounds the division by 72: 24 points at 96 dpi give 32 pixels. The minimum of 1
  // matters because Qt rejects a pixel size of 0.
  FDrawingFont.setPixelSize(std::max(1, (Font.pointSize() * ScreenDpiY() + 36) / 72));
  FDrawingFont.setStyleStrategy(Antialias ? QFont::PreferAntialias : QFont::NoAntialias);
  if (Render) this->Render();
}

void TQXSubtitles::DrawPass(QPainter& Painter, QColor Colour, int X, int Y, int W, int H) const {
  Painter.setPen(Colour);
  Painter.drawText(QRect(X, Y, W, H), TextFlags, FLines);
}

void TQXSubtitles::Render() {
  ++FRenderCount;
  const int t = Thickness;
  const QRect measured = QFontMetrics(FDrawingFont).boundingRect(QRect(), TextFlags, FLines);
  // The margins leave room for the shifted passes: at Thickness 2 the image is 20 pixels wider
  // than the text.
  const int bw = measured.width() + 10 * t, bh = measured.height() + 5 * t;
  FBitmap = QImage(bw, bh, QImage::Format_RGB32);
  FBitmap.fill(FBackColor);
  QPainter painter(&FBitmap);
  painter.setFont(FDrawingFont);
  const int passW = bw - 4 * t, passH = bh - 4 * t;
  if (FShadow)
    for (int i = 2 * t; i <= 3 * t; ++i)
      for (int j = 2 * t; j <= 3 * t; ++j)
        DrawPass(painter, ShadowColor, CornerAdjusted(i, j, 2 * t, 3 * t) + 2, j + 1, passW - 2, passH - 1);
  if (Outline)
    for (int i = 0; i <= 2 * t; ++i)
      for (int j = 0; j <= 2 * t; ++j) DrawPass(painter, OutlineColor, CornerAdjusted(i, j, 0, 2 * t), j, passW, passH);
  // Offset t is the middle of the outline's 0 to 2t, so the outline shows evenly around the text.
  DrawPass(painter, TextColor, t, t, passW, passH);
}

}  // namespace qx
