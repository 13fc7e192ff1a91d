import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { buildDir } from "./desktop";
import { describe, expect, test } from "./fixture";
import { plain } from "./launcher";

/** Writes the local service's demo game (its Steam edition) into a new folder. */
function writeGame(folder: string): void {
  execFileSync(`${buildDir}/mavlet-sandbox`, ["--write-game", folder], { stdio: "ignore" });
}

/**
 * Every folder and every file below a folder, the files with their modes and the digests of their
 * bytes, by relative path: two folders with equal pictures hold the same tree byte for byte.
 */
function picture(folder: string): Record<string, string> {
  const files: Record<string, string> = {};
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        files[relative(folder, path)] = "folder";
        walk(path);
      } else {
        const mode = (statSync(path).mode & 0o7777).toString(8);
        const digest = createHash("sha256").update(readFileSync(path)).digest("hex");
        files[relative(folder, path)] = `${mode} ${digest}`;
      }
    }
  };
  walk(folder);
  return files;
}

const TILE = '[data-library-tile="demo-game"]';

describe("the main road in the launcher's window", () => {
  test("downloads, detects, installs and reverts a pack, leaving the game as it was", async ({ app }) => {
    const { home } = app.desktop.info;
    const game = `${home}/.local/share/Steam/steamapps/common/Alborz`;
    const original = `${home}/original-game`;
    writeGame(game);
    writeGame(original);
    expect(picture(game)).toEqual(picture(original));

    // From the product page of an owned product to its tile in the library.
    await app.go("/store/demo-game");
    await app.waitForScreen("ProductScreen");
    await app.click("link", "نصب از کتابخانه");
    await app.waitForScreen("LibraryScreen");
    expect(await app.location()).toBe("/library");

    await app.click("button", "دانلود و نصب", TILE);
    await app.waitForText("با زدن گزینه‌ی زیر، نصب خودکار روی پوشه‌ی بازی شما انجام می‌شود.");
    await app.click("button", "نصب");

    // Step 1: the folder comes from the native picker, answered by the test.
    await app.waitForText("هنوز پوشه‌ای انتخاب نشده است");
    app.pickFolder(game);
    await app.click("button", "انتخاب پوشه…");
    await app.waitForText(game);
    await app.click("button", "بررسی پوشه و ادامه");

    // Step 2: the core recognised the Steam edition from its check files.
    await app.waitForText("پوشه‌ی بازی تأیید شد.");
    await app.waitForText("نسخه‌ی شناسایی‌شده: STEAM");
    expect(picture(game)).toEqual(picture(original));
    await app.click("button", "شروع دانلود");

    // Step 4 once the packs are downloaded and verified; nothing of the game has changed yet.
    await app.waitForText("دانلود کامل شد و صحت فایل‌ها تأیید شد.");
    expect(picture(game)).toEqual(picture(original));
    await app.click("button", "نصب");

    // The refreshed installs list turns the tile to "installed", which closes the wizard.
    await app.find({ text: "فارسی‌ساز نصب شده", within: TILE });
    await app.find({ text: "(STEAM)", within: TILE });
    await app.waitForTextGone("نصب با موفقیت انجام شد!");
    expect((await app.toasts()).map(plain)).toContain(plain("نصب با موفقیت انجام شد."));
    expect(picture(game)).not.toEqual(picture(original));

    await app.click("button", "حذف و بازگردانی", TILE);
    // The record is gone; the download is still complete in this control's memory.
    await app.find({ text: "دانلود کامل شد — آماده‌ی نصب", within: TILE });
    expect((await app.toasts()).map(plain)).toContain(plain("فایل‌های بازی بازگردانی شدند."));
    expect(picture(game)).toEqual(picture(original));
  });

  test("tells a folder without the game in the wizard and lets the user choose again", async ({ app }) => {
    const { home } = app.desktop.info;
    const game = `${home}/Games/Alborz`;
    const empty = `${home}/Games/Other`;
    writeGame(game);
    mkdirSync(empty, { recursive: true });

    await app.go("/library");
    await app.waitForScreen("LibraryScreen");
    await app.click("button", "دانلود و نصب", TILE);
    await app.click("button", "نصب");
    app.pickFolder(empty);
    await app.click("button", "انتخاب پوشه…");
    await app.waitForText(empty);
    await app.click("button", "بررسی پوشه و ادامه");
    // The core's refusal is a plain text, so the wizard shows its own words for it.
    await app.waitForText("شناسایی نسخه‌ی بازی ناموفق بود.");
    await app.waitForText("مطمئن شوید پوشه‌ی اصلی نصب بازی را انتخاب کرده‌اید");

    // Not locked by the failure: another folder can be chosen and checked.
    app.pickFolder(game);
    await app.click("button", "انتخاب پوشه…");
    await app.waitForTextGone("شناسایی نسخه‌ی بازی ناموفق بود.");
    await app.click("button", "بررسی پوشه و ادامه");
    await app.waitForText("پوشه‌ی بازی تأیید شد.");
    await app.waitForText("نسخه‌ی شناسایی‌شده: STEAM");
  });
});
