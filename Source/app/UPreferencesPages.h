#pragma once
// The pages of the preferences dialog. Each page fills itself from the
// settings when it is made and, on Apply, writes its part into the open
// settings store and applies what acts at once through the controller.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace qx {

class TfrmMain;
class TQXConfig;
class TKeyEditorPage;

class TPreferencesPage : public QWidget {
 public:
  using QWidget::QWidget;
  virtual void Apply(TfrmMain& Main, TQXConfig& Store) = 0;
};

class TGeneralPage : public TPreferencesPage {
 public:
  TGeneralPage(TfrmMain& Main, const TQXConfig& Settings);
  void Apply(TfrmMain& Main, TQXConfig& Store) override;

 private:
  QCheckBox* FSplash;
  QCheckBox* FTaskbar;
  QCheckBox* FSystray;
  QSpinBox* FDocking;
  QSpinBox* FMouseHide;
  QComboBox* FPriority;
};

// Three-state tree of the file types; the associations change at the next start.
class TFileTypesPage : public TPreferencesPage {
 public:
  explicit TFileTypesPage(const TQXConfig& Settings);
  void Apply(TfrmMain& Main, TQXConfig& Store) override;

 private:
  QTreeWidget* FTypes;
};

// The window scale of the skinned windows.
class TControlsPage : public TPreferencesPage {
 public:
  explicit TControlsPage(const TQXConfig& Settings);
  void Apply(TfrmMain& Main, TQXConfig& Store) override;

 private:
  QComboBox* FScale;
};

// The window keys (Global false) or the global hot keys (true).
class TKeysPage : public TPreferencesPage {
 public:
  TKeysPage(TfrmMain& Main, bool Global);
  void Apply(TfrmMain& Main, TQXConfig& Store) override;

 private:
  bool FGlobal;
  TKeyEditorPage* FEditor;
};

class TPlaybackPage : public TPreferencesPage {
 public:
  TPlaybackPage(TfrmMain& Main, const TQXConfig& Settings);
  void Apply(TfrmMain& Main, TQXConfig& Store) override;

 private:
  QRadioButton* FOwnBuilder;
  QRadioButton* FAutomatic;
  QCheckBox* FSubtitles;
  QCheckBox* FVideoAutoHide;
};

class TOutputPage : public TPreferencesPage {
 public:
  explicit TOutputPage(const TQXConfig& Settings);
  void Apply(TfrmMain& Main, TQXConfig& Store) override;

 private:
  void FollowAudioFilter();
  QComboBox* FVideoOutput;
  QCheckBox* FVideoFilter;
  QCheckBox* FVideoBuffering;
  QComboBox* FAudioOutput;
  QCheckBox* FAudioFilter;
  QCheckBox* FVisualBuffering;
  QCheckBox* FSwitching;
  QCheckBox* FDelay;
  QSpinBox* FDelayValue;
};

// The decoders the graph builder may choose; checked ones are black-listed.
class TFiltersPage : public TPreferencesPage {
 public:
  explicit TFiltersPage(const std::string& SettingsFile);
  void Apply(TfrmMain& Main, TQXConfig& Store) override;

 private:
  QTreeWidget* FFilters;
  QLineEdit* FFind;
  std::string FSettingsFile;
};

class TPlaylistPage : public TPreferencesPage {
 public:
  TPlaylistPage(TfrmMain& Main, const TQXConfig& Settings);
  void Apply(TfrmMain& Main, TQXConfig& Store) override;

 private:
  QCheckBox* FShowNumber;
  QCheckBox* FShowLength;
  QLineEdit* FTitleFormat;
  QRadioButton* FOnLoad;
  QRadioButton* FOnPlay;
};

// The loaded plug-ins and the refused ones; nothing to apply.
class TPluginsPage : public TPreferencesPage {
 public:
  explicit TPluginsPage(TfrmMain& Main);
  void Apply(TfrmMain&, TQXConfig&) override {}

 private:
  void ShowCategory(int Index);
  void ShowProperties();
  TfrmMain& FMain;
  QTreeWidget* FLoaded;
};

}  // namespace qx
