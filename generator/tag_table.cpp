/*
 * Turns a tag name into its action and argument through one hash table. The table holds the fixed
 * names of kTags and, for each conditional family in kFamilies, the generated IF, ELSEIF and ENDIF
 * names. TagHashTable is built once, on the first call of table(); findTag and the family lookups
 * all read that instance. Building throws std::logic_error when a name is shorter than 4 or longer
 * than 40 characters, when a name repeats, or when kFamilies is out of Family order. The else and
 * end names and their entries are worked out at build time, so a conditional block never has to
 * assemble them while a page is expanded.
 */
#include "generator/tag_table.h"

#include <array>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

namespace quarvel {

namespace {

// One row per conditional family: the name that follows IF, ELSEIF or ENDIF, and what its else tag
// does.
struct FamilyInfo {
  Family family;
  const char* name;
  ElseRule rule;
};

// The rows must be in the order of the Family enum, because familyName and elseRule index this
// array by the enum value. The constructor checks this and throws "family order". A family with
// ElseRule::None gets no ELSEIF entry in the table.
constexpr FamilyInfo kFamilies[] = {
    {Family::Image, "IMAGE", ElseRule::Retest},
    {Family::SmallImage, "SMALLIMAGE", ElseRule::Retest},
    {Family::BigImage, "BIGIMAGE", ElseRule::Retest},
    {Family::TextField, "TEXTFIELD", ElseRule::Skip},
    {Family::Marked, "MARKED", ElseRule::Skip},
    {Family::Even, "EVEN", ElseRule::Skip},
    {Family::GroupHeader, "GROUPHEADER", ElseRule::Retest},
    {Family::ProductsInCategory, "PRODUCTSINCATEGORY", ElseRule::Skip},
    {Family::Subcategories, "SUBCATEGORIES", ElseRule::Skip},
    {Family::DetailPage, "DETAILPAGE", ElseRule::Retest},
    {Family::AllowShippingAddress, "ALLOWSHIPPINGADDRESS", ElseRule::Retest},
    {Family::UseXmlSearch, "USEXMLSEARCH", ElseRule::Retest},
    {Family::ThisMainCategory, "THISMAINCATEGORY", ElseRule::Special},
    {Family::UseJsMenue, "USEJSMENUE", ElseRule::Never},
    {Family::UseJsSearch, "USEJSSEARCH", ElseRule::Never},
    {Family::IsVariant, "ISVARIANT", ElseRule::Never},
    {Family::HasVariant, "HASVARIANT", ElseRule::Never},
    {Family::StPrice1, "STPRICE1", ElseRule::None},
    {Family::StPrice2, "STPRICE2", ElseRule::None},
    {Family::ShowVat, "SHOWVAT", ElseRule::None},
    {Family::Iclear, "ICLEAR", ElseRule::None},
    {Family::Paybox, "PAYBOX", ElseRule::None},
    {Family::UseCurrency1, "USECURRENCY1", ElseRule::None},
    {Family::UseCurrency2, "USECURRENCY2", ElseRule::None},
    {Family::UseCurrency3, "USECURRENCY3", ElseRule::None},
    {Family::UseCurrency4, "USECURRENCY4", ElseRule::None},
    {Family::UseCurrency5, "USECURRENCY5", ElseRule::None},
    {Family::ClearBasket, "CLEARBASKET", ElseRule::None},
};

// One fixed tag: its upper-case name, its action and an argument whose meaning depends on the
// action (a PictureSize, a number from 1 to 5, or 0).
struct Named {
  const char* name;
  TagAction action;
  uint8_t arg;
};

// PictureSize values as uint8_t, so they fit into TagEntry::arg.
constexpr uint8_t kMedium = static_cast<uint8_t>(PictureSize::Medium);
constexpr uint8_t kSmall = static_cast<uint8_t>(PictureSize::Small);
constexpr uint8_t kBig = static_cast<uint8_t>(PictureSize::Big);

// Several names may share one action and argument, for example IMAGENAME and
// PRODUCTPICTUREFILENAME, or CURRENCYCONVERTER and CURRENCYCONVERTER1. Every name must be unique,
// including against the generated IF names, and 4 to 40 characters long, or the table's
// constructor throws.
constexpr Named kTags[] = {
    {"SHOPTITLE", TagAction::ShopTitle, 0},
    {"SHOPSLOGAN", TagAction::ShopSlogan, 0},
    {"SHOPADDRESS", TagAction::ShopAddress, 0},
    {"SHOPTEL", TagAction::ShopTel, 0},
    {"EMAIL", TagAction::Email, 0},
    {"ORDEREMAIL", TagAction::OrderEmail, 0},
    {"ORDERBUTTONTEXT", TagAction::OrderButtonText, 0},
    {"ORDERDIALOGTEXT", TagAction::OrderDialogText, 0},
    {"SHOPLOGO", TagAction::ShopLogo, 0},
    {"SHOPLOGOSMALL", TagAction::ShopLogoSmall, 0},
    {"MAILSCRIPTURL", TagAction::MailScriptUrl, 0},
    {"SEARCHSCRIPTURL", TagAction::SearchScriptUrl, 0},
    {"INDEXPAGENAME", TagAction::IndexPageName, 0},
    {"ICLEARSHOPID", TagAction::IclearShopId, 0},
    {"PAYBOXURL", TagAction::PayboxUrl, 0},
    {"SHOPID", TagAction::ShopId, 0},
    {"PAYMENT", TagAction::Payment, 0},

    {"PRODUCTNUMBER", TagAction::ProductNumber, 0},
    {"PRODUCTTEXT", TagAction::ProductText, 0},
    {"PRODUCTNAME", TagAction::ProductName, 0},
    {"PRODUCTSHORTNAME", TagAction::ProductShortName, 0},
    {"PRODUCTVALIDNAME", TagAction::ProductValidName, 0},
    {"PRODUCTDESCRIPTION", TagAction::ProductDescription, 0},
    {"PRODUCTDESC1", TagAction::ProductDesc1, 0},
    {"PRODUCTDESC2", TagAction::ProductDesc2, 0},
    {"DETAILTEXT1", TagAction::DetailText1, 0},
    {"DETAILTEXT2", TagAction::DetailText2, 0},
    {"PRODUCTPICTURE", TagAction::Picture, kMedium},
    {"PRODUCTSMALLPICTURE", TagAction::Picture, kSmall},
    {"PRODUCTBIGPICTURE", TagAction::Picture, kBig},
    {"PRODUCTPICTUREFILENAME", TagAction::PictureFileName, kMedium},
    {"IMAGENAME", TagAction::PictureFileName, kMedium},
    {"PRODUCTSMALLPICTUREFILENAME", TagAction::PictureFileName, kSmall},
    {"PRODUCTBIGPICTUREFILENAME", TagAction::PictureFileName, kBig},
    {"IMAGELINK", TagAction::PictureLink, kMedium},
    {"PRODUCTSMALLPICTURELINK", TagAction::PictureLink, kSmall},
    {"PRODUCTBIGPICTURELINK", TagAction::PictureLink, kBig},
    {"PRODUCTLINK", TagAction::ProductLink, 0},
    {"AMOUNTBOXNAME", TagAction::AmountBoxName, 0},
    {"ITEMCOUNT", TagAction::ItemCount, 0},
    {"TEXTFIELDNAME", TagAction::TextFieldName, 0},
    {"TEXTFIELDSHORTNAME", TagAction::TextFieldShortName, 0},
    {"ATTRIBUT1", TagAction::Attribut, 1},
    {"ATTRIBUT2", TagAction::Attribut, 2},
    {"ATTRIBUT3", TagAction::Attribut, 3},
    {"ATTFIELD1", TagAction::AttField, 1},
    {"ATTFIELD2", TagAction::AttField, 2},
    {"ATTFIELD3", TagAction::AttField, 3},
    {"DETAILPAGENAME", TagAction::DetailPageName, 0},

    {"GROUPNAME", TagAction::GroupName, 0},
    {"CATEGORYNAME", TagAction::GroupName, 0},
    {"MAINCATEGORYNAME", TagAction::GroupName, 0},
    {"SUBCATEGORYNAME", TagAction::SubcategoryName, 0},
    {"GROUPID", TagAction::GroupId, 0},
    {"GROUPPAGENAME", TagAction::GroupPageName, 0},
    {"CATEGORYPAGELINK", TagAction::GroupPageName, 0},
    {"MAINCATEGORYPAGELINK", TagAction::MainCategoryPageLink, 0},
    {"SUBCATEGORYPAGELINK", TagAction::SubcategoryPageLink, 0},
    {"CATEGORYVALIDNAME", TagAction::CategoryValidName, 0},
    {"GROUPVALIDNAME", TagAction::CategoryValidName, 0},
    {"PRODUCTSONPAGE", TagAction::ProductsOnPage, 0},
    {"GROUPLINKS", TagAction::GroupLinks, 0},

    {"TAGSOFF", TagAction::TagsOff, 0},
    {"TAGSON", TagAction::TagsOn, 0},

    {"FORALLPRODUCTS", TagAction::ForAllProducts, 0},
    {"FORALLPRODUCTSEND", TagAction::EndForAllProducts, 0},
    {"ENDFORALLPRODUCTS", TagAction::EndForAllProducts, 0},
    {"FORALLGROUPS", TagAction::ForAllGroups, 0},
    {"FORALLGROUPSEND", TagAction::EndForAllGroups, 0},
    {"FORALLCATEGORIES", TagAction::ForAllCategories, 0},
    {"ENDFORALLCATEGORIES", TagAction::EndForAllCategories, 0},
    {"FORALLCATEGORIESEND", TagAction::EndForAllCategories, 0},
    {"FORALLMAINCATEGORIES", TagAction::ForAllMainCategories, 0},
    {"ENDFORALLMAINCATEGORIES", TagAction::EndForAllMainCategories, 0},
    {"NEXTMAINCATEGORY", TagAction::NextMainCategory, 0},
    {"FORALLSUBCATEGORIES", TagAction::ForAllSubcategories, 0},
    {"ENDFORALLSUBCATEGORIES", TagAction::EndForAllSubcategories, 0},
    {"NEXTSUBCATEGORY", TagAction::NextSubcategory, 0},
    {"FORALLPATHPARTS", TagAction::ForAllPathParts, 0},
    {"ENDFORALLPATHPARTS", TagAction::EndForAllPathParts, 0},
    {"FORALLSUBPATHPARTS", TagAction::ForAllSubPathParts, 0},
    {"ENDFORALLSUBPATHPARTS", TagAction::EndForAllSubPathParts, 0},
    {"FORALLPATHPARTLEVELS", TagAction::ForAllPathPartLevels, 0},
    {"ENDFORALLPATHPARTLEVELS", TagAction::EndForAllPathPartLevels, 0},
    {"PATHPARTNAME", TagAction::PathPartName, 0},
    {"PATHPARTPAGELINK", TagAction::PathPartPageLink, 0},
    {"FORALLPRODUCTSONMAINPAGE", TagAction::ForAllProductsOnMainPage, 0},
    {"ENDFORALLPRODUCTSONMAINPAGE", TagAction::EndForAllProductsOnMainPage, 0},
    {"NEXTPRODUCTONMAINPAGE", TagAction::NextProductOnMainPage, 0},
    {"FORALLVARIANTS", TagAction::ForAllVariants, 0},
    {"ENDFORALLVARIANTS", TagAction::EndForAllVariants, 0},

    {"PRICE", TagAction::Price, 0},
    {"PRICE1", TagAction::PriceN, 1},
    {"PRICE2", TagAction::PriceN, 2},
    {"PRICE3", TagAction::PriceN, 3},
    {"PRICE4", TagAction::PriceN, 4},
    {"PRICE5", TagAction::PriceN, 5},
    {"EUROPRICE", TagAction::EuroPrice, 0},
    {"STPRICE1", TagAction::StPrice, 1},
    {"STPRICE2", TagAction::StPrice, 2},
    {"STQTY1", TagAction::StQty, 1},
    {"STQTY2", TagAction::StQty, 2},
    {"NETTOPRICE", TagAction::NettoPrice, 0},
    {"BRUTTOPRICE", TagAction::BruttoPrice, 0},
    {"NETTOPRICEEURO", TagAction::NettoPriceEuro, 0},
    {"BRUTTOPRICEEURO", TagAction::BruttoPriceEuro, 0},
    {"VATRATE", TagAction::VatRate, 0},
    {"PRODUCTVATRATE", TagAction::ProductVatRate, 0},
    {"CURRENCY", TagAction::Currency, 0},
    {"CURRENCY1", TagAction::CurrencyN, 1},
    {"CURRENCY2", TagAction::CurrencyN, 2},
    {"CURRENCY3", TagAction::CurrencyN, 3},
    {"CURRENCY4", TagAction::CurrencyN, 4},
    {"CURRENCY5", TagAction::CurrencyN, 5},
    {"CURRENCYCONVERTER", TagAction::CurrencyConverter, 1},
    {"CURRENCYCONVERTER1", TagAction::CurrencyConverter, 1},
    {"CURRENCYCONVERTER2", TagAction::CurrencyConverter, 2},
    {"CURRENCYCONVERTER3", TagAction::CurrencyConverter, 3},
    {"CURRENCYCONVERTER4", TagAction::CurrencyConverter, 4},
    {"CURRENCYCONVERTER5", TagAction::CurrencyConverter, 5},
    {"POSTAGE1", TagAction::Postage, 1},
    {"POSTAGE2", TagAction::Postage, 2},
    {"PAMOUNT1", TagAction::PAmount, 1},
    {"PAMOUNT2", TagAction::PAmount, 2},
    {"POSTAGE", TagAction::PostageZero, 0},
    {"DISCOUNT1", TagAction::Discount, 1},
    {"DISCOUNT2", TagAction::Discount, 2},
    {"DISAMOUNT1", TagAction::DisAmount, 1},
    {"DISAMOUNT2", TagAction::DisAmount, 2},
    {"MINORDERVALUE", TagAction::MinOrderValue, 0},
    {"SHIPPING", TagAction::Shipping, 0},
};

// Open addressing over a power-of-two table, filled once.
class TagHashTable {
 public:
  // Adds the fixed tags first and then three names per family. A clash between a fixed name and a
  // generated one therefore throws "duplicate tag name" on the generated one.
  TagHashTable() {
    for (const auto& t : kTags) add(t.name, {t.action, t.arg});
    size_t index = 0;
    for (const auto& f : kFamilies) {
      // Every row's enum value must equal its position: the row for StPrice1 must stand at index
      // 17.
      if (static_cast<size_t>(f.family) != index++) throw std::logic_error("family order");
      const auto family = static_cast<uint8_t>(f.family);
      // For the IMAGE family this adds "IFIMAGE", and below it "ELSEIFIMAGE" and "ENDIFIMAGE".
      add(std::string("IF") + f.name, {TagAction::If, family});
      // The else name is kept even for families without an else tag, so elseName still returns
      // text for them while elseEntry gives nullptr.
      elseNames_[family] = std::string("ELSEIF") + f.name;
      if (f.rule != ElseRule::None) add(elseNames_[family], {TagAction::ElseIf, family});
      endNames_[family] = std::string("ENDIF") + f.name;
      add(endNames_[family], {TagAction::EndIf, family});
    }
    // The slots stay where they are once every name is in.
    for (size_t f = 0; f < std::size(kFamilies); ++f) {
      // The pointers point into this object's slots_. For a family with ElseRule::None, find
      // returns nullptr because its else name was never added.
      elseEntries_[f] = find(elseNames_[f]);
      endEntries_[f] = find(endNames_[f]);
    }
  }

