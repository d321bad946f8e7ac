// The colour-controls and digital-zoom dialogs: opening reads the values,
// every change acts at once, Default resets the page showing, OK keeps and
// Cancel restores; the hardware page drives a real colour-balance element.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include "QXMediaPlayer.h"
#include "QXVideoFilter.h"
#include "UColorControls.h"
#include "UDigitalZoom.h"

namespace qx {
namespace {

// A filter element of our own, as the graph builder makes it.
class TFilterElement {
 public:
  TFilterElement() : FElement(GST_ELEMENT(gst_object_ref_sink(CreateQXVideoFilter("Quavix3 Video")))) {}
  ~TFilterElement() { gst_object_unref(FElement); }
  TQXVideoFilter& Filter() { return *QXVideoFilterOf(FElement); }

 private:
  GstElement* FElement;
};

int ChannelValue(GstColorBalance* Balance, const char* Label) {
  for (const GList* item = gst_color_balance_list_channels(Balance); item; item = item->next) {
    auto* channel = static_cast<GstColorBalanceChannel*>(item->data);
    if (g_ascii_strcasecmp(channel->label, Label) == 0) return gst_color_balance_get_value(Balance, channel);
  }
  return INT32_MIN;
}

bool HasText(const QWidget& Dialog, const QString& Text) {
  for (const QLabel* label : Dialog.findChildren<QLabel*>())
    if (label->text() == Text) return true;
  return false;
}

TEST(ColorControls, SliderRangesMapOntoTheChannel) {
  struct Case {
    int Position, Minimum, Maximum, Expected;
  };
  const Case cases[] = {{0, -128, 128, 0}, {-128, -128, 128, -1000}, {128, -128, 128, 1000}, {64, 0, 128, 0},
                        {0, 0, 128, -1000}, {-180, -180, 180, -1000}, {32, 0, 128, -500}};
  for (const Case& c : cases)
    EXPECT_EQ(BalanceChannelValue(c.Position, c.Minimum, c.Maximum, -1000, 1000), c.Expected) << c.Position;
  EXPECT_EQ(BalanceChannelValue(5, 0, 0, 7, 9), 7);
}

// The software page starts at the filter's values and sends every change;
// Default sets the page's neutral values; Cancel gives back the values found
// at opening, OK keeps the changes.
TEST(ColorControls, SoftwarePage) {
  TFilterElement element;
  TQXVideoFilter& filter = element.Filter();
  filter.SetBrightness(-20);
  filter.SetContrast(70);
  filter.SetHue(45);
  filter.SetSaturation(10);
  filter.SetNoise(3);
  {
    TfrmColorControls dialog(&filter, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Color Controls");
    EXPECT_EQ(dialog.SoftwareSlider(TfrmColorControls::swBrightness)->value(), -20);
    EXPECT_EQ(dialog.SoftwareSlider(TfrmColorControls::swHue)->value(), 45);
    EXPECT_EQ(dialog.SoftwareSlider(TfrmColorControls::swNoise)->value(), 3);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 0) << "without a balance the software page opens";
    dialog.SoftwareSlider(TfrmColorControls::swSaturation)->setValue(100);
    int16_t value = 0;
    filter.GetSaturation(&value);
    EXPECT_EQ(value, 100);
    dialog.Default();
    filter.GetBrightness(&value);
    EXPECT_EQ(value, 0);
    filter.GetContrast(&value);
    EXPECT_EQ(value, 64);
    uint8_t noise = 9;
    filter.GetNoise(&noise);
    EXPECT_EQ(noise, 0);
    dialog.reject();
    filter.GetBrightness(&value);
    EXPECT_EQ(value, -20);
    filter.GetSaturation(&value);
    EXPECT_EQ(value, 10);
    filter.GetNoise(&noise);
    EXPECT_EQ(noise, 3);
  }
  TfrmColorControls dialog(&filter, nullptr);
  dialog.SoftwareSlider(TfrmColorControls::swContrast)->setValue(90);
  dialog.accept();
  int16_t contrast = 0;
  filter.GetContrast(&contrast);
  EXPECT_EQ(contrast, 90);
}

// Without the filter the software page says so and does nothing; without a
// colour balance the hardware page says so and stays disabled.
TEST(ColorControls, MissingParts) {
  TfrmColorControls dialog(nullptr, nullptr);
  EXPECT_TRUE(HasText(dialog, "Software filter is disabled."));
  EXPECT_TRUE(HasText(dialog, "The Overlay color interface was not detected."));
  EXPECT_FALSE(dialog.SoftwareSlider(TfrmColorControls::swBrightness)->isEnabled());
  EXPECT_FALSE(dialog.HardwareSlider(TfrmColorControls::hwBrightness)->isEnabled());
  EXPECT_EQ(dialog.SoftwareSlider(TfrmColorControls::swContrast)->value(), 64);
  dialog.reject();  // nothing to restore
}

// The hardware page drives the output's colour balance: it opens at the
// neutral positions, each change sets the channel, Default sets them back,
// and Cancel leaves the output as it is.
TEST(ColorControls, HardwarePage) {
  GstElement* balance = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("videobalance", nullptr)));
  ASSERT_NE(balance, nullptr);
  auto* colour = GST_COLOR_BALANCE(balance);
  {
    TfrmColorControls dialog(nullptr, colour);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 1);
    EXPECT_FALSE(HasText(dialog, "The Overlay color interface was not detected."));
    EXPECT_EQ(dialog.HardwareSlider(TfrmColorControls::hwContrast)->value(), 64);
    dialog.HardwareSlider(TfrmColorControls::hwBrightness)->setValue(64);
    EXPECT_EQ(ChannelValue(colour, "BRIGHTNESS"), 500);
    EXPECT_EQ(ChannelValue(colour, "CONTRAST"), 0);
    dialog.HardwareSlider(TfrmColorControls::hwSaturation)->setValue(128);
    EXPECT_EQ(ChannelValue(colour, "SATURATION"), 1000);
    double saturation = 0;
    g_object_get(balance, "saturation", &saturation, nullptr);
    EXPECT_DOUBLE_EQ(saturation, 2.0);
    dialog.HardwareSlider(TfrmColorControls::hwHue)->setValue(-180);
    EXPECT_EQ(ChannelValue(colour, "HUE"), -1000);
    dialog.Default();
    EXPECT_EQ(ChannelValue(colour, "BRIGHTNESS"), 0);
    EXPECT_EQ(ChannelValue(colour, "HUE"), 0);
    dialog.HardwareSlider(TfrmColorControls::hwBrightness)->setValue(-128);
    dialog.reject();
  }
  EXPECT_EQ(ChannelValue(colour, "BRIGHTNESS"), -1000);
  gst_object_unref(balance);
}

