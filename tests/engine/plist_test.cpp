// Property-list loading: every value kind, nesting, entities, and the empty dictionary plus one log
// line for a missing or malformed file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/store/dictionary.h"

namespace {

using engine::Dictionary;
using engine::Value;

// Loads property lists through Dictionary from fixture files and from text built in the tests,
// then checks the values read or how a bad input is refused. The fixture points the shared
// FileUtils instance at the test fixtures and sends log output to a recorder, and undoes both
// afterwards. createWithContentsOfFile and createWithString are judged by the dictionary they
// return and the lines they log. parsePlist is judged by its return value, its output map and its
// error text. The last test needs no property list and checks Value's conversions directly.
class PlistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read the old root before the next line replaces it. The FileUtils instance is shared, so
    // tests that run later need it put back.
    savedRoot_ = engine::FileUtils::getInstance()->getAssetRoot();
    engine::FileUtils::getInstance()->setAssetRoot(PICNAME_TEST_FIXTURES);
    engine::setLogSink(&logs);
  }
  void TearDown() override {
    // The sink is a member of this fixture and dies with it, so the logger must let go of the
    // pointer first.
    engine::setLogSink(nullptr);
    engine::FileUtils::getInstance()->setAssetRoot(savedRoot_);
  }
  engine::RecordingLogSink logs;

 private:
  std::string savedRoot_;
};

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
         "\n</plist>\n";
}

// `depth` arrays, each inside the one before.
std::string nestedArrays(int depth) {
  // A depth of 2 gives two opening tags and then two closing tags; a depth of 0 gives an empty
  // string.
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<array>";
  for (int i = 0; i < depth; ++i) xml += "</array>";
  return xml;
}

TEST_F(PlistTest, ReadsEveryValueKindFromAFile) {
  Dictionary d = Dictionary::createWithContentsOfFile("plist_values.plist");
  EXPECT_TRUE(logs.entries().empty());
  EXPECT_EQ(d.count(), 10u);
  EXPECT_EQ(d.valueForKey("name"), "LION");
  // The last two bytes are the UTF-8 form of U+00E9, so a character outside ASCII must arrive as
  // UTF-8.
  EXPECT_EQ(d.valueForKey("escaped"), "a & b <c> \"d\" 'e' AB \xC3\xA9");
  // valueForKey returns "" for an absent key too, so only the pointer and the kind show that an
  // empty string was really stored.
  ASSERT_NE(d.objectForKey("empty"), nullptr);
  EXPECT_TRUE(d.objectForKey("empty")->isString());
  EXPECT_EQ(d.valueForKey("empty"), "");

  // The kind is checked as well as the number because asInt also converts numeric text: a string
  // "-42" could otherwise pass.
  EXPECT_EQ(d.objectForKey("count")->getType(), Value::Type::Integer);
  EXPECT_EQ(d.objectForKey("count")->asInt(), -42);
  EXPECT_EQ(d.objectForKey("ratio")->getType(), Value::Type::Real);
  EXPECT_DOUBLE_EQ(d.objectForKey("ratio")->asDouble(), 0.25);
  EXPECT_EQ(d.objectForKey("on")->getType(), Value::Type::Boolean);
  EXPECT_TRUE(d.objectForKey("on")->asBool());
  EXPECT_FALSE(d.objectForKey("off")->asBool());
  // Dates stay text.
  EXPECT_EQ(d.valueForKey("when"), "2024-01-02T03:04:05Z");
  // The decoded bytes are copied into a string by range, so the comparison needs no terminator in
  // the data.
  const Value* blob = d.objectForKey("blob");
  ASSERT_EQ(blob->getType(), Value::Type::Data);
  EXPECT_EQ(std::string(blob->asData().begin(), blob->asData().end()), "hello");
}

