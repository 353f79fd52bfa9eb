// PlistParser: a small XML property-list parser of our own (the browser build has no XML
// library): dict, array, string, integer, real, true/false, data and date values, entities and
// comments, with a depth limit and error messages that say where.
#include "engine/store/plist_parser.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/base64.h"

namespace engine {

namespace {

// Deeper nesting than any real plist; stops a hostile file from exhausting the stack.
constexpr int kMaxDepth = 256;

// The four XML blanks, tested directly so that the result depends neither on the locale nor on the
// sign of char.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ASCII only: a byte of a multi-byte UTF-8 character ends the name.
bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '.' || c == '-';
}

// Encodes one code point in one to four bytes. U+20AC takes the three-byte branch and gives E2 82
// AC. The caller must already have refused surrogates and values above 0x10FFFF, as readEntity
// does.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Text made only of blanks gives "": the first loop runs b up to e, and the second then has
// nothing to do.
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A value as an error line shows it: whole when short, else its start and its length, so a
// hostile 100 000-digit number does not make a 100 KB log line.
std::string clip(const std::string& text) {
  constexpr size_t kShown = 40;
  // A 60-byte value shows its first 40 bytes followed by "... (60 bytes)".
  if (text.size() <= kShown) return text;
  return text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " bytes)";
}

// For a closing tag the name is stored without its slash, so it compares directly with the name of
// the opening tag.
struct Tag {
  enum Kind { Open, Close, Empty } kind = Open;
  std::string name;
};

// A recursive-descent parser with one cursor, pos_, that moves forward over the text. The parsing
// methods return false after calling fail, and callers pass that false straight up, so the first
// error ends the parse. An instance serves one text.
class PlistParser {
 public:
  // Holds a reference, not a copy, so the text must outlive the parser.
  explicit PlistParser(const std::string& text) : s_(text) {}

  // Accepts exactly one <dict> inside one <plist>, with nothing but blanks, comments and
  // processing instructions after it. out is assigned in the last step, so a file that goes wrong
  // late hands over no partial result.
  bool parseRoot(ValueMap& out) {
    if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;  // UTF-8 byte order mark
    // A DOCTYPE is allowed only at this point. Later calls pass false, and readTag then refuses it
    // as an unexpected <!...>.
    if (!skipMisc(true)) return false;
    if (atEnd())
      return fail(s_.find('<') == std::string::npos ? "no XML elements" : "no <plist> element");
    Tag tag;
    if (!readTag(tag)) return false;
    // Tested before the general check, whose message would otherwise read that the root is
    // <plist>, not <plist>.
    if (tag.name == "plist" && tag.kind == Tag::Empty) return fail("<plist/> holds no <dict>");
    if (tag.name != "plist" || tag.kind != Tag::Open)
      return fail("root element is <" + tag.name + ">, not <plist>");
    if (!skipMisc(false)) return false;
    if (atEnd()) return fail("file ends inside <plist>");
    if (!readTag(tag)) return false;
    if (tag.kind == Tag::Close) return fail("<plist> holds no <dict>");
    if (tag.name != "dict") return fail("<plist> holds <" + tag.name + ">, not <dict>");
    Value root;
    if (!parseValue(tag, root, 0)) return false;
    if (!skipMisc(false)) return false;
    if (atEnd()) return fail("file ends before </plist>");
    if (!readTag(tag)) return false;
    if (tag.kind != Tag::Close || tag.name != "plist")
      return fail("<plist> holds more than one value");
    if (!skipMisc(false)) return false;
    if (!atEnd()) return fail("content after </plist>");
    out = root.asDictionary();
    return true;
  }

  // "line N: what went wrong".
  std::string error() const { return "line " + std::to_string(errorLine_) + ": " + error_; }

 private:
  const std::string& s_;
  size_t pos_ = 0;
  std::string error_;
  int errorLine_ = 0;

  // Keeps only the first message, because the innermost method knows best what went wrong; callers
  // that fail again on the way out don't replace it. It returns false so that a caller can report
  // and leave in one statement.
  bool fail(const std::string& what) {
    if (error_.empty()) {
      // Element and attribute names are quoted whole; a very long one is cut here.
      constexpr size_t kMaxError = 200;
      error_ = what.size() <= kMaxError ? what : what.substr(0, kMaxError) + "...";
      errorLine_ = 1;
      for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
        if (s_[i] == '\n') ++errorLine_;
    }
    return false;
  }

