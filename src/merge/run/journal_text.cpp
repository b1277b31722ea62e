#include "merge/run/journal_text.hpp"

#include <cstdio>

#include "platform/decimal_number.hpp"

namespace envelope::merge {
namespace {

constexpr std::string_view kHeading = "envelope-merge journal 2";
constexpr std::string_view kEarlierHeading = "envelope-merge journal ";
constexpr std::int64_t kLatestTime = std::int64_t{1} << 40;  // some 34,000 years on

std::optional<std::uint64_t> Number(std::string_view text, std::uint64_t least, std::uint64_t most) {
  return platform::ParseDecimal<std::uint64_t>(text, least, most);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> DecodeField(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '%') {
      out += text[k];
      continue;
    }
    if (k + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[k + 1]);
    const int low = HexDigit(text[k + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    k += 2;
  }
  return out;
}

// Applies one line's fields (the kind first) to the state; the problem, or "".
using LineRule = std::string (*)(JournalState& state, const std::vector<std::string_view>& fields);

struct LineKind {
  std::string_view name;
  std::size_t leastFields;  // the kind included
  std::size_t mostFields;
  bool needsRun;  // only after a run line
  LineRule apply;
};

// The entry lines, in the order of EntryState: a keyed one may carry the printer's job key.
struct EntryKind {
  std::string_view name;
  bool keyed;
};
constexpr EntryKind kEntryKinds[] = {{"sent", true}, {"done", false}, {"uncertain", true}, {"failed", false}};

constexpr const EntryKind& KindOf(EntryState state) { return kEntryKinds[static_cast<int>(state)]; }

// An entry line's kind: its key and record, and the job key where the kind is keyed.
constexpr LineKind EntryLineKind(EntryState state, LineRule apply) {
  return {KindOf(state).name, 3, KindOf(state).keyed ? std::size_t{4} : std::size_t{3}, true, apply};
}

std::string ApplyEntry(JournalState& state, const std::vector<std::string_view>& fields, EntryState kind) {
  const auto key = EnvelopeKey::Parse(fields[1]);
  if (!key) return "no envelope key: '" + std::string(fields[1]) + "'";
  const auto record = Number(fields[2], 1, kMostRecords);
  if (!record) return "no record number: '" + std::string(fields[2]) + "'";
  JournalEntry entry{kind, *record, {}, state.runs.back().time};
  if (fields.size() > 3) {
    auto jobKey = DecodeField(fields[3]);
    if (!jobKey) return "a job key badly encoded";
    entry.jobKey = std::move(*jobKey);
  }
  state.entries[state.runs.back().printer][*key] = std::move(entry);
  return {};
}

const LineKind kLineKinds[] = {
    {"book", 1, kLongestJournalLine, false,
     [](JournalState& state, const std::vector<std::string_view>& fields) -> std::string {
       state.book.clear();
       for (std::size_t k = 1; k < fields.size(); ++k) {
         auto name = DecodeField(fields[k]);
         if (!name) return "a file name badly encoded";
         state.book.push_back(std::move(*name));
       }
       return {};
     }},
    {"run", 4, 4, false,
     [](JournalState& state, const std::vector<std::string_view>& fields) -> std::string {
       const auto time = Number(fields[1], 0, kLatestTime);
       auto printer = DecodeField(fields[2]);
       const auto selected = Number(fields[3], 0, kMostRecords);
       if (!time || !printer || printer->empty() || !selected) return "not a run";
       state.runs.push_back({static_cast<std::int64_t>(*time), std::move(*printer), *selected, std::nullopt});
       return {};
     }},
    EntryLineKind(EntryState::Sent,
                  [](JournalState& s, const std::vector<std::string_view>& f) { return ApplyEntry(s, f, EntryState::Sent); }),
    EntryLineKind(EntryState::Done,
                  [](JournalState& s, const std::vector<std::string_view>& f) { return ApplyEntry(s, f, EntryState::Done); }),
    EntryLineKind(EntryState::Uncertain,
                  [](JournalState& s, const std::vector<std::string_view>& f) { return ApplyEntry(s, f, EntryState::Uncertain); }),
    EntryLineKind(EntryState::Failed,
                  [](JournalState& s, const std::vector<std::string_view>& f) { return ApplyEntry(s, f, EntryState::Failed); }),
    {"forget", 2, 2, true,
     [](JournalState& state, const std::vector<std::string_view>& fields) -> std::string {
       const auto key = EnvelopeKey::Parse(fields[1]);
       if (!key) return "no envelope key: '" + std::string(fields[1]) + "'";
       state.entries[state.runs.back().printer].erase(*key);
       return {};
     }},
    {"restart", 1, 1, true,
     [](JournalState& state, const std::vector<std::string_view>&) -> std::string {
       state.entries.erase(state.runs.back().printer);
       return {};
     }},
    {"end", 2, 2, true,
     [](JournalState& state, const std::vector<std::string_view>& fields) -> std::string {
       const auto left = Number(fields[1], 0, state.runs.back().selected);
       if (!left) return "not an end of a run";
       state.runs.back().left = *left;
       return {};
     }},
};

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const auto space = line.find(' ');
    fields.push_back(line.substr(0, space));
    if (space == std::string_view::npos) return fields;
    line.remove_prefix(space + 1);
  }
}

std::string ApplyLine(JournalState& state, std::string_view line) {
  if (line.size() > kLongestJournalLine) return "a line longer than " + std::to_string(kLongestJournalLine) + " bytes";
  const auto fields = Fields(line);
  for (const LineKind& kind : kLineKinds) {
    if (fields[0] != kind.name) continue;
    std::string quoted = "'";
    quoted.append(kind.name).append("'");
    if (fields.size() < kind.leastFields || fields.size() > kind.mostFields) return quoted.append(" with the wrong number of fields");
    if (kind.needsRun && state.runs.empty()) return quoted.append(" before any run");
    return kind.apply(state, fields);
  }
  return "not a journal line";
}

}  // namespace

