#pragma once
// The subtitle renderer: the current subtitle text drawn once into a picture
// (outline pass, optional shadow pass, then the text, every line centred),
// which the controller places over the video. The picture is redrawn only
// when the text changes or Render is asked for.

#include <QColor>
#include <QFont>
#include <QImage>
#include <string>

namespace qx {

class TQXSubtitles {
 public:
  TQXSubtitles();

  // The rendered text; 0 x 0 for an empty text.
  const QImage& Bitmap() const { return FBitmap; }
  const std::string& Text() const { return FText; }
  int RenderCount() const { return FRenderCount; }

  QFont Font;  // applied by ApplyFont
  bool Outline = true;
  bool Antialias = true;
  uint8_t Thickness = 2;
  QColor TextColor = Qt::white;
  QColor OutlineColor = Qt::black;
  QColor ShadowColor = Qt::black;
  bool Shadow() const { return FShadow; }
  QColor BackColor() const { return FBackColor; }

  // Stores the text and renders it when it differs from the current one.
  void SetText(const std::string& Text);
  // Renders a non-empty text; an empty one gives a 0 x 0 picture.
  void Update();
  void Render();
  // The drawing font becomes Font (its point size at the screen's vertical
  // resolution, antialiased or not); Render when asked.
  void ApplyFont(bool Render);
  // Stored for the next rendering.
  void SetShadow(bool Value) { FShadow = Value; }
  void SetBackColor(QColor Value) { FBackColor = Value; }
  void SetOutlineColor(QColor Value) { OutlineColor = Value; }
  void SetShadowColor(QColor Value) { ShadowColor = Value; }

 private:
  // Draws every line centred in R, lines from R's top.
  void DrawPass(class QPainter& Painter, QColor Colour, int X, int Y, int W, int H) const;

  std::string FText;
  QString FLines;  // FText with CR LF as line breaks
  QImage FBitmap;
  QFont FDrawingFont;
  bool FShadow = true;
  QColor FBackColor;
  int FRenderCount = 0;
};

}  // namespace qx