TEST_F(PlistTest, NestedDictionariesAndArrays) {
  // As deep as the parser goes: 256 arrays inside the root dictionary.
  engine::ValueMap deep;
  std::string error;
  // 256 is the deepest nesting accepted; the malformed cases below try 257 and expect a refusal.
  EXPECT_TRUE(Dictionary::parsePlist(
      "<plist><dict><key>n</key>" + nestedArrays(256) + "</dict></plist>", deep, &error))
      << error;

  Dictionary d = Dictionary::createWithContentsOfFile("plist_values.plist");
  const Value* nested = d.objectForKey("nested");
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->getType(), Value::Type::Dictionary);
  const auto& inner = nested->asDictionary().at("inner").asDictionary();
  EXPECT_EQ(inner.at("deep").asString(), "bottom");

  const auto& list = nested->asDictionary().at("list").asArray();
  // Must stop the test on failure, since the lines below index up to list[3].
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].asString(), "one");
  EXPECT_EQ(list[1].asInt(), 2);
  // Kind first, then emptiness: asArray on a value of another kind is also empty, so emptiness
  // alone would prove little.
  EXPECT_EQ(list[2].getType(), Value::Type::Array);
  EXPECT_TRUE(list[2].asArray().empty());
  EXPECT_EQ(list[3].getType(), Value::Type::Dictionary);
  EXPECT_TRUE(list[3].asDictionary().empty());
}

