# SPDX-License-Identifier: GPL-3.0-or-later
# Lays the page out in headless Chromium, as a phone's or a desktop's browser would, and
# prints what a reader of it sees as JSON:
#   browser.py measure PAGE WIDTH ZOOM     where the tables' cells lie, at WIDTH pixels
#                                          of screen and ZOOM (1 is 100 %)
#   browser.py screenshot PAGE WIDTH HEIGHT PNG    a picture of the page at that size
#   browser.py print PAGE PDF              the page as Chromium prints it
# Zoom is the browser's: as many screen pixels, 1/ZOOM as many CSS pixels, each drawn
# ZOOM screen pixels wide, so that sticky cells land on fractions of a pixel.
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Where each table's cells must be: run in the page once it is laid out; the findings go
# into the page, which Chromium then prints.
MEASURE = r"""
(function () {
  const found = {viewport: document.documentElement.clientWidth, ratio: devicePixelRatio,
                 pageWidth: document.documentElement.scrollWidth, tables: {}};
  const cellsOf = (table, selector) => Array.from(table.querySelectorAll(selector));
  // Brings the cell's row into the window without scrolling anything sideways.
  const inView = (cell) => {
    const r = cell.getBoundingClientRect();
    window.scrollTo(window.scrollX, window.scrollY + r.top - innerHeight / 2);
  };
  // Points across the cell, its edges left aside, where something else is on top, and a
  // cell outside the screen. Whether anything shows in a seam between two fixed cells is
  // measured by their edges.
  const problems = (cell, what) => {
    inView(cell);
    const r = cell.getBoundingClientRect();
    const out = [];
    if (r.left < -0.5 || r.right > found.viewport + 0.5) {
      out.push(what + " outside the screen: " + r.left.toFixed(2) + ".." + r.right.toFixed(2));
    }
    const xs = [r.left + 2, r.right - 2];
    for (let k = 1; k < 8; ++k) xs.push(r.left + (r.right - r.left) * k / 8);
    for (const x of xs) {
      for (const y of [r.top + 2, (r.top + r.bottom) / 2, r.bottom - 2]) {
        const e = document.elementFromPoint(x, y);
        if (e !== cell && !(e && cell.contains(e))) {
          out.push(what + " covered at " + x.toFixed(2) + "," + y.toFixed(2) + " by " +
                   (e ? e.tagName + "." + e.className + " " + e.textContent.slice(0, 20) : "nothing"));
        }
      }
    }
    // A text wider than its cell spills out of it and is cut off at the box's edge.
    if (cell.scrollWidth > cell.clientWidth + 0.5) {
      out.push(what + " cut: its text is " + cell.scrollWidth + " wide in " + cell.clientWidth);
    }
    const background = getComputedStyle(cell).backgroundColor;
    if (!/^rgb\(/.test(background)) out.push(what + " not opaque: " + background);
    return out;
  };
  for (const [id, selector] of [["ranglijst", ".nr,.name,.points,.average"],
                                ["matrix", ".nr,.name"]]) {
    const table = document.getElementById(id);
    const box = table.parentElement;
    const result = {maxScroll: box.scrollWidth - box.clientWidth, problems: [], moved: []};
    const fixed = cellsOf(table, selector);
    let lefts = null;
    for (const at of [0, 0.5, 1]) {
      box.scrollLeft = Math.round(result.maxScroll * at);
      fixed.forEach((cell) => {
        const what = id + " " + cell.className + " '" + cell.textContent + "' at scroll " + box.scrollLeft;
        result.problems.push(...problems(cell, what));
      });
      if (box.scrollLeft === 0) continue;
      // Scrolled, the fixed columns stay where they are, the number at the box's edge and
      // the name right against it: no gap for a cell scrolling beneath to show in.
      // (The points and the average, fixed at the right on a phone, come back to their own
      // place at the end of the table, which lies a border's width further.)
      const now = fixed.map((c) => c.getBoundingClientRect().left);
      if (lefts) {
        now.forEach((left, i) => {
          if (fixed[i].classList.contains("sticky") && Math.abs(left - lefts[i]) > 0.01) {
            result.moved.push(fixed[i].textContent + " " + lefts[i] + " -> " + left);
          }
        });
      }
      lefts = now;
      const edge = box.getBoundingClientRect().left + box.clientLeft;
      for (const row of table.rows) {
        const nr = row.querySelector(".nr"), name = row.querySelector(".name");
        if (!nr || !name) continue;
        const a = nr.getBoundingClientRect(), b = name.getBoundingClientRect();
        if (b.left > a.right + 0.01 || Math.abs(a.left - edge) > 0.01) {
          result.problems.push(id + " seam in row '" + name.textContent + "' at scroll " +
                               box.scrollLeft + ": " + edge + " | " + a.left + ".." + a.right + " | " + b.left);
        }
      }
    }
    box.scrollLeft = 0;
    found.tables[id] = result;
  }
  // The page lies in a frame of the width asked for (a window is never narrower than
  // 500 pixels); the findings go to the frame's parent, whose DOM Chromium prints.
  const pre = parent.document.createElement("pre");
  pre.id = "velkor-measured";
  pre.textContent = JSON.stringify(found);
  parent.document.body.appendChild(pre);
})();
"""


