/*
 * Supplies the script that each series page loads as trend.js, kept as one raw string that the C++
 * side returns unchanged. The script reads the velmoraSeries object that the series' data file
 * defines. It draws one Chart.js line chart for each percentile that has a value, then writes a
 * JSON account of what it drew into the page's "drawn" element.
 */
#include "TrendPageScript.h"

// The pointer is to a string literal: it stays valid for the whole program and must not be freed
// or written through.
const char* TrendPageScript() {
  // Dataset order matters here: the band's upper edge fills down to the dataset before it ('-1'),
  // and getDatasetMeta(2) reads back the percentile line, so moving a dataset breaks both. Each
  // marker sits half a category step left of its session, between it and the session before. Build
  // lines skip index 0, and row 0 or 1 drops the label by 13 pixels. Tripped points keep a value
  // only where that session's gate tripped, so the triangles sit on the line. Labels keep the
  // first 16 characters of the start time, with the T turned into a space.
  return R"JS(// Draws p50, p99 and p99.9 of one machine's benchmark over its sessions (velmoraSeries, from the
// data file beside this page). Texts from the store reach the page only as text, never as markup.
(function () {
  'use strict';
  const S = velmoraSeries;
  const labels = S.sessions.map((s) => s.started.replace('T', ' ').slice(0, 16));
  const colours = { '50': '#1f77b4', '99': '#d62728', '99.9': '#7b3fb0' };
  // Vertical lines between two sessions: a new build (grey) or where the series moved (orange).
  const markers = {
    id: 'velmoraMarkers',
    afterDatasetsDraw(chart, args, options) {
      const ctx = chart.ctx;
      const x = chart.scales.x;
      const area = chart.chartArea;
      const step = labels.length > 1 ? x.getPixelForValue(1) - x.getPixelForValue(0) : 0;
      ctx.save();
      for (const m of options.lines) {
        const px = x.getPixelForValue(m.index) - step / 2;
        ctx.strokeStyle = m.colour;
        ctx.fillStyle = m.colour;
        ctx.lineWidth = m.width;
        ctx.setLineDash(m.dash);
        ctx.beginPath();
        ctx.moveTo(px, area.top);
        ctx.lineTo(px, area.bottom);
        ctx.stroke();
        ctx.setLineDash([]);
        ctx.font = '11px sans-serif';
        ctx.fillText(m.text, px + 3, area.top + 12 + 13 * m.row);
      }
      ctx.restore();
    },
  };
  const drawn = [];
  const charts = document.getElementById('charts');
  for (const key of ['50', '99', '99.9']) {
    const P = S.percentiles[key];
    if (!P || P.value_ns.every((v) => v === null)) continue;
    const heading = document.createElement('h2');
    heading.textContent = 'p' + key + ' (ns)';
    const canvas = document.createElement('canvas');
    canvas.width = 1100;
    canvas.height = 300;
    canvas.id = 'chart-p' + key;
    charts.appendChild(heading);
    charts.appendChild(canvas);
    const lines = [];
    for (const b of S.builds)
      if (b.index > 0)
        lines.push({ index: b.index, colour: '#888', dash: [], width: 1, row: 0,
                     text: 'build ' + (b.build === null ? '(none)' : b.build.slice(0, 8)) });
    for (const c of S.change_points)
      if (c.percentile === key)
        lines.push({ index: c.index, colour: '#e67e00', dash: [6, 4], width: 2, row: 1,
                     text: (c.after_ns > c.before_ns ? 'slower ' : 'faster ') + c.change });
    const tripped = P.value_ns.map((v, i) => (S.sessions[i].gate_tripped ? v : null));
    const colour = colours[key];
    const chart = new Chart(canvas, {
      type: 'line',
      data: {
        labels: labels,
        datasets: [
          { label: 'interval low', data: P.low_ns, borderWidth: 0, pointRadius: 0, fill: false },
          { label: '95 % interval', data: P.high_ns, borderWidth: 0, pointRadius: 0, fill: '-1',
            backgroundColor: colour + '30', borderColor: colour + '30' },
          { label: 'p' + key, data: P.value_ns, borderColor: colour, backgroundColor: colour, pointRadius: 2,
            borderWidth: 1.5, fill: false },
          { label: 'gate tripped', data: tripped, showLine: false, pointStyle: 'triangle', pointRadius: 7,
            borderColor: '#c00000', backgroundColor: '#c00000' },
        ],
      },
      options: {
        animation: false,
        responsive: false,
        scales: { x: { ticks: { maxTicksLimit: 12 } }, y: { title: { display: true, text: 'ns' } } },
        plugins: {
          velmoraMarkers: { lines: lines },
          legend: { labels: { filter: (item) => item.text !== 'interval low' } },
        },
      },
      plugins: [markers],
    });
    // What was drawn, read back from the chart: each point's value and the value its pixel stands for.
    const meta = chart.getDatasetMeta(2);
    const y = chart.scales.y;
    drawn.push({
      percentile: key,
      values: P.value_ns,
      points: meta.data.filter((e) => Number.isFinite(e.x) && Number.isFinite(e.y)).length,
      pixel_values: meta.data.map((e) => y.getValueForPixel(e.y)),
      axis: [y.min, y.max],
      tripped: tripped.filter((v) => v !== null).length,
      markers: lines.length,
    });
  }
  document.getElementById('drawn').textContent = JSON.stringify(drawn);
})();
)JS";
}
