/* Warenkorb und Bestellseite des Onlineshops.
   Der Warenkorb liegt im localStorage des Browsers; Preise werden in Cent gerechnet,
   damit Summen nicht durch Gleitkomma-Rundung abweichen. Die Seiten liefern ihre Daten
   in data-Attributen: Artikel in Elementen der Klasse "product", die Einstellungen
   der Bestellseite im Element mit der id "shopdaten". */
(function () {
  'use strict';

  var STORE_KEY = 'warenkorb';

  function cents(text) {
    var n = parseFloat(String(text || '0').replace(',', '.'));
    return isFinite(n) ? Math.round(n * 100) : 0;
  }

  function number(text) {
    var n = parseFloat(String(text || '0').replace(',', '.'));
    return isFinite(n) ? n : 0;
  }

  function currency() {
    return document.body.getAttribute('data-currency') || 'EUR';
  }

  function formatMoney(c) {
    var negative = c < 0;
    var abs = Math.abs(c);
    var euros = String(Math.floor(abs / 100));
    var rest = String(abs % 100);
    if (rest.length < 2) rest = '0' + rest;
    euros = euros.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
    return (negative ? '\u2212' : '') + euros + ',' + rest + '\u00a0' + currency();
  }

  function el(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  /* ---- Warenkorb-Speicher ---------------------------------------------------------- */

  function load() {
    try {
      var data = JSON.parse(window.localStorage.getItem(STORE_KEY) || '[]');
      return Array.isArray(data) ? data : [];
    } catch (e) {
      return [];
    }
  }

  function save(items) {
    try {
      window.localStorage.setItem(STORE_KEY, JSON.stringify(items));
    } catch (e) {
      /* Speicher voll oder gesperrt: der Warenkorb bleibt wie er war. */
    }
    updateCount();
  }

  /* Stückpreis nach Staffel: die höchste erreichte Mengenstufe gilt. */
  function unitPrice(item, qty) {
    var price = item.price;
    (item.scale || []).forEach(function (step) {
      if (step.qty > 0 && qty >= step.qty && step.price < price) price = step.price;
    });
    return price;
  }

  function lineKey(item) {
    return [item.nr, item.name, (item.attrs || []).join('|'), item.text || ''].join('#');
  }

  function addItem(item) {
    var items = load();
    var key = lineKey(item);
    var found = items.filter(function (i) { return lineKey(i) === key; })[0];
    if (found) found.qty += item.qty;
    else items.push(item);
    save(items);
  }

  function updateCount() {
    var count = load().reduce(function (n, i) { return n + i.qty; }, 0);
    Array.prototype.forEach.call(document.querySelectorAll('[data-basket-count]'), function (e) {
      e.textContent = String(count);
      e.classList.toggle('is-empty', count === 0);
    });
  }

  /* ---- Artikel in den Warenkorb -------------------------------------------------- */

  function readProduct(container, attrs, text) {
    var nameEl = container.querySelector('.product-name');
    var qtyEl = container.querySelector('input.qty');
    var priceEl = container.querySelector('[data-price]');
    var img = container.querySelector('img.product-img');
    var link = container.querySelector('a.product-link');
    var qty = Math.max(1, parseInt(qtyEl ? qtyEl.value : '1', 10) || 1);
    var scale = [];
    [1, 2].forEach(function (n) {
      var q = number(container.getAttribute('data-stq' + n));
      var p = cents(container.getAttribute('data-st' + n));
      if (q > 0 && container.getAttribute('data-st' + n + 'on') === '1') scale.push({ qty: q, price: p });
    });
    if (!attrs) {
      attrs = Array.prototype.map.call(container.querySelectorAll('select.select'), function (s) {
        return s.value;
      });
    }
    if (text === undefined) {
      var textEl = container.querySelector('input.wish');
      text = textEl ? textEl.value.trim() : '';
    }
    return {
      nr: container.getAttribute('data-nr') || '',
      name: nameEl ? nameEl.textContent.trim() : '',
      price: cents(priceEl ? priceEl.getAttribute('data-price') : '0'),
      scale: scale,
      attrs: (attrs || []).filter(function (a) { return a !== '' && a !== null && a !== undefined; }),
      text: text || '',
      qty: qty,
      img: img ? img.getAttribute('src') : '',
      url: link ? link.getAttribute('href') : location.pathname.split('/').pop()
    };
  }

  var toastTimer = 0;
  function toast(message) {
    var box = document.getElementById('hinweis');
    if (!box) {
      box = el('div', 'toast');
      box.id = 'hinweis';
      box.setAttribute('role', 'status');
      document.body.appendChild(box);
    }
    box.textContent = '';
    box.appendChild(el('span', '', message));
    var a = el('a', '', 'Zum Warenkorb');
    a.href = 'warenkorb.htm';
    box.appendChild(a);
    box.classList.add('is-visible');
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { box.classList.remove('is-visible'); }, 4000);
  }

  function addedText() {
    return document.body.getAttribute('data-added') || ' wurde in den Warenkorb gelegt.';
  }

  /* Für Vorlagen, die Auswahl und Wunschtext als Ausdrücke übergeben
     (onclick="Shop.add(this, [...], ...)"). */
  function add(button, attrs, text) {
    var container = button.closest('.product');
    if (!container) return false;
    var item = readProduct(container, attrs, text);
    addItem(item);
    toast('\u201e' + item.name + '\u201c' + addedText());
    return false;
  }

  function wireAddButtons() {
    document.addEventListener('click', function (event) {
      var button = event.target.closest('button.add');
      if (!button || button.hasAttribute('onclick')) return;
      event.preventDefault();
      add(button);
    });
  }

  /* Auswahllisten, deren Werte alle mit "Name: " beginnen, bekommen den Namen als
     Beschriftung; die Werte selbst bleiben vollständig für die Bestellung. */
  function labelAttributes() {
    Array.prototype.forEach.call(document.querySelectorAll('select.select'), function (select) {
      var options = Array.prototype.slice.call(select.options);
      if (!options.length) return;
      var m = /^([^:]{1,30}):\s*/.exec(options[0].text);
      if (!m) return;
      var prefix = m[0], name = m[1];
      if (!options.every(function (o) { return o.text.indexOf(prefix) === 0; })) return;
      options.forEach(function (o) { o.text = o.text.slice(prefix.length); });
      var label = el('label', 'attr');
      label.appendChild(el('span', 'attr-name', name));
      select.parentNode.insertBefore(label, select);
      label.appendChild(select);
    });
    Array.prototype.forEach.call(document.querySelectorAll('select.select'), function (select) {
      if (!select.closest('label')) select.setAttribute('aria-label', 'Ausf\u00fchrung');
    });
  }

  /* ---- Einstellungen der Bestellung ------------------------------------------------ */

  function settings() {
    var d = document.getElementById('shopdaten');
    var get = function (name) { return d ? d.getAttribute('data-' + name) : ''; };
    return {
      vat: number(get('vat')),
      showVat: get('showvat') === '1',
      minOrder: cents(get('min')),
      discounts: [1, 2].map(function (n) {
        return { from: cents(get('disamount' + n)), percent: number(get('discount' + n)) };
      }).filter(function (x) { return x.percent > 0; }),
      postageLimits: [1, 2].map(function (n) {
        return { from: cents(get('pamount' + n)), max: cents(get('postage' + n)) };
      }).filter(function (x) { return x.from > 0; }),
      clearBasket: get('clear') === '1'
    };
  }

  function goodsValue(items) {
    return items.reduce(function (sum, i) { return sum + unitPrice(i, i.qty) * i.qty; }, 0);
  }

  function totals(items, s, shippingCents) {
    var goods = goodsValue(items);
    var percent = 0;
    s.discounts.forEach(function (d) {
      if (goods >= d.from && d.percent > percent) percent = d.percent;
    });
    var discount = Math.round(goods * percent / 100);
    var shipping = shippingCents;
    s.postageLimits.forEach(function (p) {
      if (goods >= p.from && p.max < shipping) shipping = p.max;
    });
    var total = goods - discount + shipping;
    var vat = s.vat > 0 ? Math.round(total * s.vat / (100 + s.vat)) : 0;
    return { goods: goods, percent: percent, discount: discount, shipping: shipping, total: total, vat: vat,
             belowMinimum: goods < s.minOrder };
  }

  function describe(item) {
    var parts = [];
    if (item.attrs && item.attrs.length) parts.push(item.attrs.join(', '));
    if (item.text) parts.push('Text: \u201e' + item.text + '\u201c');
    return parts.join(' \u00b7 ');
  }

  /* ---- Warenkorbseite ------------------------------------------------------------- */

  function renderBasket(root) {
    var items = load();
    var list = root.querySelector('[data-basket-lines]');
    var empty = root.querySelector('[data-basket-empty]');
    var filled = root.querySelector('[data-basket-filled]');
    list.textContent = '';
    empty.hidden = items.length > 0;
    filled.hidden = items.length === 0;
    items.forEach(function (item, index) {
      var row = el('li', 'line');
      row.setAttribute('data-line', String(index));
      var pic = el('div', 'line-pic');
      if (item.img) {
        var img = el('img');
        img.src = item.img;
        img.alt = '';
        pic.appendChild(img);
      }
      row.appendChild(pic);
      var info = el('div', 'line-info');
      var title = el('a', 'line-name', item.name);
      title.href = item.url || '#';
      info.appendChild(title);
      if (item.nr) info.appendChild(el('span', 'line-nr', 'Art.-Nr. ' + item.nr));
      var details = describe(item);
      if (details) info.appendChild(el('span', 'line-details', details));
      info.appendChild(el('span', 'line-unit', formatMoney(unitPrice(item, item.qty)) + ' je St\u00fcck'));
      row.appendChild(info);
      var qtyLabel = el('label', 'line-qty');
      qtyLabel.appendChild(el('span', 'visually-hidden', 'Menge'));
      var qty = el('input', 'qty');
      qty.type = 'number';
      qty.min = '1';
      qty.max = '999';
      qty.value = String(item.qty);
      qty.setAttribute('inputmode', 'numeric');
      qty.addEventListener('change', function () {
        var all = load();
        var n = parseInt(qty.value, 10);
        if (!all[index]) return;
        if (!(n > 0)) n = 1;
        all[index].qty = Math.min(999, n);
        save(all);
        renderBasket(root);
      });
      qtyLabel.appendChild(qty);
      row.appendChild(qtyLabel);
      row.appendChild(el('span', 'line-sum', formatMoney(unitPrice(item, item.qty) * item.qty)));
      var remove = el('button', 'line-remove', 'Entfernen');
      remove.type = 'button';
      remove.setAttribute('aria-label', item.name + ' entfernen');
      remove.addEventListener('click', function () {
        var all = load();
        all.splice(index, 1);
        save(all);
        renderBasket(root);
      });
      row.appendChild(remove);
      list.appendChild(row);
    });
    var s = settings();
    var t = totals(items, s, 0);
    setText(root, 'goods', formatMoney(t.goods));
    setText(root, 'discount', t.discount ? formatMoney(-t.discount) + ' (' + String(t.percent).replace('.', ',') + '\u00a0%)' : '');
    toggle(root, 'discount-row', t.discount > 0);
    setText(root, 'subtotal', formatMoney(t.goods - t.discount));
    var checkout = root.querySelector('[data-checkout]');
    var minimum = root.querySelector('[data-minimum-note]');
    if (minimum) minimum.hidden = !t.belowMinimum;
    if (checkout) {
      checkout.classList.toggle('is-disabled', t.belowMinimum);
      checkout.setAttribute('aria-disabled', t.belowMinimum ? 'true' : 'false');
    }
  }

  function setText(root, name, text) {
    Array.prototype.forEach.call(root.querySelectorAll('[data-sum="' + name + '"]'), function (e) {
      e.textContent = text;
    });
  }

  function toggle(root, name, on) {
    Array.prototype.forEach.call(root.querySelectorAll('[data-row="' + name + '"]'), function (e) {
      e.hidden = !on;
    });
  }

  /* ---- Bestellseite --------------------------------------------------------------- */

  function renderCheckout(form) {
    var items = load();
    var s = settings();
    var empty = document.querySelector('[data-checkout-empty]');
    if (empty) empty.hidden = items.length > 0;
    form.hidden = items.length === 0;
    var list = form.querySelector('[data-order-lines]');
    list.textContent = '';
    items.forEach(function (item) {
      var row = el('li', 'order-line');
      var left = el('span', 'order-line-name', item.qty + ' \u00d7 ' + item.name);
      var details = describe(item);
      if (details) left.appendChild(el('small', '', details));
      row.appendChild(left);
      row.appendChild(el('span', 'order-line-sum', formatMoney(unitPrice(item, item.qty) * item.qty)));
      list.appendChild(row);
    });
    var shippingSelect = form.querySelector('select[name="Versandart"]');
    var payment = form.querySelector('select[name="Zahlungsart"]');
    Array.prototype.forEach.call(payment ? payment.options : [], function (o) {
      if (!o.value.trim()) o.parentNode.removeChild(o);
    });

    function update() {
      var option = shippingSelect && shippingSelect.selectedIndex >= 0 ? shippingSelect.options[shippingSelect.selectedIndex] : null;
      var t = totals(items, s, option ? cents(option.value) : 0);
      setText(form, 'goods', formatMoney(t.goods));
      setText(form, 'discount', formatMoney(-t.discount));
      setText(form, 'discount-percent', String(t.percent).replace('.', ','));
      toggle(form, 'discount-row', t.discount > 0);
      setText(form, 'shipping', t.shipping === 0 ? 'kostenlos' : formatMoney(t.shipping));
      setText(form, 'shipping-name', option ? option.text : '');
      setText(form, 'total', formatMoney(t.total));
      setText(form, 'vat', formatMoney(t.vat));
      toggle(form, 'vat-row', s.showVat);
      var note = form.querySelector('[data-minimum-note]');
      if (note) note.hidden = !t.belowMinimum;
      var submit = form.querySelector('button[type="submit"]');
      if (submit) submit.disabled = t.belowMinimum;
      fillHidden(form, items, t, option, s);
      return t;
    }

    if (shippingSelect) shippingSelect.addEventListener('change', update);
    var other = form.querySelector('#andere-lieferadresse');
    var otherBox = form.querySelector('[data-delivery-address]');
    if (other && otherBox) {
      var sync = function () {
        otherBox.hidden = !other.checked;
        Array.prototype.forEach.call(otherBox.querySelectorAll('[data-required]'), function (input) {
          input.required = other.checked;
        });
      };
      other.addEventListener('change', sync);
      sync();
    }
    form.addEventListener('submit', function (event) {
      var t = update();
      if (t.belowMinimum || !load().length) {
        event.preventDefault();
        return;
      }
      if (s.clearBasket) save([]);
    });
    update();
  }

  function fillHidden(form, items, t, option, s) {
    var lines = items.map(function (i) {
      var details = describe(i);
      return i.qty + ' x ' + (i.nr ? i.nr + ' ' : '') + i.name + (details ? ' (' + details + ')' : '') +
             ' je ' + formatMoney(unitPrice(i, i.qty)) + ' = ' + formatMoney(unitPrice(i, i.qty) * i.qty);
    });
    lines.push('Warenwert: ' + formatMoney(t.goods));
    if (t.discount) lines.push('Rabatt ' + t.percent + ' %: ' + formatMoney(-t.discount));
    lines.push('Versand (' + (option ? option.text : '') + '): ' + formatMoney(t.shipping));
    lines.push('Gesamtsumme: ' + formatMoney(t.total));
    if (s.showVat) lines.push('enthaltene MwSt. (' + s.vat + ' %): ' + formatMoney(t.vat));
    var put = function (name, value) {
      var input = form.querySelector('[name="' + name + '"]');
      if (input) input.value = value;
    };
    put('Bestellung', lines.join('\n'));
    put('Warenwert', (t.goods / 100).toFixed(2));
    put('Rabatt', (t.discount / 100).toFixed(2));
    put('Versandkosten', (t.shipping / 100).toFixed(2));
    put('Versand', option ? option.text : '');
    put('Gesamtsumme', (t.total / 100).toFixed(2));
    put('MwSt', (t.vat / 100).toFixed(2));
  }

  /* ---- Hinweise aus den Einstellungen -------------------------------------------- */

  function formatPrices() {
    Array.prototype.forEach.call(document.querySelectorAll('.money[data-price]'), function (e) {
      var c = cents(e.getAttribute('data-price'));
      if (c === 0 && e.hasAttribute('data-zero-text')) e.textContent = e.getAttribute('data-zero-text');
      else e.textContent = (e.getAttribute('data-prefix') || '') + formatMoney(c);
    });
    Array.prototype.forEach.call(document.querySelectorAll('[data-hide-zero]'), function (e) {
      if (cents(e.getAttribute('data-hide-zero')) === 0) e.hidden = true;
    });
    Array.prototype.forEach.call(document.querySelectorAll('[data-show-if-zero]'), function (e) {
      if (cents(e.getAttribute('data-show-if-zero')) !== 0) e.hidden = true;
    });
  }

  /* Zahlungs- und Versandarten stehen als Optionen in datalist-Elementen; hier werden
     sie zu lesbaren Listen. */
  function renderOptionLists() {
    Array.prototype.forEach.call(document.querySelectorAll('[data-list-from]'), function (target) {
      var source = document.getElementById(target.getAttribute('data-list-from'));
      if (!source) return;
      var withCost = target.hasAttribute('data-with-cost');
      target.textContent = '';
      var inline = target.tagName === 'SPAN';
      Array.prototype.forEach.call(source.querySelectorAll('option'), function (o) {
        var label = (o.textContent || o.value).trim();
        if (!label) return;
        var li = el(inline ? 'span' : 'li', 'item', label);
        if (withCost) li.appendChild(el('span', 'cost', cents(o.value) === 0 ? 'kostenlos' : formatMoney(cents(o.value))));
        target.appendChild(li);
      });
    });
  }

  function markCurrentPage() {
    var page = location.pathname.split('/').pop() || 'index.htm';
    var crumbs = document.querySelectorAll('.crumbs a');
    var section = crumbs.length > 1 ? crumbs[1].getAttribute('href') : page;
    Array.prototype.forEach.call(document.querySelectorAll('.main-nav a, .side-nav a'), function (a) {
      var href = a.getAttribute('href');
      if (href === page) a.setAttribute('aria-current', 'page');
      else if (href === section) a.classList.add('is-section');
    });
  }

  function wireNavToggle() {
    var button = document.querySelector('.nav-toggle');
    var nav = document.getElementById(button ? button.getAttribute('aria-controls') : '');
    if (!button || !nav) return;
    button.addEventListener('click', function () {
      var open = button.getAttribute('aria-expanded') !== 'true';
      button.setAttribute('aria-expanded', open ? 'true' : 'false');
      nav.classList.toggle('is-open', open);
    });
  }

  window.Shop = { add: add, load: load, totals: totals, settings: settings };

  document.addEventListener('DOMContentLoaded', function () {
    document.documentElement.classList.add('js');
    formatPrices();
    renderOptionLists();
    labelAttributes();
    markCurrentPage();
    wireNavToggle();
    wireAddButtons();
    updateCount();
    var basket = document.querySelector('[data-basket]');
    if (basket) renderBasket(basket);
    var checkout = document.getElementById('bestellformular');
    if (checkout) renderCheckout(checkout);
  });

  window.addEventListener('storage', function (event) {
    if (event.key !== STORE_KEY) return;
    updateCount();
    var basket = document.querySelector('[data-basket]');
    if (basket) renderBasket(basket);
  });
})();
