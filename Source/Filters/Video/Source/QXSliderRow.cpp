/*
 * Builds the slider rows and the button bar of a dialog out of Qt widgets created without a
 * parent. The layouts give them one once installed in a dialog, and that parent then deletes them.
 * TSliderRow therefore only points at widgets and must not be used after the dialog is gone.
 */
#include "QXSliderRow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

void TSliderRow::SetEnabled(bool Enabled) const {
  Caption->setEnabled(Enabled);
  Slider->setEnabled(Enabled);
  Value->setEnabled(Enabled);
}

TSliderRow AddSliderRow(QGridLayout& Grid, int Row, const QString& Caption, int Minimum, int Maximum,
                        const QString& Suffix) {
  TSliderRow row;
  row.Caption = new QLabel(Caption);
  row.Slider = new QSlider(Qt::Horizontal);
  row.Slider->setRange(Minimum, Maximum);
  row.Slider->setMinimumWidth(200);
  row.Caption->setBuddy(row.Slider);
  // Read back from the slider, since setRange may have moved its initial 0: a range of 10..100
  // starts at 10.
  row.Value = new QLabel(QString::number(row.Slider->value()) + Suffix);
  // Reserves room for the widest expected text, so the columns do not shift while dragging.
  row.Value->setMinimumWidth(row.Value->fontMetrics().horizontalAdvance("-0000%"));
  QLabel* value = row.Value;
  // The label is the context object, so the connection ends when it is destroyed.
  QObject::connect(row.Slider, &QSlider::valueChanged, value,
                   [value, Suffix](int Position) { value->setText(QString::number(Position) + Suffix); });
  Grid.addWidget(row.Caption, Row, 0);
  Grid.addWidget(row.Slider, Row, 1);
  Grid.addWidget(row.Value, Row, 2);
  return row;
}

void AddDialogButtons(QDialog& Dialog, QWidget* Body, std::function<void()> OnDefault) {
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton("&Ok", QDialogButtonBox::AcceptRole);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  QPushButton* reset = buttons->addButton("&Default", QDialogButtonBox::ResetRole);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  // The reset role neither accepts nor rejects, so the dialog stays open.
  QObject::connect(reset, &QPushButton::clicked, &Dialog, std::move(OnDefault));
  auto* layout = new QVBoxLayout(&Dialog);
  layout->addWidget(Body);
  layout->addWidget(buttons);
}

}  // namespace qx
