// Prices, currencies, VAT and the amounts of the order page. Numbers in pages carry a
// decimal point, except EUROPRICE, which keeps the regional separator.
#include <cmath>

#include "catalogue/shop_settings.h"
#include "catalogue/tdm.h"
#include "core/numbers.h"
#include "core/text.h"
#include "generator/generator_context.h"
#include "generator/generator_numbers.h"
#include "generator/template_interpreter.h"

namespace quarvel {

// Currencies are numbered from 1, and rate(1) is the first entry, so n must lie in
// 1..currencyRates.size().
double TemplateInterpreter::rate(int n) const { return ctx_.derived.currencyRates[static_cast<size_t>(n - 1)]; }

// Writes one price tag from the current article's fields or the shop settings. arg picks the
// currency, the graduated price step, or the first or second setting.
void TemplateInterpreter::priceTag(TagAction action, uint8_t arg) {
  const ShopSettings& s = ctx_.settings;
  const ArticleFields& f = ctx_.articleFields();
  ArticleCursor& articles = ctx_.articles();
  auto number = [&](int field) { return articles.field(field).asFloat(); };
  switch (action) {
    case TagAction::Price:
      Emit(formatNumber(number(f.Price), "0.00"));
      priceFlag_ = true;
      return;
    case TagAction::PriceN: {
      const double value = number(f.Price) * rate(arg);
      // A product that is infinite or NaN is written as 0.00.
      return Emit(std::isfinite(value) ? formatNumber(value, "0.00") : std::string("0.00"));
    }
    case TagAction::EuroPrice: {
      const double value = number(f.Price) * rate(1);
      // A non-finite product is formatted as 0.0, so the regional separator still appears in the
      // output.
      return Emit(formatNumber(std::isfinite(value) ? value : 0.0, "0.00", regionalSettings().decimalSeparator));
    }
    // arg is the 1-based step of the graduated scale, and arg - 1 indexes the field arrays.
    case TagAction::StPrice: return Emit(formatNumber(number(f.GraduatePriceScale[arg - 1]), "0.00"));
    case TagAction::StQty: return Emit(formatNumber(number(f.GraduateQty[arg - 1]), "0"));
    case TagAction::NettoPrice:
    case TagAction::BruttoPrice:
    case TagAction::NettoPriceEuro:
    case TagAction::BruttoPriceEuro: return netGross(action);
    case TagAction::VatRate:
      // With no VAT rates nothing is written; otherwise the first rate is used.
      if (ctx_.derived.vatRates.empty()) return;
      return Emit(plainNumber(ctx_.derived.vatRates.front()));
    case TagAction::ProductVatRate: return Emit(plainNumber(s.edVatRate));
    case TagAction::Currency: return emitEscaped(s.edCurrencySymbol);
    case TagAction::CurrencyN: return emitEscaped(s.currencySymbol(arg));
    case TagAction::CurrencyConverter: return Emit(plainNumber(formatNumber(rate(arg), "0.######")));
    // Here and in the cases below, arg 1 picks the first setting and any other value the second.
    case TagAction::Postage: return Emit(plainNumber(arg == 1 ? s.edMaxVKost1 : s.edMaxVKost2));
    case TagAction::PAmount: return Emit(plainNumber(arg == 1 ? s.edfromRech1 : s.edfromRech2));
    case TagAction::PostageZero: return Emit("0");
    case TagAction::Discount: return Emit(plainNumber(arg == 1 ? s.edDiscount1 : s.edDiscount2));
    case TagAction::DisAmount: return Emit(plainNumber(arg == 1 ? s.edDisamount1 : s.edDisamount2));
    case TagAction::MinOrderValue: return Emit(plainNumber(s.edMinOrderValue));
    case TagAction::Shipping: return shipping();
    default: return;
  }
}

// The catalogue price is read as gross by the net tags and as net by the gross tags;
// nothing is written when the price is empty or the VAT rate is no number.
void TemplateInterpreter::netGross(TagAction action) {
  const std::optional<double>& vat = ctx_.vatRate();
  const SnapshotField price = ctx_.articles().field(ctx_.articleFields().Price);
  if (!vat || price.isNull()) return;
  const double p = price.asFloat();
  // Example: VAT 19 gives factor 1.19; a price of 119 yields 100 for NettoPrice, and a price of
  // 100 yields 119 for BruttoPrice.
  const double factor = *vat / 100 + 1;
  double value = 0;
  switch (action) {
    case TagAction::NettoPrice: value = p / factor; break;
    case TagAction::BruttoPrice: value = factor * p; break;
    case TagAction::NettoPriceEuro: value = p / factor * rate(1); break;
    // The default branch serves BruttoPriceEuro, the fourth action priceTag sends here.
    default: value = factor * p * rate(1); break;
  }
  // Division or a rate can give inf or NaN, and then nothing is written.
  if (!std::isfinite(value)) return;
  Emit(plainNumber(formatNumber(value, "0.##")));
}

void TemplateInterpreter::shipping() {
  bool first = true;
  // There are up to six shipping entries. Only those with a filled name become options, and the
  // first such option is marked selected.
  for (int i = 1; i <= 6; ++i) {
    const std::string& name = ctx_.settings.shippingName(i);
    if (!isFilled(name)) continue;
    // A cost that does not parse in the regional format becomes 0.00.
    const double cost = parseRegionalFloat(ctx_.settings.shippingCost(i)).value_or(0.0);
    emitEscapedLine((first ? "<option selected value=\"" : "<option value=\"") + formatNumber(cost, "0.00") + "\">" +
                    name + "</option>");
    first = false;
  }
}

}  // namespace quarvel