std::string EnvelopeKey::Text() const {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%016llx.%llu", static_cast<unsigned long long>(hash), static_cast<unsigned long long>(occurrence));
  return buffer;
}

std::optional<EnvelopeKey> EnvelopeKey::Parse(std::string_view text) {
  if (text.size() < 18 || text[16] != '.') return std::nullopt;
  std::uint64_t hash = 0;
  for (std::size_t k = 0; k < 16; ++k) {
    const int digit = HexDigit(text[k]);
    if (digit < 0 || (text[k] >= 'A' && text[k] <= 'F')) return std::nullopt;
    hash = hash * 16 + static_cast<std::uint64_t>(digit);
  }
  const auto occurrence = Number(text.substr(17), 1, kMostRecords);
  if (!occurrence) return std::nullopt;
  return EnvelopeKey{hash, *occurrence};
}

const JournalEntry* JournalState::Find(const std::string& printer, const EnvelopeKey& key) const {
  const auto forPrinter = entries.find(printer);
  if (forPrinter == entries.end()) return nullptr;
  const auto entry = forPrinter->second.find(key);
  return entry == forPrinter->second.end() ? nullptr : &entry->second;
}

const JournalRun* JournalState::LastRun(const std::string& printer) const {
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->printer == printer) return &*run;
  }
  return nullptr;
}

JournalReading ReadJournalText(std::string_view text) {
  JournalReading reading;
  JournalState state;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {  // cut short by a run that ended while writing it
      reading.tornLine = number;
      break;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    std::string problem;
    if (number == 1) {
      if (line != kHeading) {
        problem = line.substr(0, kEarlierHeading.size()) == kEarlierHeading ? "written by an earlier envelope-merge"
                                                                            : "not an envelope-merge journal";
      }
    } else {
      problem = ApplyLine(state, line);
    }
    if (!problem.empty()) {
      reading.line = number;
      reading.problem = problem;
      return reading;
    }
  }
  reading.state = std::move(state);
  return reading;
}

std::string EncodeField(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string JournalHeading() { return std::string(kHeading) + "\n"; }

std::string BookLine(const std::vector<std::string>& names) {
  std::string line = "book";
  for (const auto& name : names) {
    const std::string field = EncodeField(name);
    if (line.size() + 1 + field.size() > kLongestJournalLine) break;
    line.append(" ").append(field);
  }
  return line + "\n";
}

std::string RunLine(std::int64_t time, const std::string& printer, std::uint64_t selected) {
  return "run " + std::to_string(time) + " " + EncodeField(printer) + " " + std::to_string(selected) + "\n";
}

std::string EntryLine(EntryState state, const EnvelopeKey& key, std::uint64_t record, const std::string& jobKey) {
  std::string line(KindOf(state).name);
  line.append(" ").append(key.Text()).append(" ").append(std::to_string(record));
  if (KindOf(state).keyed && !jobKey.empty()) line.append(" ").append(EncodeField(jobKey));
  return line + "\n";
}

std::string ForgetLine(const EnvelopeKey& key) { return "forget " + key.Text() + "\n"; }
std::string RestartLine() { return "restart\n"; }
std::string EndLine(std::uint64_t left) { return "end " + std::to_string(left) + "\n"; }

}  // namespace envelope::merge
