#include "dual_task/report/html_page.h"

#include "dual_task/report/report_text.h"

namespace dual_task::report {

namespace {

const char* const STYLE = R"css(
@page { size: A4; margin: 14mm 12mm; }
* { box-sizing: border-box; }
html { font-size: 26px; -webkit-text-size-adjust: 100%; }
body { margin: 0; background: #FBF8FD; color: #342E3A; font-size: 26px; line-height: 1.6;
  word-break: keep-all; overflow-wrap: break-word;
  font-family: "Noto Sans CJK KR", "Noto Sans KR", "NanumGothic", "Malgun Gothic",
  "Apple SD Gothic Neo", sans-serif; }
main { max-width: 1100px; margin: 0 auto; padding: 24px 20px 48px; }
h1 { font-size: 48px; line-height: 1.3; margin: 16px 0 12px; color: #5A4178; }
h2 { font-size: 36px; line-height: 1.3; margin: 0 0 12px; color: #5A4178; }
h3 { font-size: 30px; line-height: 1.3; margin: 24px 0 8px; }
p, li, td, th, caption { font-size: 26px; }
p { margin: 10px 0; }
section { background: #fff; border: 2px solid #B4A0C6; border-radius: 16px; padding: 18px 26px;
  margin: 26px 0; }
.lead { font-size: 30px; }
.notice { background: #FFF4E0; border-left: 8px solid #F8BC60; padding: 10px 16px; }
.big { font-size: 32px; font-weight: bold; }
.summary p { font-size: 30px; }
.chart { display: block; width: 100%; height: auto; margin: 8px 0; }
/* A chart's 32-unit labels render at 24 px from 675 px wide (900 units): narrower, the chart
   scrolls inside its box, with a shade at the side that has more and a scrollbar to grab. */
.chart-scroll { margin: 8px 0; overflow-x: auto; overflow-y: hidden;
  scrollbar-color: #8A73A3 #F1EAF7; background:
  linear-gradient(to right, #fff 50%, rgba(255,255,255,0)) left / 48px 100% no-repeat local,
  linear-gradient(to left, #fff 50%, rgba(255,255,255,0)) right / 48px 100% no-repeat local,
  linear-gradient(to right, rgba(90,65,120,0.35), rgba(90,65,120,0)) left / 20px 100% no-repeat scroll,
  linear-gradient(to left, rgba(90,65,120,0.35), rgba(90,65,120,0)) right / 20px 100% no-repeat scroll; }
.chart-scroll > .chart { margin: 0; min-width: 675px; }
.legend { list-style: none; padding: 0; margin: 8px 0; display: flex; flex-wrap: wrap; gap: 8px 36px; }
.legend li { display: flex; align-items: center; gap: 12px; }
.chart-note, .empty { color: #4A4352; }
table { border-collapse: collapse; width: 100%; }
.table-scroll { overflow-x: auto; }
th, td { border: 2px solid #B4A0C6; padding: 8px 10px; text-align: left; vertical-align: top; }
th { background: #F1EAF7; }
td.num { text-align: right; white-space: nowrap; }
code { font-size: 24px; word-break: break-all; }
.trend { font-size: 24px; color: #4A4352; }
td.num .trend { white-space: normal; }
a { color: #5A4178; font-weight: bold; }
/* The browser's own ring is 1 px: too thin to find on the page for a reader who moves by Tab. */
:focus-visible { outline: 4px solid #5A4178; outline-offset: 3px; }
/* On a phone a table of figures is a card per row, each figure under its column's name, so that
   nothing needs scrolling sideways; styled by class, so that rows of any kind take the same. */
@media screen and (max-width: 760px) {
  main { padding: 12px 10px 40px; }
  section { padding: 14px 14px; }
  h1 { font-size: 40px; }
  h2 { font-size: 32px; }
  .table-scroll { overflow-x: visible; }
  table.cards, table.cards tbody, table.cards tr, table.cards td, table.cards th { display: block;
    width: 100%; }
  table.cards thead { position: absolute; width: 1px; height: 1px; overflow: hidden;
    clip: rect(0 0 0 0); }
  table.cards tr { border: 2px solid #B4A0C6; border-radius: 12px; margin: 0 0 16px;
    padding: 8px 14px; }
  table.cards td, table.cards th { border: none; padding: 4px 0; text-align: left;
    white-space: normal; }
  table.cards th { background: none; font-size: 30px; }
  table.cards td[data-label]::before { content: attr(data-label); margin-right: 14px;
    font-size: 24px; font-weight: bold; color: #5A4178; }
}
/* Below 800 px a chart's box reaches into its section's padding: a tablet held upright (768 px)
   then shows the chart whole, and a phone more of it. */
@media screen and (max-width: 800px) {
  .chart-scroll { margin: 8px -12px; }
}
@media print {
  body { background: #fff; }
  main { max-width: none; padding: 0; }
  section { border: 1px solid #888; break-inside: avoid; page-break-inside: avoid; }
  section.long { break-inside: auto; page-break-inside: auto; }
  h2, h3 { break-after: avoid; page-break-after: avoid; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  .table-scroll { overflow: visible; }
  .chart-scroll { overflow: visible; background: none; }
  .chart-scroll > .chart { min-width: 0; }
  td.num { white-space: normal; }
  thead { display: table-header-group; }
  .notice { border: 2px solid #888; }
}
)css";

}  // namespace

void append_head(std::string& out, const char* title) {
  out +=
      "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\">"
      // Nothing on this page may be fetched from anywhere.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src data:\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>";
  out += title;
  out += "</title><style>";
  out += STYLE;
  out += "</style></head><body><main>";
}

void para(std::string& out, const std::string& html_text, const char* cls) {
  out += cls ? std::string("<p class=\"") + cls + "\">" : std::string("<p>");
  out += html_text;
  out += "</p>";
}

void append_unread_record_files(std::string& out, const std::vector<UnreadRecordFile>& files) {
  if (files.empty()) return;
  out += std::string("<p>") + text::UNREAD_RECORD_FILES + "</p><ul>";
  for (const UnreadRecordFile& f : files) out += "<li>" + text::unread_record_file(f) + "</li>";
  out += "</ul>";
}

}  // namespace dual_task::report