def chromium(folder, *arguments):
    command = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--hide-scrollbars", "--user-data-dir=" + os.path.join(folder, "profile")]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    run = subprocess.run(command + list(arguments), check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=120)
    return run.stdout.decode("utf-8")


def measure(page, width, zoom):
    with tempfile.TemporaryDirectory() as folder:
        with open(page, encoding="utf-8") as f:
            text = f.read()
        measured = text.replace("</body>", "<script>" + MEASURE + "</script>\n</body>")
        css = width / zoom
        frame = os.path.join(folder, "frame.html")
        with open(frame, "w", encoding="utf-8") as f:
            f.write('<!DOCTYPE html><html><head><style>body{margin:0}iframe{border:0;'
                    'display:block;width:%.4fpx;height:%.4fpx}</style></head><body>'
                    '<iframe srcdoc="%s"></iframe></body></html>'
                    % (css, 900 / zoom, html.escape(measured, quote=True)))
        dom = chromium(folder, "--force-device-scale-factor=%g" % zoom,
                       "--window-size=%d,%d" % (max(css, 1280 / zoom) + 20, 900 / zoom + 20),
                       "--virtual-time-budget=5000", "--dump-dom", "file://" + frame)
    found = re.search(r'<pre id="velkor-measured">(.*?)</pre>', dom, re.S)
    if not found:
        sys.exit("the page's measurements are missing from Chromium's DOM")
    print(html.unescape(found.group(1)))


def main():
    mode = sys.argv[1]
    if mode == "measure":
        measure(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]))
        return
    with tempfile.TemporaryDirectory() as folder:
        if mode == "screenshot":
            # The page in a frame as wide as the phone, the window's extra width cut off by
            # ImageMagick (the screenshot purpose of scripts/setup).
            page, width, height, png = sys.argv[2:6]
            frame = os.path.join(folder, "frame.html")
            with open(frame, "w", encoding="utf-8") as f:
                f.write('<!DOCTYPE html><html><head><style>body{margin:0}iframe{border:0;'
                        'display:block;width:%spx;height:%spx}</style></head><body><iframe src="%s">'
                        '</iframe></body></html>' % (width, height,
                                                    html.escape("file://" + os.path.abspath(page))))
            whole = os.path.join(folder, "whole.png")
            chromium(folder, "--window-size=%d,%s" % (max(int(width), 500), height),
                     "--allow-file-access-from-files", "--screenshot=" + whole, "file://" + frame)
            convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
            subprocess.run([convert, whole, "-crop", "%sx%s+0+0" % (width, height), "+repage",
                            png], check=True)
        elif mode == "print":
            page, pdf = sys.argv[2:4]
            chromium(folder, "--no-pdf-header-footer", "--print-to-pdf=" + os.path.abspath(pdf),
                     "file://" + os.path.abspath(page))
        else:
            sys.exit("usage: browser.py measure|screenshot|print ...")


main()
