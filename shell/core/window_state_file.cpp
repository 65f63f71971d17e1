#include "window_state_file.hpp"

#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace shell::detail {

namespace {

// A field's value as read; numbers are checked against the field's range when stored.
struct Value {
  bool is_bool = false;
  bool flag = false;
  bool negative = false;
  std::uint64_t magnitude = 0;
};

// One field of a record: its key and the member it is kept in (exactly one of the three).
struct Field {
  const char* key;
  std::uint32_t WindowStateRecord::*u32 = nullptr;
  std::int32_t WindowStateRecord::*i32 = nullptr;
  bool WindowStateRecord::*flag = nullptr;
};

// The record's fields in the order of the file.
constexpr std::array<Field, 10> kFields = {{
    {"width", &WindowStateRecord::width},
    {"height", &WindowStateRecord::height},
    {"x", nullptr, &WindowStateRecord::x},
    {"y", nullptr, &WindowStateRecord::y},
    {"prev_x", nullptr, &WindowStateRecord::prev_x},
    {"prev_y", nullptr, &WindowStateRecord::prev_y},
    {"maximized", nullptr, nullptr, &WindowStateRecord::maximized},
    {"visible", nullptr, nullptr, &WindowStateRecord::visible},
    {"decorated", nullptr, nullptr, &WindowStateRecord::decorated},
    {"fullscreen", nullptr, nullptr, &WindowStateRecord::fullscreen},
}};

int field_index(const std::string& key) {
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (key == kFields[i].key) return static_cast<int>(i);
  return -1;
}

// Stores a value in its field when the field's type takes it and the number fits its range.
bool store(WindowStateRecord& record, std::size_t index, const Value& value) {
  const Field& field = kFields[index];
  if ((field.flag != nullptr) != value.is_bool) return false;
  if (field.flag) {
    record.*field.flag = value.flag;
    return true;
  }
  if (field.u32) {
    if (value.negative || value.magnitude > std::numeric_limits<std::uint32_t>::max()) return false;
    record.*field.u32 = static_cast<std::uint32_t>(value.magnitude);
    return true;
  }
  const std::uint64_t limit =
      value.negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<std::int32_t>::max()};
  if (value.magnitude > limit) return false;
  record.*field.i32 = value.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value.magnitude))
                                     : static_cast<std::int32_t>(value.magnitude);
  return true;
}

std::string value_text(const WindowStateRecord& record, const Field& field) {
  if (field.flag) return record.*field.flag ? "true" : "false";
  if (field.u32) return std::to_string(record.*field.u32);
  return std::to_string(record.*field.i32);
}

// Reads the file with the parser's events, which (unlike a parsed document) show every repeated
// key. Any rule broken stops the parse.
class Reader {
 public:
  using json = nlohmann::json;

  WindowStates states;

  bool null() { return scalar(std::nullopt); }
  bool boolean(bool flag) { return scalar(Value{true, flag, false, 0}); }
  bool number_integer(json::number_integer_t n) {
    const bool negative = n < 0;
    const auto magnitude = negative ? static_cast<std::uint64_t>(-(n + 1)) + 1 : static_cast<std::uint64_t>(n);
    return scalar(Value{false, false, negative, magnitude});
  }
  bool number_unsigned(json::number_unsigned_t n) { return scalar(Value{false, false, false, n}); }
  bool number_float(json::number_float_t, const json::string_t&) { return scalar(std::nullopt); }
  bool string(json::string_t&) { return scalar(std::nullopt); }
  bool binary(json::binary_t&) { return false; }

  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }

  bool key(json::string_t& key) {
    if (!ignored_.empty()) return ignored_keys_.back().insert(key).second;  // false: a repeated key
    Frame& frame = frames_.back();
    if (!frame.keys.insert(key).second) return false;  // a repeated key
    if (frame.kind == Kind::Labels) label_ = key;
    if (frame.kind == Kind::RecordObject) frame.field = field_index(key);
    return true;
  }

  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  enum class Kind { Labels, RecordObject, RecordArray };

  struct Frame {
    Kind kind = Kind::Labels;
    std::set<std::string> keys;  // objects only
    int field = -1;              // RecordObject: the field of the current key (-1: unknown key)
    std::size_t count = 0;       // RecordArray: values so far
    std::uint32_t seen = 0;      // bit per field that has its value
    WindowStateRecord record;
  };

  static Frame make_frame(Kind kind) {
    Frame frame;
    frame.kind = kind;
    return frame;
  }

  // A value that is not an object or an array; nullopt for one that no field accepts.
  bool scalar(const std::optional<Value>& value) {
    if (!ignored_.empty()) return true;
    if (frames_.empty()) return false;  // the top level must be an object
    Frame& frame = frames_.back();
    switch (frame.kind) {
      case Kind::Labels:
        return false;  // a record must be an object or an array
      case Kind::RecordObject:
        if (frame.field < 0) return true;
        return value && store(frame.record, static_cast<std::size_t>(frame.field), *value) && mark(frame, frame.field);
      case Kind::RecordArray:
        if (frame.count >= kFields.size() || !value) return false;
        return store(frame.record, frame.count, *value) && mark(frame, static_cast<int>(frame.count++));
    }
    return false;
  }

  static bool mark(Frame& frame, int field) {
    frame.seen |= 1u << field;
    return true;
  }

  bool open(bool object) {
    if (!ignored_.empty()) return ignore(object);
    if (frames_.empty()) {
      if (!object) return false;
      frames_.push_back(make_frame(Kind::Labels));
      return true;
    }
    switch (frames_.back().kind) {
      case Kind::Labels:
        frames_.push_back(make_frame(object ? Kind::RecordObject : Kind::RecordArray));
        return true;
      case Kind::RecordObject:
        if (frames_.back().field >= 0) return false;  // a field's value is never a container
        return ignore(object);
      case Kind::RecordArray:
        return false;
    }
    return false;
  }

  // The value of a key that no field has: only its repeated keys count. It is kept small, a bit a
  // level, so that deep nesting costs little.
  bool ignore(bool object) {
    ignored_.push_back(object);
    if (object) ignored_keys_.emplace_back();
    return true;
  }

  bool close() {
    if (!ignored_.empty()) {
      if (ignored_.back()) ignored_keys_.pop_back();
      ignored_.pop_back();
      return true;
    }
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (frame.kind == Kind::RecordObject || frame.kind == Kind::RecordArray) {
      if (frame.seen != (1u << kFields.size()) - 1) return false;  // a missing key or value
      states[label_] = frame.record;
    }
    return true;
  }

  std::vector<Frame> frames_;  // the labels' object, then the record being read
  std::vector<bool> ignored_;  // open containers inside an ignored value: true for an object
  std::vector<std::set<std::string>> ignored_keys_;
  std::string label_;
};

std::string quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string record_text(const WindowStateRecord& record) {
  std::string out = "{\n";
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    out += "    \"" + std::string(kFields[i].key) + "\": " + value_text(record, kFields[i]);
    out += i + 1 < kFields.size() ? ",\n" : "\n";
  }
  return out + "  }";
}

}  // namespace

std::optional<WindowStates> read_window_states(std::string_view text) {
  Reader reader;
  try {
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return std::move(reader.states);
}

std::string write_window_states(const WindowStates& states) {
  if (states.empty()) return "{}";
  std::string out = "{\n";
  std::size_t left = states.size();
  for (const auto& [label, record] : states) {
    out += "  " + quoted(label) + ": " + record_text(record);
    out += --left ? ",\n" : "\n";
  }
  return out + "}";
}

}  // namespace shell::detail
