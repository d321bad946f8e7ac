/*
 * Pairs a tree of captions with a stack of pages: each tree item stores the stack index of its
 * page, and selecting it shows that page. Built-in pages are filled from settings read in the
 * constructor and are also listed in FSettingsPages, which Apply walks before saving once. Plug-in
 * pages join the tree and stack but not that list, so Apply leaves them alone. Every close path
 * sends plug-ins a single notice first.
 */
#include "UPreferences.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "QXConfig.h"
#include "UDebug.h"
#include "UFunctions.h"
#include "UMain.h"
#include "UPreferencesPages.h"

namespace qx {

namespace {

// Data kept on column 0 of the tree items. The two plug-in roles are set only on items made by
// AddPluginPage.
enum TTreeRole { PageRole = Qt::UserRole, PluginIdRole, PluginTagRole };

}  // namespace

TfrmPreferences::TfrmPreferences(TfrmMain& Main)
    : FMain(Main), FTree(new QTreeWidget(this)), FTitle(new QLabel(this)), FPages(new QStackedWidget(this)) {
  setWindowTitle("Preferences");
  // The dialog frees itself on closing, so it must be created with new, and pointers to it end
  // there.
  setAttribute(Qt::WA_DeleteOnClose);
  FTree->setHeaderHidden(true);
  FTree->setItemsExpandable(false);
  FTree->setRootIsDecorated(false);
  QFont titleFont = FTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
  FTitle->setFont(titleFont);
  FTree->setFixedWidth(160);

  const std::string settingsFile = SettingsFileName();
  const TQXConfig settings(settingsFile, ConfigRoot);
  // Pages added through this helper take part in Apply, in the order they are added here.
  const auto add = [this](QTreeWidgetItem* Parent, const QString& Caption, TPreferencesPage* Page) {
    FSettingsPages.push_back(Page);
    return AddPage(Parent, Caption, Page);
  };
  QTreeWidgetItem* general = add(nullptr, "General", new TGeneralPage(Main, settings));
  add(general, "File types", new TFileTypesPage(settings));
  QTreeWidgetItem* controls = add(nullptr, "Controls", new TControlsPage(settings));
  add(controls, "Keyboard", new TKeysPage(Main, false));
  add(nullptr, "Global Hotkeys", new TKeysPage(Main, true));
  QTreeWidgetItem* playback = add(nullptr, "Playback", new TPlaybackPage(Main, settings));
  add(playback, "Output", new TOutputPage(settings));
  add(playback, "Filters", new TFiltersPage(settingsFile));
  add(nullptr, "Playlist", new TPlaylistPage(Main, settings));
  FPluginsItem = add(nullptr, "Plugins", new TPluginsPage(Main));
  // The user cannot open or close branches in this tree, so the code must expand them or the child
  // pages would be out of reach.
  FTree->expandAll();
  // Connected before the first selection, so that choosing General also shows its page and fills
  // the title.
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { ShowSelectedPage(); });
  FTree->setCurrentItem(general);

  auto* applyButton = new QPushButton("&Apply", this);
  auto* okButton = new QPushButton("&Ok", this);
  auto* cancelButton = new QPushButton("&Cancel", this);
  okButton->setDefault(true);
  connect(applyButton, &QPushButton::clicked, this, [this] { Apply(); });
  connect(okButton, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* page = new QVBoxLayout;
  page->addWidget(FTitle);
  page->addWidget(FPages, 1);
  auto* pages = new QHBoxLayout;
  pages->addWidget(FTree);
  pages->addLayout(page, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {applyButton, okButton, cancelButton}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pages);
  layout->addLayout(buttons);

  resize(720, 500);
  setFixedSize(size());
  // Puts the middle of the dialog on the middle of the usable screen area: with a centre of (959,
  // 519) and a 720 by 500 dialog, whose own centre is (359, 249), it moves to (600, 270).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

QTreeWidgetItem* TfrmPreferences::AddPage(QTreeWidgetItem* Parent, const QString& Caption, QWidget* Page) {
  // Plug-in pages arrive without a layout, hence the check.
  if (Page->layout()) Page->layout()->setContentsMargins(0, 4, 0, 0);
  auto* item = Parent ? new QTreeWidgetItem(Parent, {Caption}) : new QTreeWidgetItem(FTree, {Caption});
  // The stored index stays right only while no page is removed from the stack or inserted before
  // others.
  item->setData(0, PageRole, FPages->addWidget(Page));
  return item;
}

void TfrmPreferences::ShowSelectedPage() {
  const QTreeWidgetItem* item = FTree->currentItem();
  if (!item) return;
  FPages->setCurrentIndex(item->data(0, PageRole).toInt());
  FTitle->setText(item->text(0));
}

void TfrmPreferences::Apply() {
  DebugLog("Procedure: Preferences Apply");
  TQXConfig store(SettingsFileName(), ConfigRoot);
  for (TPreferencesPage* page : FSettingsPages) page->Apply(FMain, store);
  // Follows the loop so that key changes the pages make through the main form are included in the
  // save.
  FMain.Keys().SaveKeys(store);
  if (!store.Save()) {
    DebugLog("* FAIL * The preferences could not be written to " + store.FileName());
    QMessageBox::warning(this, "Preferences",
                         "The settings file could not be written, so these choices last only until the player "
                         "closes:\n" + QString::fromStdString(store.FileName()));
  }
  DebugLog("Procedure: Preferences Apply... Success!");
}

intptr_t TfrmPreferences::AddPluginPage(const TQXPluginPageRequest& Request) {
  auto* page = new QWidget(FPages);
  QTreeWidgetItem* item = AddPage(FPluginsItem, QString::fromStdString(Request.Caption), page);
  item->setData(0, PluginIdRole, Request.Id);
  item->setData(0, PluginTagRole, Request.Tag);
  FPluginsItem->setExpanded(true);
  // Asking for winId makes Qt create a native window for the page, which the plug-in needs as a
  // parent for its own controls.
  return static_cast<intptr_t>(page->winId());
}

intptr_t TfrmPreferences::SelectPluginPage(const TQXPluginPageRequest& Request) {
  // A page added with a negative tag can therefore never be selected this way.
  if (Request.Tag < 0) return -1;
  for (int i = 0; i < FPluginsItem->childCount(); ++i) {
    QTreeWidgetItem* item = FPluginsItem->child(i);
    if (item->data(0, PluginIdRole).toInt() == Request.Id && item->data(0, PluginTagRole).toInt() == Request.Tag) {
      FTree->setCurrentItem(item);
      return 1;
    }
  }
  return -1;
}

// Plug-ins hear of the closing while their pages still exist.
void TfrmPreferences::NotifyClosing() {
  // Closing from the title bar reaches closeEvent and then, through QDialog's reject, done as
  // well. The flag keeps plug-ins from being told twice.
  if (FClosingNotified) return;
  FClosingNotified = true;
  FMain.Plugins().NotifyPreferences(true, static_cast<intptr_t>(winId()));
}

void TfrmPreferences::closeEvent(QCloseEvent* Event) {
  NotifyClosing();
  QDialog::closeEvent(Event);
}

void TfrmPreferences::done(int Result) {
  NotifyClosing();
  QDialog::done(Result);
}

}  // namespace qx
