#pragma once
// The script of a series' page (trend.js beside it): it draws the series' data file with the chart
// library copied beside the page, and writes what it drew into the page's "drawn" element.
const char* TrendPageScript();
