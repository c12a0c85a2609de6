#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <exception>

#include "Graphs.h"
#include "engine/Engine.h"

TGraphState Graph;

namespace {

// Copies the bitmap into the pane's image, sized to the pane, and paints the pane at once. The
// paint this causes must not install the idle repaint again.
void ShowOnPane(TGraphHost& Host, bool Clear) {
  QImage& Target = Host.PaneImage();
  const QSize Pane = Host.PaneClientSize();
  bool Fresh = false;
  if (Target.size() != Pane || Target.format() != QImage::Format_RGB32) {
    Target = Pane.isEmpty() ? QImage() : QImage(Pane, QImage::Format_RGB32);
    Fresh = true;
  }
  if ((Clear || Fresh) && !Target.isNull()) Target.fill(PixelWord(clBtnFace));
  if (!Clear && Graph.ChartBitmap) Graph.ChartBitmap->BlitTo(Target, 0, 0);
  struct TBlitting {
    TBlitting() noexcept { Graph.Blitting = true; }
    ~TBlitting() { Graph.Blitting = false; }
  } Guard;
  Host.RepaintPane();
}

void ReportFailure(TGraphHost& Host, const std::string& Text) {
  // The error box has its own event loop; it is shown after the idle handler has returned.
  if (QCoreApplication* App = QCoreApplication::instance()) {
    QTimer::singleShot(0, App, [&Host, Text] { Host.ShowError(Text); });
  } else {
    Host.ShowError(Text);
  }
}

void RunInstalledIdleRepaint() {
  // Renders never nest, and a record being filled by a run is never drawn: the handler stays
  // installed until the event loop waits again outside them.
  if (!Graph.IdleHost || Graph.Rendering || Engine.RunActive) return;
  IdleRepaint(*Graph.IdleHost);
  // The render's stage reports processed messages, and with them any wake-up meant for the loop
  // that is about to wait (a quit among them): the loop looks once more before it waits.
  if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance()) Dispatcher->wakeUp();
}

}  // namespace

void RenderGraph(TGraphHost& Host, TbufType& Rec) {
  if (!Graph.ChartBitmap) {
    Graph.GraphStale = false;
    return;
  }
  // A render that throws part-way leaves no plot busy and no flag that would run it into the
  // same failure at every repaint: the partly drawn chart stays until the next change.
  struct TRenderScope {
    TGraphHost& Host;
    int Uncaught = std::uncaught_exceptions();
    explicit TRenderScope(TGraphHost& H) noexcept : Host(H) { Graph.Rendering = true; }
    ~TRenderScope() {
      Graph.Rendering = false;
      Graph.GraphBusy = false;
      if (std::uncaught_exceptions() > Uncaught) {
        Graph.GraphAbort = false;
        Graph.BitmapStale = false;
        Graph.GraphStale = false;
      }
      Host.RenderEnded();
    }
  } Scope(Host);
  // Cleared before drawing: a tab change or an option clicked during a stage report marks the
  // chart stale again and gets its own render, instead of being wiped out by this one's end.
  Graph.GraphStale = false;
  if (Graph.BitmapStale) {
    const QSize Pane = Host.PaneClientSize();
    Graph.ChartBitmap->SetHeight(0);
    Graph.ChartBitmap->SetWidth(Pane.width());
    Graph.ChartBitmap->SetHeight(Pane.height());
    Graph.ChartBitmap->ResetRowCache();
    Graph.BitmapStale = false;
  }
  Graph.BitmapRecord = &Rec;
  if (Rec.Passes.empty() && Rec.SortedPasses.empty()) {
    // The pane shows its plain background, as a pane that nothing was copied to; the bitmap's
    // last chart is another benchmark's and is never copied to this page.
    Graph.BitmapBlank = true;
    ShowOnPane(Host, true);
    // A run of no passes ends as every run ends: its stages give way to "Done".
    if (!Rec.Name.empty()) {
      Host.ShowStage("Done", clBtnFace, 1.0f);
      Host.ShowProgress(1.0);
    }
    return;
  }
  Graph.BitmapBlank = false;
  LayoutGraph(Host, Rec);
  PaintBackground(Host, Rec);
  if (!Rec.SortedPasses.empty()) PlotSortedBars(Host, Rec);
  DrawYAxis(Rec);
  DrawFrame(Rec);
  DrawRefLines(Host, Rec);
  DrawTitle(Rec, TitleColor);
  DrawSummary(Rec, TitleColor);
  if (!Rec.Passes.empty()) {
    PlotScatter(Host, Rec);
    PlotHistogram(Host, Rec);
  }
  ShowOnPane(Host, false);
  Host.ShowStage("Done", clBtnFace, 1.0f);
  Host.ShowProgress(1.0);
}

void ClearChartForRun(TGraphHost& Host, TbufType& Rec) {
  PaintBackground(Host, Rec);
  if (!Graph.ChartBitmap) return;
  Graph.BitmapRecord = &Rec;
  Graph.BitmapBlank = false;
  ShowOnPane(Host, false);
}

void IdleRepaint(TGraphHost& Host) {
  Graph.IdleHost = nullptr;
  try {
    TbufType* Rec = Host.RecordOnShow();
    // A tab chosen in code (a run's) is not a user's change: the bitmap may hold another tab's chart.
    if (Graph.BitmapStale || Graph.GraphStale || (Rec != nullptr && Rec != Graph.BitmapRecord)) {
      TbufType None;
      RenderGraph(Host, Rec ? *Rec : None);
    } else {
      ShowOnPane(Host, Graph.BitmapBlank);
    }
  } catch (const std::exception& E) {
    ReportFailure(Host, E.what());
  } catch (...) {
    ReportFailure(Host, "The chart could not be drawn.");
  }
}

void InstallIdleRepaint(TGraphHost& Host) {
  static QPointer<QAbstractEventDispatcher> Connected;
  QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance();
  if (Dispatcher && Dispatcher != Connected) {
    QObject::connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, Dispatcher, &RunInstalledIdleRepaint,
                     Qt::DirectConnection);
    Connected = Dispatcher;
  }
  Graph.IdleHost = &Host;
}

void UninstallIdleRepaint() noexcept { Graph.IdleHost = nullptr; }

void drawPanePaint(TGraphHost& Host) {
  if (!Graph.Blitting) InstallIdleRepaint(Host);
}

void FormResize(TGraphHost& Host) {
  Graph.BitmapStale = true;
  Host.InvalidatePane();
}

void Splitter1Moved(TGraphHost& Host) {
  Graph.BitmapStale = true;
  Host.InvalidatePane();
}

void cbShowStdRegionClick(TGraphHost& Host) {
  Graph.GraphStale = true;
  Host.InvalidatePane();
}

void TabControl1Change(TGraphHost& Host) {
  Graph.GraphStale = true;
  Host.InvalidatePane();
}

void cbHighContrastClick(TGraphHost& Host) {
  Graph.GraphStale = true;
  InstallIdleRepaint(Host);
}

void FormKeyPress(int Key) {
  if (Graph.GraphBusy && Key == 27) Graph.GraphAbort = true;
}
