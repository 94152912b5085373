// The tag names of the template language and what each one does. Looking a tag up is
// one hash and one comparison; the interpreter switches on the action.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarvel {

enum class TagAction : uint8_t {
  // settings
  ShopTitle, ShopSlogan, ShopAddress, ShopTel, Email, OrderEmail, OrderButtonText, OrderDialogText,
  ShopLogo, ShopLogoSmall, MailScriptUrl, SearchScriptUrl, IndexPageName, IclearShopId, PayboxUrl, ShopId,
  Payment,
  // the current article
  ProductNumber, ProductText, ProductName, ProductShortName, ProductValidName,
  ProductDescription, ProductDesc1, ProductDesc2, DetailText1, DetailText2,
  Picture,          // arg: PictureSize
  PictureFileName,  // arg: PictureSize
  PictureLink,      // arg: PictureSize
  ProductLink, AmountBoxName, ItemCount, TextFieldName, TextFieldShortName,
  Attribut,  // arg: 1..3
  AttField,  // arg: 1..3
  DetailPageName,
  // the current group
  GroupName, SubcategoryName, GroupId, GroupPageName, MainCategoryPageLink, SubcategoryPageLink,
  CategoryValidName, ProductsOnPage, GroupLinks,
  // verbatim regions
  TagsOff, TagsOn,
  // loops
  ForAllProducts, EndForAllProducts,
  ForAllGroups, EndForAllGroups,
  ForAllCategories, EndForAllCategories,
  ForAllMainCategories, EndForAllMainCategories, NextMainCategory,
  ForAllSubcategories, EndForAllSubcategories, NextSubcategory,
  ForAllPathParts, EndForAllPathParts, ForAllSubPathParts, EndForAllSubPathParts,
  ForAllPathPartLevels, EndForAllPathPartLevels, PathPartName, PathPartPageLink,
  ForAllProductsOnMainPage, EndForAllProductsOnMainPage, NextProductOnMainPage,
  ForAllVariants, EndForAllVariants,
  // conditional blocks, arg: Family
  If, ElseIf, EndIf,
  // prices, currencies, VAT
  Price,
  PriceN,  // arg: 1..5
  EuroPrice,
  StPrice,  // arg: 1..2
  StQty,    // arg: 1..2
  NettoPrice, BruttoPrice, NettoPriceEuro, BruttoPriceEuro, VatRate, ProductVatRate,
  Currency,
  CurrencyN,          // arg: 1..5
  CurrencyConverter,  // arg: 1..5
  Postage,            // arg: 1..2 (edMaxVKost)
  PAmount,            // arg: 1..2 (edfromRech)
  PostageZero,
  Discount,    // arg: 1..2
  DisAmount,   // arg: 1..2
  MinOrderValue, Shipping,
};

enum class PictureSize : uint8_t { Medium, Small, Big };

// Conditional block families.
enum class Family : uint8_t {
  Image, SmallImage, BigImage, TextField, Marked, Even, GroupHeader, ProductsInCategory, Subcategories,
  DetailPage, AllowShippingAddress, UseXmlSearch, ThisMainCategory, UseJsMenue, UseJsSearch, IsVariant,
  HasVariant, StPrice1, StPrice2, ShowVat, Iclear, Paybox, UseCurrency1, UseCurrency2, UseCurrency3,
  UseCurrency4, UseCurrency5, ClearBasket,
};

// What the else tag of a family does when it is met after the IF part was written.
enum class ElseRule : uint8_t {
  None,     // the family has no else tag
  Skip,     // skip to the end tag
  Retest,   // skip only when the condition holds now
  Never,    // do nothing
  Special,  // THISMAINCATEGORY
};

struct TagEntry {
  TagAction action;
  uint8_t arg;
};

// `upperName` is the tag text in upper case; nullptr for a name that is no handler.
const TagEntry* findTag(std::string_view upperName);

std::string_view familyName(Family family);  // "IMAGE", "THISMAINCATEGORY", ...
std::string_view elseTagName(Family family);  // "ELSEIFIMAGE"
std::string_view endTagName(Family family);   // "ENDIFIMAGE"
const TagEntry* elseTagEntry(Family family);  // their table entries; nullptr for a family
const TagEntry* endTagEntry(Family family);   // without an else tag
ElseRule elseRule(Family family);

}  // namespace quarvel