  bool atEnd() const { return pos_ >= s_.size(); }
  // pos_ may equal the text size, where compare simply finds no match, but must not pass it, since
  // compare would throw.
  bool startsWith(const char* p) const { return s_.compare(pos_, std::strlen(p), p) == 0; }

  // On failure the cursor stays at the opening mark, so the error names the line where the comment
  // or declaration starts, not the end of the file.
  bool skipPast(const char* terminator, const char* what) {
    size_t end = s_.find(terminator, pos_);
    if (end == std::string::npos) return fail(std::string("unterminated ") + what);
    pos_ = end + std::strlen(terminator);
    return true;
  }

  // Whitespace, comments and processing instructions; the prolog may also hold a DOCTYPE.
  bool skipMisc(bool prolog) {
    // Loops because blanks, comments and declarations may follow each other in any order. It
    // returns true at the end of the text as well, so callers test atEnd themselves.
    for (;;) {
      while (!atEnd() && isSpace(s_[pos_])) ++pos_;
      if (startsWith("<!--")) {
        if (!skipPast("-->", "comment")) return false;
      } else if (startsWith("<?")) {
        if (!skipPast("?>", "<?...?> declaration")) return false;
      } else if (prolog && startsWith("<!DOCTYPE")) {
        if (!skipDoctype()) return false;
      } else {
        return true;
      }
    }
  }

  // Finds the '>' that really ends the declaration. Those inside quotes or inside the bracketed
  // internal subset don't count, so in <!DOCTYPE plist [<!ENTITY a "x">]> the last one is taken.
  // Entities declared there are skipped, not remembered.
  bool skipDoctype() {
    int brackets = 0;
    char quote = 0;
    for (size_t i = pos_ + 2; i < s_.size(); ++i) {
      char c = s_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        pos_ = i + 1;
        return true;
      }
    }
    return fail("unterminated <!DOCTYPE>");
  }

  bool readName(std::string& name) {
    size_t start = pos_;
    while (!atEnd() && isNameChar(s_[pos_])) ++pos_;
    if (pos_ == start) return fail("expected an element name");
    name = s_.substr(start, pos_ - start);
    return true;
  }

  // One tag at pos_; attributes are read and ignored.
  bool readTag(Tag& tag) {
    // Stray text between elements ends up here, because skipMisc stops at the first character it
    // can't skip.
    if (atEnd() || s_[pos_] != '<') return fail("expected an element, found text");
    ++pos_;
    // Comments are consumed before this by skipMisc or readText, so what remains is a DOCTYPE or
    // CDATA section in a place that doesn't allow one.
    if (startsWith("!")) return fail("unexpected <!...> here");
    tag.kind = Tag::Open;
    if (!atEnd() && s_[pos_] == '/') {
      tag.kind = Tag::Close;
      ++pos_;
    }
    if (!readName(tag.name)) return false;
    for (;;) {
      while (!atEnd() && isSpace(s_[pos_])) ++pos_;
      if (atEnd()) return fail("file ends inside <" + tag.name + ">");
      char c = s_[pos_];
      if (c == '>') {
        ++pos_;
        return true;
      }
      // Only an opening tag can close itself; </a/> goes on to the bad closing tag error below.
      if (c == '/' && tag.kind == Tag::Open && pos_ + 1 < s_.size() && s_[pos_ + 1] == '>') {
        pos_ += 2;
        tag.kind = Tag::Empty;
        return true;
      }
      // A closing tag may have blanks before its '>', but no attributes.
      if (tag.kind == Tag::Close) return fail("bad closing tag </" + tag.name + ">");
      std::string attr;
      if (!readName(attr)) return fail("bad attribute in <" + tag.name + ">");
      while (!atEnd() && isSpace(s_[pos_])) ++pos_;
      if (atEnd() || s_[pos_] != '=') return fail("attribute " + attr + " has no value");
      ++pos_;
      while (!atEnd() && isSpace(s_[pos_])) ++pos_;
      if (atEnd() || (s_[pos_] != '"' && s_[pos_] != '\''))
        return fail("attribute " + attr + " is not quoted");
      // Searches for the same quote character that opened the value, so the other kind of quote,
      // or a '>', may stand inside it. The value is skipped without decoding its entities.
      size_t close = s_.find(s_[pos_], pos_ + 1);
      if (close == std::string::npos) return fail("unterminated attribute " + attr);
      pos_ = close + 1;
    }
  }

