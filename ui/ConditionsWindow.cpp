#include "ConditionsWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TConditionsWindow::TConditionsWindow(TConditions& Conditions, QWidget* Parent)
    : QWidget(Parent, Qt::Window), Conditions_(Conditions) {
  setObjectName("ConditionsWindow");
  setWindowTitle(tr("Run Conditions"));
  auto* Layout = new QVBoxLayout(this);
  auto* Note = new QLabel(tr("For the next runs of this window, until the program ends. Each is asked of the system "
                             "as the passes start and given back as they end; a refusal is said in the status pane "
                             "and the run goes on without it. Run Details shows what each run was granted."),
                          this);
  Note->setWordWrap(true);
  Layout->addWidget(Note);
  auto* Form = new QFormLayout;
  Layout->addLayout(Form);
  auto Row = [this, Form](QCheckBox*& Check, const QString& Caption, const char* Name, QSpinBox*& Box, int Low,
                          int High) {
    Check = new QCheckBox(Caption, this);
    Check->setObjectName(Name);
    Box = new QSpinBox(this);
    Box->setObjectName(QString(Name) + "Value");
    Box->setRange(Low, High);
    Form->addRow(Check, Box);
  };
  Row(CpuCheck, tr("Run the passes on processor"), "CpuCheck", CpuBox, 0, 4095);
  Row(FifoCheck, tr("Real-time priority (SCHED_FIFO)"), "FifoCheck", FifoBox, 1, 99);
  FifoBox->setValue(10);
  MlockCheck = new QCheckBox(tr("Lock the program's memory in RAM"), this);
  MlockCheck->setObjectName("MlockCheck");
  Form->addRow(MlockCheck);
  WarmupBox = new QSpinBox(this);
  WarmupBox->setObjectName("WarmupBox");
  WarmupBox->setRange(0, 100000000);
  WarmupBox->setGroupSeparatorShown(false);
  Form->addRow(tr("Warm-up passes, left out of every figure"), WarmupBox);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  auto* Close = new QPushButton(tr("Close"), this);
  Close->setObjectName("CloseButton");
  Buttons->addWidget(Close);
  Layout->addLayout(Buttons);
  connect(Close, &QPushButton::clicked, this, &QWidget::close);
  for (QCheckBox* Check : {CpuCheck, FifoCheck, MlockCheck})
    connect(Check, &QCheckBox::toggled, this, [this] { Apply(); });
  for (QSpinBox* Box : {CpuBox, FifoBox, WarmupBox}) connect(Box, &QSpinBox::valueChanged, this, [this] { Apply(); });
  ShowConditions();
}

void TConditionsWindow::ShowConditions() {
  Showing_ = true;
  CpuCheck->setChecked(Conditions_.Cpu.has_value());
  if (Conditions_.Cpu) CpuBox->setValue(*Conditions_.Cpu);
  FifoCheck->setChecked(Conditions_.Fifo.has_value());
  if (Conditions_.Fifo) FifoBox->setValue(*Conditions_.Fifo);
  MlockCheck->setChecked(Conditions_.Mlock);
  WarmupBox->setValue(Conditions_.Warmup);
  Showing_ = false;
  CpuBox->setEnabled(CpuCheck->isChecked());
  FifoBox->setEnabled(FifoCheck->isChecked());
}

void TConditionsWindow::Apply() {
  CpuBox->setEnabled(CpuCheck->isChecked());
  FifoBox->setEnabled(FifoCheck->isChecked());
  if (Showing_) return;
  Conditions_.Cpu = CpuCheck->isChecked() ? std::optional<int>(CpuBox->value()) : std::nullopt;
  Conditions_.Fifo = FifoCheck->isChecked() ? std::optional<int>(FifoBox->value()) : std::nullopt;
  Conditions_.Mlock = MlockCheck->isChecked();
  Conditions_.Warmup = WarmupBox->value();
}
