/*
 * Moves slider positions of a two-page dialog into the video filter's setters and the output's
 * colour balance channels. Building a page places its sliders first and connects them afterwards,
 * so opening the dialog writes nothing. After that a moved slider sends its value at once, and
 * Default works by moving sliders along the same path. The filter's values read on opening are
 * kept and sent back unless the dialog is accepted. One index selects the slider, its range, its
 * kept value and its channel name, so these tables must stay in step.
 */
#include "UColorControls.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>

namespace qx {

namespace {

struct TRange {
  const char* Caption;
  int Minimum, Maximum, Neutral;
};

// Indexed by TSoftware; the first four rows also serve THardware and BalanceChannels. Reordering
// one without the others would send a value to the wrong setter or channel.
constexpr TRange SoftwareRanges[] = {
    {"Brightness", -128, 128, 0}, {"Contrast", 0, 128, 64}, {"HUE", -180, 180, 0}, {"Saturation", 0, 128, 64},
    {"Noise", 0, 128, 0}};
constexpr const char* BalanceChannels[] = {"BRIGHTNESS", "CONTRAST", "HUE", "SATURATION"};

// The label has no parent here; the page takes ownership once the label is added to its grid.
QLabel* NoteLabel(const char* Text) {
  auto* label = new QLabel(Text);
  label->setWordWrap(true);
  return label;
}

}  // namespace

int BalanceChannelValue(int Position, int Minimum, int Maximum, int ChannelMinimum, int ChannelMaximum) {
  if (Maximum <= Minimum) return ChannelMinimum;
  const long long span = static_cast<long long>(ChannelMaximum) - ChannelMinimum;
  return static_cast<int>(ChannelMinimum + (static_cast<long long>(Position) - Minimum) * span / (Maximum - Minimum));
}

TfrmColorControls::TfrmColorControls(IQXVideoFilterInterface* Filter, GstColorBalance* Balance, QWidget* Parent)
    : QDialog(Parent), FFilter(Filter), FBalance(Balance) {
  // The balance is referenced for the dialog's lifetime; the filter is only borrowed and must
  // outlive the dialog.
  if (FBalance) gst_object_ref(FBalance);
  setWindowTitle("Color Controls");
  FPages = new QTabWidget;
  FPages->addTab(BuildSoftwarePage(), "Software");
  FPages->addTab(BuildHardwarePage(), "Hardware");
  AddDialogButtons(*this, FPages, [this] { Default(); });
  // A page that can do nothing is not the one to open on.
  FPages->setCurrentIndex(FBalance ? 1 : 0);
}

TfrmColorControls::~TfrmColorControls() {
  if (FBalance) gst_object_unref(FBalance);
}

QWidget* TfrmColorControls::BuildSoftwarePage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  for (int i = 0; i < SoftwareCount; ++i) {
    const TRange& range = SoftwareRanges[i];
    FSoftware[i] = AddSliderRow(*grid, i, range.Caption, range.Minimum, range.Maximum);
    FSoftware[i].Slider->setValue(range.Neutral);
  }
  if (FFilter)
    ReadFilter();
  else
    grid->addWidget(NoteLabel("Software filter is disabled."), SoftwareCount, 0, 1, 3);
  // Connected only now, since placing the sliders earlier would have written the neutral values
  // over the filter's own before ReadFilter fetched them.
  for (int i = 0; i < SoftwareCount; ++i) {
    FSoftware[i].SetEnabled(FFilter != nullptr);
    connect(FSoftware[i].Slider, &QSlider::valueChanged, this,
            [this, i](int Position) { SendSoftware(TSoftware(i), Position); });
  }
  return page;
}

QWidget* TfrmColorControls::BuildHardwarePage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  for (int i = 0; i < HardwareCount; ++i) {
    const TRange& range = SoftwareRanges[i];
    FHardware[i] = AddSliderRow(*grid, i, range.Caption, range.Minimum, range.Maximum);
    // The sliders start at neutral, not at the output's current values.
    FHardware[i].Slider->setValue(range.Neutral);
    FHardware[i].SetEnabled(FBalance != nullptr);
    connect(FHardware[i].Slider, &QSlider::valueChanged, this, [this, i](int Position) {
      // Stored first because SendHardware reads the array, not the slider, and sends the other
      // channels along with this one.
      FHardwareValues[i] = static_cast<int16_t>(Position);
      SendHardware();
    });
  }
  if (!FBalance) grid->addWidget(NoteLabel("The Overlay color interface was not detected."), HardwareCount, 0, 1, 3);
  return page;
}

void TfrmColorControls::ReadFilter() {
  int16_t brightness = 0, contrast = 0, hue = 0, saturation = 0;
  uint8_t noise = 0;
  FFilter->GetBrightness(&brightness);
  FFilter->GetContrast(&contrast);
  FFilter->GetHue(&hue);
  FFilter->GetSaturation(&saturation);
  FFilter->GetNoise(&noise);
  // In TSoftware order, as RestoreFilter sends each entry by its index.
  FKept = {brightness, contrast, hue, saturation, noise};
  for (int i = 0; i < SoftwareCount; ++i) FSoftware[i].Slider->setValue(FKept[i]);
}

void TfrmColorControls::SendSoftware(TSoftware Which, int Position) {
  if (!FFilter) return;
  const auto value = static_cast<int16_t>(Position);
  switch (Which) {
    case swBrightness: FFilter->SetBrightness(value); break;
    case swContrast: FFilter->SetContrast(value); break;
    case swHue: FFilter->SetHue(value); break;
    case swSaturation: FFilter->SetSaturation(value); break;
    case swNoise: FFilter->SetNoise(static_cast<uint8_t>(Position)); break;
    case SoftwareCount: break;
  }
}

void TfrmColorControls::SendHardware() {
  if (!FBalance) return;
  // The list belongs to the balance object, so it is not freed here.
  for (const GList* item = gst_color_balance_list_channels(FBalance); item; item = item->next) {
    auto* channel = static_cast<GstColorBalanceChannel*>(item->data);
    for (int i = 0; i < HardwareCount; ++i) {
      // Names must match in full apart from case; channels without a label or with another name
      // keep their value.
      if (!channel->label || g_ascii_strcasecmp(channel->label, BalanceChannels[i]) != 0) continue;
      const TRange& range = SoftwareRanges[i];
      gst_color_balance_set_value(FBalance, channel,
                                  BalanceChannelValue(FHardwareValues[i], range.Minimum, range.Maximum,
                                                      channel->min_value, channel->max_value));
    }
  }
}

void TfrmColorControls::Default() {
  const bool software = FPages->currentIndex() == 0;
  const int count = software ? SoftwareCount : HardwareCount;
  // A slider already at neutral emits no signal, so nothing is sent for it.
  for (int i = 0; i < count; ++i)
    (software ? FSoftware[i] : FHardware[i]).Slider->setValue(SoftwareRanges[i].Neutral);
}

// Sends the kept values directly, leaving the sliders where they are.
void TfrmColorControls::RestoreFilter() {
  if (!FFilter) return;
  for (int i = 0; i < SoftwareCount; ++i) SendSoftware(TSoftware(i), FKept[i]);
}

void TfrmColorControls::done(int Result) {
  if (Result != QDialog::Accepted) RestoreFilter();
  QDialog::done(Result);
}

}  // namespace qx