TEST_F(PlistTest, ValueForKeyIsEmptyForAbsentAndNonStringValues) {
  Dictionary d = Dictionary::createWithContentsOfFile("plist_values.plist");
  // Apart from "absent", these keys exist but hold other kinds. valueForKey does not convert them:
  // "count" holds -42 yet gives "", whereas asString on an integer gives its digits.
  for (const char* key : {"absent", "count", "ratio", "on", "off", "blob", "nested"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(d.valueForKey(key), "");
  }
  EXPECT_EQ(d.objectForKey("absent"), nullptr);
}

TEST_F(PlistTest, MissingFileGivesEmptyDictionaryAndOneLogLine) {
  Dictionary d = Dictionary::createWithContentsOfFile("plist_no_such_file.plist");
  EXPECT_EQ(d.count(), 0u);
  // Stops here unless there is exactly one entry, because the next line reads the first.
  ASSERT_EQ(logs.entries().size(), 1u);
  EXPECT_NE(logs.lines()[0].find("plist_no_such_file.plist"), std::string::npos) << logs.lines()[0];
}

TEST_F(PlistTest, MalformedFileGivesEmptyDictionaryAndOneLogLineWithTheLine) {
  Dictionary d = Dictionary::createWithContentsOfFile("plist_malformed.plist");
  EXPECT_EQ(d.count(), 0u);
  ASSERT_EQ(logs.entries().size(), 1u);
  const std::string line = logs.lines()[0];
  EXPECT_NE(line.find("plist_malformed.plist"), std::string::npos) << line;
  EXPECT_NE(line.find("line 7"), std::string::npos) << line;
  EXPECT_NE(line.find("ANIMAL_2"), std::string::npos) << line;
}

TEST_F(PlistTest, MalformedTextIsRejectedWithItsLineNumber) {
  struct Case {
    const char* what;
    std::string xml;
    int line;
  };
  const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n";
  const Case cases[] = {
      // One level deeper than the parser's limit (the root dictionary is level 0).
      {"arrays nested 257 deep",
       head + "<dict><key>n</key>" + nestedArrays(257) + "</dict></plist>", 3},
      {"empty file", "", 1},
      {"plain text", "hello", 1},
      {"no plist element", "<?xml version=\"1.0\"?>\n<dict></dict>\n", 2},
      {"root is an array", head + "<array/>\n</plist>\n", 3},
      {"unclosed dict", head + "<dict>\n<key>a</key><string>b</string>\n", 5},
      {"truncated inside a string", head + "<dict>\n<key>a</key><string>b", 4},
      {"key without value", head + "<dict>\n<key>a</key>\n</dict>\n</plist>\n", 5},
      {"two keys in a row", head + "<dict>\n<key>a</key>\n<key>b</key><string/>\n</dict></plist>",
       5},
      {"value without key", head + "<dict>\n<string>b</string>\n</dict>\n</plist>\n", 4},
      {"mismatched close", head + "<dict>\n<key>a</key><string>b</integer>\n</dict></plist>", 4},
      {"bad integer", head + "<dict><key>n</key>\n<integer>12x</integer></dict></plist>", 4},
      {"empty integer", head + "<dict><key>n</key><integer/></dict></plist>", 3},
      {"bad real", head + "<dict><key>n</key><real>1.5.2</real></dict></plist>", 3},
      {"bad base64", head + "<dict><key>n</key><data>ab$c</data></dict></plist>", 3},
      {"unknown element", head + "<dict><key>n</key>\n\n<color>red</color></dict></plist>", 5},
      {"unknown entity", head + "<dict><key>n</key><string>&nbsp;</string></dict></plist>", 3},
      {"bad character reference",
       head + "<dict><key>n</key><string>&#xD800;</string></dict></plist>", 3},
      {"unterminated comment", head + "<dict><!-- open\n\n</dict></plist>", 3},
      {"content after plist", head + "<dict/>\n</plist>\n<dict/>\n", 5},
      {"two values in plist", head + "<dict/>\n<dict/>\n</plist>\n", 4},
      {"true with content", head + "<dict><key>n</key><true>yes</true></dict></plist>", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Entries from the case before would break the count of exactly one.
    logs.clear();
    Dictionary d = Dictionary::createWithString(c.xml, "case.plist");
    EXPECT_EQ(d.count(), 0u);
    ASSERT_EQ(logs.entries().size(), 1u);
    const std::string line = logs.lines()[0];
    EXPECT_NE(line.find("case.plist"), std::string::npos) << line;
    EXPECT_NE(line.find("line " + std::to_string(c.line) + ":"), std::string::npos) << line;

    engine::ValueMap out;
    std::string error;
    // The map must stay empty even when good entries came before the error, as in "unclosed dict",
    // where the pair a and b is complete.
    EXPECT_FALSE(Dictionary::parsePlist(c.xml, out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(error.empty());
  }
}

// A huge bad value or name is named by its start and length, not repeated whole in the log.
TEST_F(PlistTest, ErrorLinesStayShortWhateverTheBadValue) {
  const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>";
  const std::string digits(100000, '7'), name(100000, 'k');
  // The first string is both the trace label and the text looked for in the log line, except for
  // "unknown element", which is only a label.
  const std::pair<const char*, std::string> cases[] = {
      {"out of range", head + "<key>n</key><integer>" + digits + "</integer></dict></plist>"},
      {"bad <integer>", head + "<key>n</key><integer>" + digits + "x</integer></dict></plist>"},
      {"bad <real>", head + "<key>n</key><real>" + digits + "x</real></dict></plist>"},
      {"has no value", head + "<key>" + name + "</key></dict></plist>"},
      {"file ends after", head + "<key>" + name + "</key>"},
      {"unknown element", head + "<key>n</key><" + name + "/></dict></plist>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    logs.clear();
    Dictionary::createWithString(c.second, "case.plist");
    ASSERT_EQ(logs.entries().size(), 1u);
    const std::string line = logs.lines()[0];
    // The bad value alone is 100000 bytes, so a line under 300 can hold no more than its start.
    EXPECT_LT(line.size(), 300u);
    EXPECT_NE(line.find("case.plist"), std::string::npos);
    if (std::string(c.first) != "unknown element") {
      EXPECT_NE(line.find(c.first), std::string::npos) << line;
      EXPECT_NE(line.find("bytes)"), std::string::npos) << line;
    }
  }
}

TEST_F(PlistTest, AcceptsCommentsCdataAttributesAndEmptyForms) {
  // Starts with a UTF-8 byte order mark, and the DOCTYPE carries an internal subset with brackets
  // of its own; neither may upset the parser.
  const std::string xml =
      "\xEF\xBB\xBF<?xml version='1.0'?>\n"
      "<!DOCTYPE plist [ <!ENTITY x \"y\"> ]>\n"
      "<!-- top -->\n"
      "<plist version='1.0'>\n"
      "<!-- before the dict --><dict>\n"
      "  <!-- between entries -->\n"
      "  <key>a<!-- inside --></key> <string>x<![CDATA[<&>]]>y</string>\n"
      "  <key>empty dict</key><dict/>\n"
      "  <key>hex</key><integer> 0x1F </integer>\n"
      "  <key>big</key><integer>9223372036854775807</integer>\n"
      "  <key>t</key><true></true>\n"
      "  <key/><string>no name</string>\n"
      "</dict>\n"
      "</plist>\n"
      "<!-- trailing -->\n";
  Dictionary d = Dictionary::createWithString(xml, "ok.plist");
  // The streamed lines()[0] is evaluated only when the check fails, and then there is at least one
  // line.
  EXPECT_TRUE(logs.entries().empty()) << logs.lines()[0];
  // Six entries: a, empty dict, hex, big, t and the one whose key is empty.
  EXPECT_EQ(d.count(), 6u);
  // The comment inside the key adds nothing to it, and the CDATA text joins its neighbours with <
  // and & left as they are.
  EXPECT_EQ(d.valueForKey("a"), "x<&>y");
  EXPECT_EQ(d.objectForKey("empty dict")->getType(), Value::Type::Dictionary);
  EXPECT_EQ(d.objectForKey("hex")->asInt(), 31);
  // This is 2^63 - 1, the largest signed 64-bit integer; comparing it as text shows that no digit
  // was lost.
  EXPECT_EQ(d.objectForKey("big")->asString(), "9223372036854775807");
  EXPECT_TRUE(d.objectForKey("t")->asBool());
  EXPECT_EQ(d.valueForKey(""), "no name");
}

TEST_F(PlistTest, EveryTruncationOfAValidFileIsMalformed) {
  std::string xml;
  ASSERT_TRUE(engine::FileUtils::getInstance()->getString("plist_values.plist", xml));
  // Just past the closing tag. Losing only what follows it would leave a complete list, so the
  // loop stops short of this point.
  const size_t end = xml.find("</plist>") + std::strlen("</plist>");
  // Runs from empty text at 0 to text lacking only the final ">" at end - 1.
  for (size_t cut = 0; cut < end; ++cut) {
    engine::ValueMap out;
    ASSERT_FALSE(Dictionary::parsePlist(xml.substr(0, cut), out)) << "cut at " << cut;
    ASSERT_TRUE(out.empty());
  }
  engine::ValueMap out;
  // The uncut text parses, so the refusals above come from the cuts and not from the file.
  EXPECT_TRUE(Dictionary::parsePlist(xml.substr(0, end), out));
}

TEST_F(PlistTest, EmptyRootDictionaryIsValid) {
  Dictionary d = Dictionary::createWithString(plist("<dict/>"), "empty.plist");
  EXPECT_EQ(d.count(), 0u);
  // A failed parse also gives a count of 0; the silent log is what tells a valid empty list from a
  // bad one.
  EXPECT_TRUE(logs.entries().empty());
}

TEST_F(PlistTest, CategoryListOfFortyEntriesCountsForty) {
  std::string body = "<dict>\n";
  // Numbering runs from 1 to 40, so ANIMAL_41 is the first key that must be absent.
  for (int i = 1; i <= 40; ++i)
    body += "<key>ANIMAL_" + std::to_string(i) + "</key><string>NAME" + std::to_string(i) +
            "</string>\n";
  body += "</dict>";
  Dictionary d = Dictionary::createWithString(plist(body), "Animal.plist");
  EXPECT_EQ(d.count(), 40u);
  EXPECT_EQ(d.valueForKey("ANIMAL_1"), "NAME1");
  EXPECT_EQ(d.valueForKey("ANIMAL_40"), "NAME40");
  EXPECT_EQ(d.valueForKey("ANIMAL_41"), "");
}

TEST_F(PlistTest, ValueConversions) {
  struct Case {
    Value v;
    int i;
    double d;
    std::string s;
    bool b;
  };
  // Conversion to int drops the fraction: "2.5" gives 2 and 0.1 gives 0, yet 0.1 is still true
  // because it is not zero. Text that is no number gives 0 and false, as do a default Value and an
  // array.
  const Case cases[] = {
      {Value::string("12"), 12, 12, "12", true},
      {Value::string("2.5"), 2, 2.5, "2.5", true},
      {Value::string("LION"), 0, 0, "LION", false},
      {Value::integer(-7), -7, -7, "-7", true},
      {Value::real(0.1), 0, 0.1, "0.1", true},
      {Value::boolean(true), 1, 1, "true", true},
      {Value::boolean(false), 0, 0, "false", false},
      {Value(), 0, 0, "", false},
      {Value::array({Value::integer(1)}), 0, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(c.v.asInt(), c.i);
    EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d);
    EXPECT_EQ(c.v.asString(), c.s);
    EXPECT_EQ(c.v.asBool(), c.b);
  }
  // Accessors of the wrong kind give empty containers rather than failing.
  EXPECT_TRUE(Value::integer(3).asArray().empty());
  EXPECT_TRUE(Value::string("x").asDictionary().empty());
  EXPECT_TRUE(Value::boolean(true).asData().empty());
}

}  // namespace