  std::string_view elseName(Family f) const { return elseNames_[static_cast<size_t>(f)]; }
  std::string_view endName(Family f) const { return endNames_[static_cast<size_t>(f)]; }
  const TagEntry* elseEntry(Family f) const { return elseEntries_[static_cast<size_t>(f)]; }
  const TagEntry* endEntry(Family f) const { return endEntries_[static_cast<size_t>(f)]; }

  // Expects the exact upper-case spelling, since every key is stored in upper case. Lengths
  // outside 4..40 are turned away before hashing. Probing is linear and ends at the first empty
  // slot. The names fill well under half of the 1024 slots, so a miss always reaches an empty slot
  // and the loop ends.
  const TagEntry* find(std::string_view name) const {
    if (name.size() < kMinLength || name.size() > kMaxLength) return nullptr;
    for (size_t i = hash(name) & kMask;; i = (i + 1) & kMask) {
      const Slot& s = slots_[i];
      if (s.name.empty()) return nullptr;
      if (s.name == name) return &s.entry;
    }
  }

 private:
  // Must stay a power of two, because indices are wrapped with kMask instead of a modulo.
  static constexpr size_t kSize = 1024;
  static constexpr size_t kMask = kSize - 1;
  static constexpr size_t kMinLength = 4;
  static constexpr size_t kMaxLength = 40;
  struct Slot {
    std::string_view name;
    TagEntry entry;
  };

