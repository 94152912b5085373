// Prices, currencies, VAT and the order page amounts, with exact rounding.
#include "generator/generator_numbers.h"
#include "generator_fixture.h"

using namespace quarvel;
using test::GeneratorTest;

namespace {
struct Case {
  const char* text;
  const char* expected;
};
}  // namespace

TEST_F(GeneratorTest, PricesAndVat) {
  addGroup("Tee");
  addArticle({{"Price", "19,9"}});
  // With the price 19,9 and VAT 16, the net price is 19.90 / 1.16 = 17.155…, written as 17.16. The
  // gross price is 19.90 × 1.16 = 23.084, written as 23.08.
  settings.edVatRate = "16";
  const Case at199[] = {
      {"{PRICE}", "19.90"},
      {"{NETTOPRICE}", "17.16"},
      {"{BRUTTOPRICE}", "23.08"},
      {"{VATRATE}|{PRODUCTVATRATE}", "16|16"},
  };
  for (const auto& c : at199) EXPECT_EQ(line(c.text), c.expected) << c.text;

  Table& t = tdm->Catalogue;
  t.edit();
  t["Price"].setString("10");
  t["GraduatePriceScale1"].setString("8,5");
  // The quantities 2,5 and 0,5 come out as 3 and 1, rounded half away from zero in the same way as
  // formatNumber.
  t["GraduateQty1"].setString("2,5");
  t["GraduateQty2"].setString("0,5");
  t.post();
  // PRICE1 uses converter 1: 10 × 1.95583 = 19.5583, written as 19.56, and EUROPRICE writes it
  // with a comma. The gross euro price is 19.5583 × 1.16 = 22.687, giving 22.69, and the net is
  // 19.5583 / 1.16 = 16.860, giving 16.86. Converter 2 is 1, so PRICE2 stays 10.00.
  const Case at10[] = {
      {"{BRUTTOPRICEEURO}", "22.69"},
      {"{NETTOPRICEEURO}", "16.86"},
      {"{PRICE1}", "19.56"},
      {"{EUROPRICE}", "19,56"},
      {"{PRICE2}|{PRICE5}", "10.00|0.00"},  // rate 5 is empty: 0
      {"{STPRICE1}|{STPRICE2}", "8.50|0.00"},
      {"{STQTY1}|{STQTY2}", "3|1"},
      {"{CURRENCYCONVERTER}|{CURRENCYCONVERTER1}|{CURRENCYCONVERTER2}|{CURRENCYCONVERTER5}", "1.95583|1.95583|1|0"},
      {"{CURRENCY} {CURRENCY1} {CURRENCY4}|{CURRENCY5}|", "EUR DEM USD||"},
  };
  for (const auto& c : at10) EXPECT_EQ(line(c.text), c.expected) << c.text;

  t.edit();
  t["Price"].clear();
  t.post();
  // An empty price still writes 0.00 for PRICE, while the net and the euro gross values come out
  // empty.
  EXPECT_EQ(line("{PRICE}|{NETTOPRICE}|{BRUTTOPRICEEURO}|"), "0.00|||");
  t.edit();
  t["Price"].setString("10");
  t.post();
  // A rate that is no number leaves net and gross empty, and PRODUCTVATRATE passes the text
  // through as it is.
  settings.edVatRate = "sechzehn";
  EXPECT_EQ(line("[{NETTOPRICE}{BRUTTOPRICE}]{PRODUCTVATRATE}"), "[]sechzehn");
  settings.edVatRate = "7,5";
  // A decimal-comma rate works: 10 × 1.075 = 10.75.
  EXPECT_EQ(line("{BRUTTOPRICE}"), "10.75");
}

TEST_F(GeneratorTest, OrderPageAmounts) {
  settings.edDiscount1 = "2,5";
  settings.edDisamount1 = "100,00";
  settings.edMaxVKost1 = "4,90";
  settings.edfromRech2 = " 50";
  settings.lbVatRates = {"19", "7"};
  // Discounts are written as plain numbers and amounts with two decimals. Settings that are unset,
  // or only " 50" with a leading blank, give 0, as plainNumber(" 5") shows below. VATRATE is the
  // first entry of lbVatRates.
  const Case cases[] = {
      {"{DISCOUNT1}|{DISCOUNT2}|{DISAMOUNT1}", "2.5|0|100.00"},
      {"{MINORDERVALUE}|{POSTAGE}|{POSTAGE1}|{PAMOUNT2}", "0|0|4.90|0"},
      {"{VATRATE}", "19"},
  };
  for (const auto& c : cases) EXPECT_EQ(line(c.text), c.expected) << c.text;
  settings.lbVatRates.clear();  // the derived list then gets 16 and 7
  EXPECT_EQ(line("{VATRATE}"), "16");
}

TEST_F(GeneratorTest, ShippingChoices) {
  settings.edVA2 = "Post";
  settings.edVKost2 = "4,5";
  settings.edVA4 = "Spedition & Co";
  settings.edVKost4 = "kostenlos";
  settings.edVKost1 = "3";  // without a name: left out
  // Only entries that have a name become options, and the first is selected. "kostenlos" is no
  // number and becomes 0.00, and the '&' in the name is not escaped.
  EXPECT_EQ(line("{SHIPPING}"),
            "<option selected value=\"4.50\">Post</option>\r\n<option value=\"0.00\">Spedition & Co</option>\r\n");
}

TEST(GeneratorNumbers, RoundingAndPlainNumbers) {
  struct NumberCase {
    double value;
    const char* pattern;
    const char* expected;
  };
  const NumberCase cases[] = {
      {2.5, "0", "3"},     {0.5, "0", "1"},           {0.49, "0", "0"},        {-0.5, "0", "-1"},
      {0.125, "0.00", "0.13"}, {17.155172413793103, "0.##", "17.16"}, {12.0, "0.##", "12"},
      {1.95583, "0.######", "1.95583"}, {0.0, "0.######", "0"},
  };
  // Halves round away from zero (2.5 gives 3, -0.5 gives -1, 0.125 gives 0.13), and '#' digits
  // drop trailing zeros, so 12.0 gives "12".
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected) << c.value;
  // plainNumber gives "0" for empty text and for a leading blank, passes "!" through unchanged and
  // turns a decimal comma into a point.
  EXPECT_EQ(plainNumber(""), "0");
  EXPECT_EQ(plainNumber(" 5"), "0");
  EXPECT_EQ(plainNumber("!"), "!");
  EXPECT_EQ(plainNumber("1,5"), "1.5");
}
