#include "bridge/call_json.h"

#include <simdjson.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "bridge/errors.h"

namespace lumex::bridge {

namespace {

// A string the JSON writer would copy unchanged between quotes: valid UTF-8 without quotes,
// backslashes or control characters. Most answers are such a string (a greeting, a name, a
// path), and this test reads eight bytes at a time where the writer escapes byte by byte.
bool is_plain_string(const std::string& text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  // A lane's high bit is set where that byte of `word` is zero (the classic test: exact for
  // the lowest such byte, and any set bit means at least one).
  const auto zero_bytes = [](std::uint64_t word) { return (word - kOnes) & ~word & kHighs; };
  std::uint64_t special = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    // Bytes below 0x20 (high bit clear and below 0x20 once 0x20 is taken off), '"' and '\'.
    special |= ((word - kOnes * 0x20) & ~word & kHighs) | zero_bytes(word ^ (kOnes * '"')) |
               zero_bytes(word ^ (kOnes * '\\'));
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    special |= static_cast<std::uint64_t>(byte < 0x20 || byte == '"' || byte == '\\');
  }
  return special == 0 && simdjson::validate_utf8(text.data(), text.size());
}

std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  const char* end = text.data() + at + 4;
  auto [stop, ec] = std::from_chars(text.data() + at, end, value, 16);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool is_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether the backslash at `at` starts an escape: it does when an even number of backslashes
// precede it (each pair is an escaped backslash).
bool starts_escape(std::string_view text, std::size_t at) {
  std::size_t run = 0;
  while (run < at && text[at - run - 1] == '\\') ++run;
  return run % 2 == 0;
}

// Turns each escaped lone UTF-16 surrogate ("\ud800" without its other half), which JSON
// readers refuse, into an escaped U+FFFD. Replacements keep the length. Only the places where
// "\u" occurs are looked at, so a long text without escapes costs one search.
std::optional<std::string> replace_lone_surrogates(std::string_view text) {
  std::optional<std::string> fixed;
  for (std::size_t at = text.find("\\u"); at != std::string_view::npos;
       at = text.find("\\u", at + 2)) {
    if (!starts_escape(text, at)) continue;
    const auto unit = hex4(text, at + 2);
    if (!unit || !is_surrogate(*unit)) continue;
    if (is_high_surrogate(*unit) && text.substr(at + 6, 2) == "\\u") {
      const auto low = hex4(text, at + 8);
      if (low && is_low_surrogate(*low)) {
        at += 10;  // the pair stays; the search goes on after it
        continue;
      }
    }
    if (!fixed) fixed.emplace(text);
    fixed->replace(at + 2, 4, "FFFD");
  }
  return fixed;
}

// The careful reader: counts the nesting itself (outside strings) before the JSON library
// parses. It decides whatever the fast reader below does not accept, so both give the same
// value and the same error for every text.
Result<Json> parse_counted(std::string_view text, std::string_view invalid) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\') {
        ++i;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return Error{std::string(errors::kCallTooDeep)};
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return Error{std::string(invalid)};
  return parsed;
}

// A scalar of the type the element was checked to have.
template <typename T>
T scalar(simdjson::dom::element element) {
  T value{};
  if (element.get(value) != simdjson::SUCCESS) return T{};
  return value;
}

// The value of a parsed element, numbers typed as the JSON library types them (a non-negative
// integer is unsigned). Recurses at most kMaxJsonDepth levels: the reader refused deeper texts.
Json to_json(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      Json out = Json::array();
      auto& items = out.get_ref<Json::array_t&>();
      simdjson::dom::array array;
      if (element.get(array) == simdjson::SUCCESS) {
        for (simdjson::dom::element item : array) items.push_back(to_json(item));
      }
      return out;
    }
    case Type::OBJECT: {
      Json out = Json::object();
      auto& members = out.get_ref<Json::object_t&>();
      simdjson::dom::object object;
      if (element.get(object) == simdjson::SUCCESS) {
        // A repeated name keeps its last value, as the JSON library's own reader does.
        for (simdjson::dom::key_value_pair member : object) {
          members.insert_or_assign(std::string(member.key), to_json(member.value));
        }
      }
      return out;
    }
    case Type::INT64: {
      const auto value = scalar<std::int64_t>(element);
      return value >= 0 ? Json(static_cast<std::uint64_t>(value)) : Json(value);
    }
    case Type::UINT64:
      return Json(scalar<std::uint64_t>(element));
    case Type::DOUBLE:
      return Json(scalar<double>(element));
    case Type::STRING:
      return Json(std::string(scalar<std::string_view>(element)));
    case Type::BOOL:
      return Json(scalar<bool>(element));
    case Type::NULL_VALUE:
      break;
  }
  return Json(nullptr);
}

// Nearly every call text is small: those reuse one parser per thread, which keeps its buffers
// (a new parser allocates five of them). A larger text gets a parser of its own, so no thread
// holds on to a big call's buffers after it.
constexpr std::size_t kReusedParserBytes = 4096;

simdjson::dom::parser* reused_parser() {
  thread_local simdjson::dom::parser parser;
  thread_local const bool ready =
      parser.allocate(kReusedParserBytes, kMaxJsonDepth) == simdjson::SUCCESS;
  return ready ? &parser : nullptr;
}

}  // namespace

Result<Json> parse_call_json(std::string_view text, std::string_view invalid) {
  const std::optional<std::string> fixed = replace_lone_surrogates(text);
  if (fixed) text = *fixed;
  // The fast reader works at memory speed where the JSON library reads a byte at a time (a
  // megabyte argument took 20 ms), and stops at the nesting limit by itself.
  simdjson::dom::parser own_parser;
  simdjson::dom::parser* parser = text.size() <= kReusedParserBytes ? reused_parser() : nullptr;
  if (parser == nullptr && own_parser.allocate(text.size(), kMaxJsonDepth) == simdjson::SUCCESS) {
    parser = &own_parser;
  }
  // An empty text (which may have no buffer at all) is refused by the careful reader.
  if (!text.empty() && parser != nullptr) {
    simdjson::dom::element root;
    const auto error = parser->parse(text.data(), text.size()).get(root);
    if (error == simdjson::SUCCESS) return to_json(root);
    if (error == simdjson::DEPTH_ERROR) return Error{std::string(errors::kCallTooDeep)};
  }
  // Anything else it refuses (numbers beyond 64 bits, which the library reads as floating
  // point, and every malformed text) is left to the careful reader.
  return parse_counted(text, invalid);
}

void append_json_text(std::string& out, const Json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (is_plain_string(text)) {
      out.reserve(out.size() + text.size() + 2);
      out += '"';
      out += text;
      out += '"';
      return;
    }
  }
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string to_json_text(const Json& value) {
  std::string out;
  append_json_text(out, value);
  return out;
}

}  // namespace lumex::bridge
