// Walks the generated demo shop as a customer would, in Debian's headless Chromium:
// start page, a group, two articles with attribute choices into the basket, one more in
// and out again, a quantity changed, the order page with its totals for two shipping
// choices, and the order form sent (the order-mail script is answered here). Any
// JavaScript error or console error fails the walk. Screenshots of start, catalogue and
// order page at phone and desktop width go to the screenshot folder, and the visible part
// of the start page for the template's preview picture (see update_pictures.sh).
//
// node shop_test.js BASE_URL SCREENSHOT_DIR TEMPLATE   (PLAYWRIGHT_DIR: its node_modules)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require(path.join(process.env.PLAYWRIGHT_DIR, 'playwright-core'));

const [baseUrl, shotDir, templateName] = process.argv.slice(2);
const desktop = { width: 1280, height: 900 };
const phone = { width: 360, height: 740 };

function fail(message) {
  throw new Error(`[${templateName}] ${message}`);
}

function expectEqual(actual, expected, what) {
  if (actual !== expected) fail(`${what}: erwartet "${expected}", erhalten "${actual}"`);
}

async function text(page, selector) {
  return (await page.locator(selector).first().innerText()).replace(/\s+/g, ' ').trim();
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quarvel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: desktop,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const problems = [];
  let posted = null;
  try {
    // The order-mail script lives on the mall server: answer it here and keep the form.
    await context.route(/kx2formmail\.pl/, async (route) => {
      posted = new URLSearchParams(route.request().postData() || '');
      await route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8',
                            body: '<!DOCTYPE html><title>Danke</title><p>Bestellung erhalten</p>' });
    });
    // Nothing but the local shop is loaded.
    await context.route(/^(?!http:\/\/127\.0\.0\.1)/, (route) => {
      if (/kx2formmail\.pl/.test(route.request().url())) return route.fallback();
      problems.push(`externe Adresse geladen: ${route.request().url()}`);
      return route.abort();
    });
    const page = context.pages()[0] || await context.newPage();
    page.on('pageerror', (e) => problems.push(`JavaScript-Fehler auf ${page.url()}: ${e.message}`));
    page.on('console', (m) => { if (m.type() === 'error') problems.push(`Konsole auf ${page.url()}: ${m.text()}`); });

    // Start page: groups and start-page articles.
    await page.goto(baseUrl + 'index.htm');
    expectEqual(await page.title(), 'Lindenhof Manufaktur \u2013 Papeterie, Keramik und Kerzen \u2013 von Hand gemacht', 'Titel der Startseite');
    if (await page.locator('a[href="schreibwaren.htm"]').count() === 0) fail('Startseite ohne Link zur Warengruppe Schreibwaren');
    if (await page.locator('a[href^="d_"]').count() < 8) fail('Startseite zeigt weniger als 8 Startseitenartikel');
    await page.screenshot({ path: path.join(shotDir, 'start-desktop.png'), fullPage: true });
    // The visible part alone: the template's preview picture is made from it.
    await page.screenshot({ path: path.join(shotDir, 'preview.png') });

    // Into a group: the main group's page, then its subgroup with articles.
    await page.locator('.main-nav a[href="schreibwaren.htm"]').first().click();
    await page.waitForURL(/schreibwaren\.htm$/);
    await page.locator('main a[href="schreibwaren_notizbuecher.htm"]').first().click();
    await page.waitForURL(/schreibwaren_notizbuecher\.htm$/);
    expectEqual(await text(page, 'h1'), 'Notizbücher', 'Überschrift der Warengruppe');
    expectEqual(await page.locator('article.product').count(), 6, 'Artikel der Warengruppe');
    await page.screenshot({ path: path.join(shotDir, 'catalogue-desktop.png'), fullPage: true });

    const article = (nr) => page.locator(`article.product[data-nr="${nr}"]`);
    const added = async () => {
      await page.locator('#hinweis.is-visible').waitFor();
    };
    // Taschennotizbuch (12,50; from 4 pieces 11,50), ruling chosen.
    await article('NB-1002').locator('select').first().selectOption('Lineatur: kariert');
    await article('NB-1002').locator('button.add').click();
    await added();
    // Skizzenbuch (21,00), cover colour chosen.
    await article('NB-1003').locator('select').first().selectOption('Farbe: Terrakotta');
    await article('NB-1003').locator('button.add').click();
    // Notizblock (5,90), to be removed again in the basket.
    await article('NB-1006').locator('button.add').click();
    expectEqual(await text(page, '[data-basket-count]'), '3', 'Zähler im Kopf');

    // Basket: remove the block, two of the pocket notebooks.
    await page.locator('a.basket-link').first().click();
    await page.waitForURL(/warenkorb\.htm$/);
    expectEqual(await page.locator('.basket-lines .line').count(), 3, 'Zeilen im Warenkorb');
    await page.locator('.line', { hasText: 'Notizblock' }).locator('.line-remove').click();
    expectEqual(await page.locator('.basket-lines .line').count(), 2, 'Zeilen nach dem Entfernen');
    const pocket = page.locator('.line', { hasText: 'Taschennotizbuch' });
    await pocket.locator('input.qty').fill('2');
    await pocket.locator('input.qty').dispatchEvent('change');
    expectEqual(await text(page, '.line:has-text("Taschennotizbuch") .line-sum'), '25,00 €', 'Zeilensumme');
    expectEqual(await text(page, '[data-sum="goods"]'), '46,00 €', 'Warenwert im Warenkorb');
    if (!(await text(page, '.line:has-text("Taschennotizbuch")')).includes('Lineatur: kariert')) fail('Auswahl fehlt im Warenkorb');

    // Order page: goods, shipping and total with the included VAT directly above the button.
    await page.locator('[data-checkout]').click();
    await page.waitForURL(/kasse\.htm$/);
    const sums = async () => ({
      goods: await text(page, '.order-sums [data-sum="goods"]'),
      shipping: await text(page, '.order-sums [data-sum="shipping"]'),
      total: await text(page, '.order-sums [data-sum="total"]'),
      vat: await text(page, '.order-sums [data-sum="vat"]'),
    });
    let s = await sums();
    expectEqual(s.goods, '46,00 €', 'Warenwert');
    expectEqual(s.shipping, '4,90 €', 'Versand DHL Deutschland');
    expectEqual(s.total, '50,90 €', 'Gesamtsumme');
    expectEqual(s.vat, '8,13 €', 'enthaltene MwSt.');
    await page.locator('select[name="Versandart"]').selectOption({ label: 'DHL Paket Österreich' });
    s = await sums();
    expectEqual(s.shipping, '12,90 €', 'Versand Österreich');
    expectEqual(s.total, '58,90 €', 'Gesamtsumme Österreich');
    expectEqual(s.vat, '9,40 €', 'enthaltene MwSt. Österreich');
    const button = page.locator('button[type="submit"]');
    expectEqual(await text(page, 'button[type="submit"]'), 'zahlungspflichtig bestellen', 'Bestellknopf');
    const between = await page.evaluate(() => {
      const sumsEl = document.querySelector('.order-sums');
      const b = document.querySelector('button[type="submit"]');
      let n = sumsEl.nextElementSibling, steps = 0;
      while (n && n !== b) { if (!n.hidden) steps++; n = n.nextElementSibling; }
      return n === b ? steps : -1;
    });
    if (between !== 0) fail('Zusammenfassung steht nicht direkt über dem Bestellknopf');
    if ((await page.locator('select[name="Zahlungsart"] option').count()) !== 3) fail('Zahlungsarten fehlen');

    await page.fill('input[name="Vorname"]', 'Erika');
    await page.fill('input[name="Nachname"]', 'Mustermann');
    await page.fill('input[name="Strasse"]', 'Heidestraße 17');
    await page.fill('input[name="PLZ"]', '51147');
    await page.fill('input[name="Ort"]', 'Köln');
    await page.fill('input[name="email"]', 'erika@example.org');
    await page.selectOption('select[name="Zahlungsart"]', { label: 'PayPal' });
    await page.check('input[name="AGB"]');
    // From the top: a full-page picture taken further down paints the sticky header mid-page.
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(shotDir, 'order-desktop.png'), fullPage: true });

    // Phone width: the same three pages.
    await page.setViewportSize(phone);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(shotDir, 'order-phone.png'), fullPage: true });
    await page.goto(baseUrl + 'index.htm');
    await page.screenshot({ path: path.join(shotDir, 'start-phone.png'), fullPage: true });
    await page.goto(baseUrl + 'schreibwaren_notizbuecher.htm');
    await page.screenshot({ path: path.join(shotDir, 'catalogue-phone.png'), fullPage: true });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    if (overflow > 0) fail(`Katalogseite ist bei 360 px um ${overflow} px zu breit`);

    // Send the order.
    await page.setViewportSize(desktop);
    await page.goto(baseUrl + 'kasse.htm');
    await page.selectOption('select[name="Versandart"]', { label: 'DHL Paket Österreich' });
    await page.fill('input[name="Vorname"]', 'Erika');
    await page.fill('input[name="Nachname"]', 'Mustermann');
    await page.fill('input[name="Strasse"]', 'Heidestraße 17');
    await page.fill('input[name="PLZ"]', '51147');
    await page.fill('input[name="Ort"]', 'Köln');
    await page.fill('input[name="email"]', 'erika@example.org');
    await page.check('input[name="AGB"]');
    await Promise.all([page.waitForURL(/kx2formmail\.pl/), button.click()]);
    if (!posted) fail('Bestellformular wurde nicht gesendet');
    expectEqual(posted.get('Gesamtsumme'), '58.90', 'gesendete Gesamtsumme');
    expectEqual(posted.get('Versandkosten'), '12.90', 'gesendete Versandkosten');
    expectEqual(posted.get('recipient'), 'bestellung@lindenhof.example', 'Empfänger der Bestellung');
    expectEqual(posted.get('Nachname'), 'Mustermann', 'gesendeter Name');
    const order = posted.get('Bestellung') || '';
    if (!order.includes('2 x NB-1002 Taschennotizbuch A6, 3er-Set (Lineatur: kariert)')) fail(`Bestelltext unvollständig:\n${order}`);
    if (!order.includes('NB-1003 Skizzenbuch quadratisch (Farbe: Terrakotta)')) fail(`Bestelltext ohne Skizzenbuch:\n${order}`);

    // The basket is emptied after the order (cbDeleteBasket).
    await page.goto(baseUrl + 'warenkorb.htm');
    if (!(await page.locator('[data-basket-empty]').isVisible())) fail('Warenkorb nach der Bestellung nicht leer');
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (problems.length) fail(problems.join('\n'));
  console.log(`[${templateName}] Browser-Durchgang bestanden`);
}

main().catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});
