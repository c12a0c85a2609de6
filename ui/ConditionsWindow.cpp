/*
 * Edits the window's run conditions in place: a chosen processor, real-time priority, locked
 * memory and warm-up passes, and shows what the system reports for the processor in use. Any check
 * box or spin box change calls Apply, which writes all four conditions into the shared TConditions
 * and rereads the machine's state. ShowConditions loads the widgets from the same object, with
 * Showing_ set so that these loads do not write back.
 */
#include "ConditionsWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "WindowPlacement.h"
#include "engine/MachineConditions.h"
#include "platform/RealtimeScheduling.h"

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
  // A paragraph of a readable width, not one line across the screen. Measured on letters: the
  // design's bitmap font gives no usable average character width.
  Note->setFixedWidth(Note->fontMetrics().horizontalAdvance(QString(64, QChar('n'))));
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
  // Processors 0 to 4095.
  Row(CpuCheck, tr("Run the passes on processor"), "CpuCheck", CpuBox, 0, 4095);
  Row(FifoCheck, tr("Real-time priority (%1)").arg(platform::RealtimePolicy.Name), "FifoCheck", FifoBox,
      platform::RealtimePolicy.Lowest, platform::RealtimePolicy.Highest);
  // Set before the signals are connected, so this default changes no condition; ShowConditions
  // replaces it when a priority is already chosen.
  FifoBox->setValue(10);
  MlockCheck = new QCheckBox(tr("Lock the program's memory in RAM"), this);
  MlockCheck->setObjectName("MlockCheck");
  Form->addRow(MlockCheck);
  WarmupBox = new QSpinBox(this);
  WarmupBox->setObjectName("WarmupBox");
  WarmupBox->setRange(0, 100000000);
  // No separators in large warm-up counts.
  WarmupBox->setGroupSeparatorShown(false);
  Form->addRow(tr("Warm-up passes, left out of every figure"), WarmupBox);
  // What the machine imposes on the processor, and the warnings for what adds noise: said here once,
  // never refused.
  Machine = new QLabel(this);
  Machine->setObjectName("MachineConditions");
  Machine->setWordWrap(true);
  Machine->setFixedWidth(Note->width());
  Machine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Layout->addWidget(Machine);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  auto* Close = new QPushButton(tr("Close"), this);
  Close->setObjectName("CloseButton");
  Buttons->addWidget(Close);
  Layout->addLayout(Buttons);
  connect(Close, &QPushButton::clicked, this, &QWidget::close);
  for (QCheckBox* Check : {CpuCheck, FifoCheck, MlockCheck})
    connect(Check, &QCheckBox::toggled, this, [this] { Apply(); });
  // Every change goes through Apply, so the conditions always match all the widgets.
  for (QSpinBox* Box : {CpuBox, FifoBox, WarmupBox}) connect(Box, &QSpinBox::valueChanged, this, [this] { Apply(); });
  ShowConditions();
  // Sized to its content before PlaceOver, which places by the window's size.
  adjustSize();
  PlaceOver(this, Parent);
}

void TConditionsWindow::ShowConditions() {
  // Each setChecked or setValue below fires Apply; without this flag the first one would write
  // back fields not yet loaded, e.g. the processor being set would also clear a priority not yet
  // shown.
  Showing_ = true;
  CpuCheck->setChecked(Conditions_.Cpu.has_value());
  // Without a processor the box keeps its previous value for when the check is turned on again.
  if (Conditions_.Cpu) CpuBox->setValue(*Conditions_.Cpu);
  FifoCheck->setChecked(Conditions_.Fifo.has_value());
  if (Conditions_.Fifo) FifoBox->setValue(*Conditions_.Fifo);
  MlockCheck->setChecked(Conditions_.Mlock);
  WarmupBox->setValue(Conditions_.Warmup);
  Showing_ = false;
  // The boxes are enabled here because the Apply calls during loading were cut short.
  CpuBox->setEnabled(CpuCheck->isChecked());
  FifoBox->setEnabled(FifoCheck->isChecked());
  ShowMachine();
}

void TConditionsWindow::ShowMachine() {
  // Reads the chosen processor, or the current one when none is chosen, as the first line says.
  const platform::TProcessorConditions P = ReadRunProcessor(Conditions_.Cpu);
  QStringList Lines = {Conditions_.Cpu ? tr("What the system says of processor %1, the one chosen above:").arg(P.Cpu)
                                       : tr("What the system says of processor %1, the one this program runs on now "
                                            "(the passes may move unless a processor is chosen above):")
                                             .arg(P.Cpu)};
  const TRunConditions Said = MachineConditions(P);
  for (const TRunCondition& C : Said) Lines << QString::fromStdString(ConditionText(C));
  // An empty list still gets a line, so the pane never shows just a heading.
  if (Said.empty()) Lines << tr("nothing (this system does not tell these)");
  for (const std::string& W : MachineWarnings(P)) Lines << QString::fromStdString(W);
  Machine->setText(Lines.join('\n'));
}

void TConditionsWindow::Apply() {
  // The boxes follow their checks even during loading.
  CpuBox->setEnabled(CpuCheck->isChecked());
  FifoBox->setEnabled(FifoCheck->isChecked());
  if (Showing_) return;
  // An unchecked box clears its condition; its value is ignored.
  Conditions_.Cpu = CpuCheck->isChecked() ? std::optional<int>(CpuBox->value()) : std::nullopt;
  Conditions_.Fifo = FifoCheck->isChecked() ? std::optional<int>(FifoBox->value()) : std::nullopt;
  Conditions_.Mlock = MlockCheck->isChecked();
  Conditions_.Warmup = WarmupBox->value();
  // Refreshed on every change, since the chosen processor may have changed.
  ShowMachine();
}