// The zoom dialog starts at the player's values, passes (offset X, offset Y,
// vertical, horizontal) on every change, shows percentages, copies across
// the axes only while locked, and Cancel restores.
TEST(DigitalZoom, Sliders) {
  TQXMediaPlayer player;
  player.SetPanZoom(5, -6, 20, 30);
  int changes = 0;
  {
    TfrmDigitalZoom dialog(player, [&] { ++changes; });
    EXPECT_EQ(dialog.windowTitle(), "Digital Zoom");
    EXPECT_EQ(dialog.Horizontal()->value(), 30);
    EXPECT_EQ(dialog.Vertical()->value(), 20);
    EXPECT_EQ(dialog.OffsetX()->value(), 5);
    EXPECT_EQ(dialog.OffsetY()->value(), -6);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
    EXPECT_EQ(dialog.Horizontal()->minimum(), -75);
    EXPECT_EQ(dialog.Vertical()->maximum(), 100);
    EXPECT_EQ(dialog.OffsetX()->minimum(), -75);
    EXPECT_EQ(dialog.OffsetY()->maximum(), 75);

    dialog.Horizontal()->setValue(50);
    EXPECT_EQ(player.Geometry().ZoomX, 50);
    EXPECT_EQ(player.Geometry().ZoomY, 20) << "unlocked axes move alone";
    EXPECT_EQ(dialog.HorizontalLabel()->text(), "50%");
    dialog.LockAxis()->setChecked(true);
    dialog.Vertical()->setValue(-40);
    EXPECT_EQ(dialog.Horizontal()->value(), -40);
    EXPECT_EQ(player.Geometry().ZoomX, -40);
    EXPECT_EQ(player.Geometry().ZoomY, -40);
    EXPECT_EQ(dialog.HorizontalLabel()->text(), "-40%");
    dialog.OffsetY()->setValue(70);
    EXPECT_EQ(player.Geometry().PanY, 70);
    EXPECT_EQ(player.Geometry().PanX, 5);
    EXPECT_EQ(changes, 3);

    dialog.Pages()->setCurrentIndex(1);
    dialog.Default();
    EXPECT_EQ(player.Geometry().PanY, 0);
    EXPECT_EQ(player.Geometry().ZoomX, -40) << "Default resets the page showing";
    dialog.reject();
  }
  EXPECT_EQ(player.Geometry().ZoomX, 30);
  EXPECT_EQ(player.Geometry().ZoomY, 20);
  EXPECT_EQ(player.Geometry().PanX, 5);
  EXPECT_EQ(player.Geometry().PanY, -6);

  TfrmDigitalZoom dialog(player, nullptr);
  dialog.Default();
  dialog.accept();
  EXPECT_EQ(player.Geometry().ZoomX, 0);
  EXPECT_EQ(player.Geometry().ZoomY, 0);
  EXPECT_EQ(player.Geometry().PanX, 5);
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  gst_init(&argc, &argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
