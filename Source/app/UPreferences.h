#pragma once
// The preferences dialog: pages chosen from a tree, written back on Apply.
// One at a time and modeless; the controller keeps it and brings an open one
// to the front. Apply writes every page into one settings store, saved in
// one atomic replace of the settings file; what acts at once (snap distance,
// thread priority, task bar and tray, keys, window scale, time shift, title
// pattern) is applied through the controller, the rest (outputs, filters,
// graph building, file types) from the next opened file or start on.
// Nothing is written before Apply or Ok.
//
// Plug-ins may add pages of their own under "Plugins" while the dialog is
// open; each is an empty native window the plug-in fills.

#include <QDialog>
#include <cstdint>
#include <vector>

#include "QXPluginFramework.h"

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qx {

class TfrmMain;
class TPreferencesPage;

class TfrmPreferences : public QDialog {
 public:
  explicit TfrmPreferences(TfrmMain& Main);

  void Apply();
  // A plug-in's page under "Plugins": its window id.
  intptr_t AddPluginPage(const TQXPluginPageRequest& Request);
  // Shows the first plug-in page with the request's id and tag: 1, else -1.
  intptr_t SelectPluginPage(const TQXPluginPageRequest& Request);

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void done(int Result) override;

 private:
  QTreeWidgetItem* AddPage(QTreeWidgetItem* Parent, const QString& Caption, QWidget* Page);
  void ShowSelectedPage();
  void NotifyClosing();

  TfrmMain& FMain;
  QTreeWidget* FTree;
  QLabel* FTitle;
  QStackedWidget* FPages;
  QTreeWidgetItem* FPluginsItem = nullptr;
  std::vector<TPreferencesPage*> FSettingsPages;
  bool FClosingNotified = false;
};

}  // namespace qx
