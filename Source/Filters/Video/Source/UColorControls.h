#pragma once
// The colour-controls dialog: the video filter's software colour values on
// one page, the video output's own colour balance on the other. Every change
// acts at once; Cancel or closing the window gives the filter back the
// values it had when the dialog opened (the output's balance is not restored).

#include <gst/video/colorbalance.h>

#include <QDialog>
#include <array>

#include "QXSliderRow.h"
#include "QXVideoTypes.h"

class QTabWidget;
class QLabel;

namespace qx {

// The hardware sliders' positions as the output's channel values: each
// slider's range maps linearly onto the channel's range, so the neutral
// positions (0, 64, 0, 64) give each channel's middle.
int BalanceChannelValue(int Position, int Minimum, int Maximum, int ChannelMinimum, int ChannelMaximum);

class TfrmColorControls : public QDialog {
 public:
  // Filter and Balance may be null: the page shows why it does nothing.
  TfrmColorControls(IQXVideoFilterInterface* Filter, GstColorBalance* Balance, QWidget* Parent = nullptr);
  ~TfrmColorControls() override;

  enum TSoftware { swBrightness, swContrast, swHue, swSaturation, swNoise, SoftwareCount };
  enum THardware { hwBrightness, hwContrast, hwHue, hwSaturation, HardwareCount };
  QSlider* SoftwareSlider(TSoftware Which) const { return FSoftware[Which].Slider; }
  QSlider* HardwareSlider(THardware Which) const { return FHardware[Which].Slider; }
  QTabWidget* Pages() const { return FPages; }
  // Sets the sliders of the page showing to their neutral positions.
  void Default();

 protected:
  void done(int Result) override;

 private:
  QWidget* BuildSoftwarePage();
  QWidget* BuildHardwarePage();
  void ReadFilter();
  void SendSoftware(TSoftware Which, int Position);
  void SendHardware();
  void RestoreFilter();

  IQXVideoFilterInterface* FFilter;
  GstColorBalance* FBalance;
  QTabWidget* FPages = nullptr;
  std::array<TSliderRow, SoftwareCount> FSoftware;
  std::array<TSliderRow, HardwareCount> FHardware;
  std::array<int, SoftwareCount> FKept{0, 64, 0, 64, 0};
  std::array<int16_t, HardwareCount> FHardwareValues{0, 64, 0, 64};
};

}  // namespace qx
