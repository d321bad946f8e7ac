/*
 * Loads a skin into three windows local to the call, picks the requested one, resizes it if it has
 * a frame, and hands back its composed face cut to its shape.
 */
#include "QXSkinRender.h"

#include <algorithm>

#include "QXForms.h"
#include "USkin.h"

namespace qx {

namespace {

TQXBitmap32 CutToShape(const TQXBitmap32& Face, const TQXFormEx& Form) {
  if (!Form.HasShape()) return Face;
  TQXBitmap32 Shaped(Face.Width(), Face.Height());
  // Each rectangle lands at its own coordinates; pixels outside them all are never written.
  for (const TRect& R : Form.Shape()) Face.CopyTo(Shaped, R.Left, R.Top, R);
  return Shaped;
}

}  // namespace

bool RenderSkinWindow(const TSkinLocation& Location, const TRenderRequest& Request, TQXBitmap32& Picture,
                      std::string& Error) {
  TQXFormGroup Group;
  TQXFormEx Main(Group), Playlist(Group), Equalizer(Group);
  // Declared last, so it is destroyed before the windows and group it was given.
  TQXSkin Skin({&Main, &Playlist, &Equalizer}, Group);
  if (!Skin.LoadSkin(Location, Request.Theme)) {
    Error = Skin.Error().empty() ? "the skin cannot be loaded" : Skin.Error();
    return false;
  }
  TQXFormEx* Form = Skin.Window(Request.Window);
  const std::string Name(SkinWindowName(Request.Window));
  // A framed window may lack a background picture.
  if (!Form || (Form->Background().Empty() && !Form->Frame())) {
    Error = "the skin has no " + Name + " window";
    return false;
  }
  if (Form->Frame() && (Request.Width > 0 || Request.Height > 0)) {
    const int W = Request.Width > 0 ? Request.Width : Form->ClientWidth();
    const int H = Request.Height > 0 ? Request.Height : Form->ClientHeight();
    // Both sides are capped: 5000 x 0 gives 4096 by the current height.
    Form->SetClientSize(std::min(W, MaxRenderSide), std::min(H, MaxRenderSide));
  }
  Picture = CutToShape(Form->ComposeFace(), *Form);
  if (Picture.Empty()) {
    Error = "the " + Name + " window has no image";
    return false;
  }
  return true;
}

}  // namespace qx
