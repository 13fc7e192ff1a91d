/* global document */
// Stand-in for the interface until its build output is embedded: shows the product name and what the
// core reports through the command bridge, which it loads on first use like the interface does.
const root = document.getElementById("root");

function line(text) {
  const p = document.createElement("p");
  p.textContent = text;
  return p;
}

const card = document.createElement("main");
card.className = "shell-card";
const title = document.createElement("h1");
title.textContent = "ماولت لانچر";
card.append(title, line("رابط کاربری به‌زودی این‌جا نمایش داده می‌شود."));
root.append(card);

import("./core.js")
  .then(({ invoke }) => invoke("api_support_diagnostics"))
  .then((info) => card.append(line(`نسخهٔ لانچر ${info.launcherVersion} · WebKitGTK ${info.webviewVersion}`)))
  .catch(() => card.append(line("ارتباط با هستهٔ برنامه برقرار نشد.")));