  // Expects pos_ on the '&' and moves it past the ';' only on success, so an error is reported at
  // the entity itself.
  bool readEntity(std::string& out) {
    size_t semi = s_.find(';', pos_);
    // The limit stops a lone '&' from pairing with a ';' far away in the text. The longest plain
    // reference, &#x10FFFF;, has its ';' 9 bytes on and fits.
    if (semi == std::string::npos || semi - pos_ > 12) return fail("bad entity (no ';')");
    std::string name = s_.substr(pos_ + 1, semi - pos_ - 1);
    if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "quot")
      out += '"';
    else if (name == "apos")
      out += '\'';
    else if (name.size() >= 2 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      std::string digits = name.substr(hex ? 2 : 1);
      char* end = nullptr;
      unsigned long cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      // The empty test comes first because end is still null then. A character left at end means
      // trailing junk, as in &#12a;. The signs are refused because strtoul would accept them, and
      // a number too big for it comes back as its maximum, which the range test catches.
      if (digits.empty() || *end || digits[0] == '-' || digits[0] == '+' || cp == 0 ||
          cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return fail("bad character reference &" + name + ";");
      appendUtf8(out, static_cast<uint32_t>(cp));
    } else {
      return fail("unknown entity &" + name + ";");
    }
    pos_ = semi + 1;
    return true;
  }

  // Character data up to </name>, with entities decoded, CDATA kept and comments dropped.
  bool readText(const std::string& name, std::string& out) {
    out.clear();
    for (;;) {
      // Copies whole runs up to the next '<' or '&', the two characters with a meaning inside
      // text.
      size_t next = s_.find_first_of("<&", pos_);
      if (next == std::string::npos) {
        pos_ = s_.size();
        return fail("file ends inside <" + name + ">");
      }
      out.append(s_, pos_, next - pos_);
      pos_ = next;
      if (s_[pos_] == '&') {
        if (!readEntity(out)) return false;
      } else if (startsWith("<!--")) {
        if (!skipPast("-->", "comment")) return false;
      } else if (startsWith("<![CDATA[")) {
        // 9 is the length of "<![CDATA[". The content is copied as it stands, so an "&amp;" in it
        // stays five characters.
        size_t start = pos_ + 9;
        size_t end = s_.find("]]>", start);
        if (end == std::string::npos) return fail("unterminated CDATA section");
        out.append(s_, start, end - start);
        pos_ = end + 3;
      } else {
        // Any other '<' must begin the matching closing tag, since a leaf element holds no child
        // elements.
        Tag tag;
        if (!readTag(tag)) return false;
        if (tag.kind != Tag::Close)
          return fail("unexpected <" + tag.name + "> inside <" + name + ">");
        if (tag.name != name) return fail("</" + tag.name + "> closes <" + name + ">");
        return true;
      }
    }
  }

  // The text of a leaf element ("" when written as <name/>).
  bool leafText(const Tag& open, std::string& out) {
    out.clear();
    // <name/> has no closing tag to look for; calling readText on it would swallow the text that
    // follows.
    return open.kind == Tag::Empty || readText(open.name, out);
  }

