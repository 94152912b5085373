#include <gtest/gtest.h>

#include "import/import_expression.h"

using namespace quarvel;
using Values = std::vector<std::string>;

TEST(EvaluateImportExpression, Cases) {
  const Values names = {"Name", "Vorname", "B", "Preis", "Preis", "Leer", "Fern"};
  const Values values = {"Meier", "Anna", "1", "10", "20", " x "};  // the line stops before Fern
  const ImportLine line{names, values};
  struct Case {
    const char* expression;
    bool ok;
    const char* value;
  };
  const Case cases[] = {
      {"", true, ""},
      {"Name+' '+Vorname", true, "Meier Anna"},
      {"Name + ' ' + Vorname", true, "Meier Anna"},       // blanks around "+" are ignored
      {"'A''B'", true, "A'B"},
      {"\"A\"\"B\"", true, "A''B"},                        // the doubled " becomes two apostrophes
      {"'say \"hi\"'", true, "say ''hi''"},                // the other quote is ordinary
      {"'abc", false, ""},
      {"'A'+B", true, "A1"},
      {"'a+b'+B", true, "a+b1"},                           // "+" inside a literal
      {"'A' junk +B", true, "A1"},                         // text before the "+" is ignored
      {"'A'+", true, "A"},
      {"'A'  \r\n", true, "A"},                            // trailing line end of the dialog
      {"'abc' x", false, "abc"},
      {"'abc' 'def'", false, "abc"},
      {"#65+#66", true, "AB"},
      {"#321", true, "A"},
      {"# 65 +Name", true, "AMeier"},
      {"#13+#10", true, "\r\n"},
      {"#13#10", false, ""},
      {"#x", false, ""},
      {"#", false, ""},
      {"$4A", true, "J"},
      {"$0d+$0A", true, "\r\n"},
      {"$", false, ""},
      {"$G1", false, ""},
      {"Preis", true, "20"},                               // the last of equal names
      {"preis", true, ""},                                 // names compare with case
      {"Unbekannt", true, ""},
      {"Fern", true, ""},                                  // beyond the line's values
      {"Leer", true, " x "},                               // blanks inside a value stay
      {" 'x'", true, ""},                                  // a blank first: a column named 'x'
      {"Name+#33", true, "Meier!"},
  };
  for (const auto& c : cases) {
    std::string value;
    EXPECT_EQ(EvaluateImportExpression(c.expression, line, value), c.ok) << c.expression;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.expression;
    }
  }
}

TEST(EvaluateImportExpression, DoubleQuotesFromColumnsAreReplacedToo) {
  const Values names = {"Text"};
  const Values values = {"24\" Monitor"};
  std::string value;
  ASSERT_TRUE(EvaluateImportExpression("Text", ImportLine{names, values}, value));
  EXPECT_EQ(value, "24'' Monitor");
}