  // A few characters and the length tell the names apart well enough for probing, and
  // every dispatch hashes: no loop over the whole name.
  static size_t hash(std::string_view s) {
    const size_t n = s.size();
    auto at = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(s[i])); };
    uint64_t h = n * 0x9E3779B97F4A7C15ull;
    h ^= (at(0) | at(1) << 8 | at(n / 2) << 16 | at(n - 2) << 24 | at(n - 1) << 32 | at(n / 3) << 40 |
          at(2 * n / 3) << 48) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 31) ^ (h >> 17));
  }

  // push_back on a deque never moves the strings already stored, so the string_view keys held in
  // slots_ stay valid. An equal name would hash to the same chain, so checking the chain up to the
  // first free slot finds every duplicate.
  void add(std::string name, TagEntry entry) {
    if (name.size() < kMinLength || name.size() > kMaxLength) throw std::logic_error("tag name length");
    names_.push_back(std::move(name));
    const std::string_view key = names_.back();
    size_t i = hash(key) & kMask;
    while (!slots_[i].name.empty()) {
      if (slots_[i].name == key) throw std::logic_error("duplicate tag name");
      i = (i + 1) & kMask;
    }
    slots_[i] = {key, entry};
  }

  std::deque<std::string> names_;  // stable storage for the keys
  // Indexed by the family's enum value.
  std::array<std::string, std::size(kFamilies)> elseNames_, endNames_;
  std::array<const TagEntry*, std::size(kFamilies)> elseEntries_{}, endEntries_{};
  // A slot with an empty name is free; value-initialisation starts every slot that way.
  std::array<Slot, kSize> slots_{};
};

// A function-local static, built on the first call. If the constructor throws, the exception
// reaches that caller and the next call tries to build the table again.
const TagHashTable& table() {
  static const TagHashTable t;
  return t;
}

}  // namespace

// Returns nullptr for any name that is not in the table, including names outside 4..40 characters.
// The caller must fold the name to upper case first.
const TagEntry* findTag(std::string_view upperName) { return table().find(upperName); }

// Reads kFamilies directly, without building the table. It depends on the family order that the
// table constructor checks.
std::string_view familyName(Family family) { return kFamilies[static_cast<size_t>(family)].name; }

// These give names for every family. The entry lookups below return nullptr for a family with no
// else tag.
std::string_view elseTagName(Family family) { return table().elseName(family); }
std::string_view endTagName(Family family) { return table().endName(family); }
const TagEntry* elseTagEntry(Family family) { return table().elseEntry(family); }
const TagEntry* endTagEntry(Family family) { return table().endEntry(family); }

// Tells the interpreter how an ELSEIF tag of this family behaves once the IF part has been
// written.
ElseRule elseRule(Family family) { return kFamilies[static_cast<size_t>(family)].rule; }

}  // namespace quarvel