  // Splits off the sign and the 0x prefix and converts the bare digits: "-0x10" leaves "10", read
  // in base 16 as 16, and gives -16.
  bool parseInteger(const std::string& raw, Value& out) {
    std::string t = trim(raw);
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    bool hex = t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0;
    std::string digits = t.substr(i + (hex ? 2 : 0));
    // Checked before the conversion because strtoull would skip blanks, accept a second sign and
    // stop quietly at junk. "--5" leaves "-5" here and is refused.
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                              std::string::npos)
      return fail("bad <integer> \"" + clip(t) + "\"");
    // strtoull sets errno on overflow but doesn't clear it, so an old ERANGE would look like a
    // failure of this number.
    errno = 0;
    unsigned long long mag = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    bool neg = i == 1 && t[0] == '-';
    // The negative side reaches one further than the positive: 2^63 is allowed with a minus sign,
    // 2^63 - 1 without.
    if (errno == ERANGE || (!neg && mag > 0x7FFFFFFFFFFFFFFFull) ||
        (neg && mag > 0x8000000000000000ull))
      return fail("<integer> \"" + clip(t) + "\" out of range");
    // Negated while still unsigned, because the lowest value, -2^63, has no positive counterpart
    // in int64_t and negating it as signed would overflow.
    out = Value::integer(neg ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag));
    return true;
  }

  bool parseReal(const std::string& raw, Value& out) {
    std::string t = trim(raw);
    char* end = nullptr;
    double d = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    // The empty test must come first, as end is null when strtod wasn't called. The number has to
    // use up the whole text, so "1.5x" is refused.
    if (t.empty() || *end) return fail("bad <real> \"" + clip(t) + "\"");
    out = Value::real(d);
    return true;
  }

  // Dispatches on the element name. Containers recurse through parseDict and parseArray, which
  // pass depth + 1; the root dict is depth 0, and a value deeper than kMaxDepth is refused.
  bool parseValue(const Tag& open, Value& out, int depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    if (open.kind == Tag::Close) return fail("unexpected </" + open.name + ">");
    const std::string& n = open.name;
    std::string text;
    if (n == "dict") return parseDict(open, out, depth);
    if (n == "array") return parseArray(open, out, depth);
    // A date is kept as its text, neither checked nor converted, and blanks around either kind are
    // preserved.
    if (n == "string" || n == "date") {
      if (!leafText(open, text)) return false;
      out = Value::string(std::move(text));
      return true;
    }
    if (n == "integer") return leafText(open, text) && parseInteger(text, out);
    if (n == "real") return leafText(open, text) && parseReal(text, out);
    if (n == "true" || n == "false") {
      if (!leafText(open, text)) return false;
      // The element name alone carries the value. <true></true> and blanks in between are
      // accepted; other text is an error.
      if (!trim(text).empty()) return fail("<" + n + "> must be empty");
      out = Value::boolean(n == "true");
      return true;
    }
    // Decoded here, so the value already holds raw bytes: ParticleEffect checks for the Data type
    // and skips its own base64 step.
    if (n == "data") {
      if (!leafText(open, text)) return false;
      std::vector<uint8_t> bytes;
      if (!decodeBase64(text, bytes)) return fail("bad base64 in <data>");
      out = Value::data(std::move(bytes));
      return true;
    }
    if (n == "key") return fail("<key> outside a <dict>");
    return fail("unknown element <" + n + ">");
  }

  // Reads key and value in pairs until </dict>; <dict/> gives an empty map. out is set only once
  // the closing tag is reached.
  bool parseDict(const Tag& open, Value& out, int depth) {
    ValueMap map;
    if (open.kind != Tag::Empty) {
      for (;;) {
        if (!skipMisc(false)) return false;
        if (atEnd()) return fail("file ends inside <dict>");
        Tag tag;
        if (!readTag(tag)) return false;
        if (tag.kind == Tag::Close) {
          if (tag.name != "dict") return fail("</" + tag.name + "> closes <dict>");
          break;
        }
        if (tag.name != "key") return fail("<" + tag.name + "> in <dict> where a <key> belongs");
        std::string key;
        if (!leafText(tag, key)) return false;
        if (!skipMisc(false)) return false;
        if (atEnd()) return fail("file ends after <key>" + clip(key) + "</key>");
        Tag valueTag;
        if (!readTag(valueTag)) return false;
        // Catches a key followed directly by </dict> or by another key, while the key's name is at
        // hand for the message.
        if (valueTag.kind == Tag::Close || valueTag.name == "key")
          return fail("key \"" + clip(key) + "\" has no value");
        Value v;
        if (!parseValue(valueTag, v, depth + 1)) return false;
        map[key] = std::move(v);  // a repeated key keeps its last value
      }
    }
    out = Value::dictionary(std::move(map));
    return true;
  }

  // Keeps the items in file order and lets their types mix; <array/> gives an empty array.
  bool parseArray(const Tag& open, Value& out, int depth) {
    ValueVector items;
    if (open.kind != Tag::Empty) {
      for (;;) {
        if (!skipMisc(false)) return false;
        if (atEnd()) return fail("file ends inside <array>");
        Tag tag;
        if (!readTag(tag)) return false;
        if (tag.kind == Tag::Close) {
          if (tag.name != "array") return fail("</" + tag.name + "> closes <array>");
          break;
        }
        Value v;
        if (!parseValue(tag, v, depth + 1)) return false;
        items.push_back(std::move(v));
      }
    }
    out = Value::array(std::move(items));
    return true;
  }
};

}  // namespace

bool parsePlistXml(const std::string& xml, ValueMap& out, std::string* error) {
  out.clear();
  PlistParser parser(xml);
  // The map is empty on each failure path, and error is written only then, so after a success it
  // keeps whatever the caller had in it.
  if (parser.parseRoot(out)) return true;
  out.clear();
  if (error) *error = parser.error();
  return false;
}

}  // namespace engine
