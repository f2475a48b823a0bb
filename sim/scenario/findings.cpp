/*
 * Turns what the lenient readers did with each line into readable findings, without touching the
 * values they read. Both entry points hang a callback on a ReadingTrace, run the plain reader with
 * it and return that reader's result. The callback chooses the checks by the line's role, and
 * FindingList passes each finding to the sink at once instead of storing it. What shows only at
 * the end (a missing line, a short list, unread lines) is worked out after the reader returns,
 * from the roles seen and the counts in the trace. If the reader throws, findings already handed
 * on stay with the sink and the closing ones are not made.
 */
#include "sim/scenario/findings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "sim/number_format.h"
#include "sim/scenario/auv_file.h"
#include "sim/scenario/controller_file.h"
#include "sim/scenario/input_file.h"
#include "sim/scenario/reading_trace.h"
#include "sim/world_lines.h"

namespace norvo {
namespace {

// The longest piece of a line that a finding quotes.
constexpr std::size_t kQuoteLimit = 24;

std::string Real(double value) {
  char text[kMaxNumberChars];
  // What FormatReal returns marks how much of the buffer is used, so no terminating zero is
  // needed.
  return std::string(text, FormatReal(text, value));
}

// One byte as a finding shows it: itself when printable, else an escape.
std::string PrintableByte(char byte) {
  switch (byte) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\0':
      return "\\0";
    default:
      break;
  }
  // isprint is undefined for a negative char, and the shift below needs a value from 0 to 255:
  // byte 0x1b gives the digits 1 and b, shown as \x1b.
  const auto code = static_cast<unsigned char>(byte);
  if (std::isprint(code)) return std::string(1, byte);
  static const char kHex[] = "0123456789abcdef";
  return std::string("\\x") + kHex[code >> 4] + kHex[code & 0xF];
}

// `text` in double quotes, escaped, cut short after kQuoteLimit bytes.
std::string Quoted(const std::string& text) {
  std::string shown = "\"";
  // The limit counts bytes of `text`, not of the result: 24 control bytes shown as \x1b and the
  // like take 96 characters.
  for (std::size_t i = 0; i < text.size() && i < kQuoteLimit; ++i) shown += PrintableByte(text[i]);
  shown += text.size() > kQuoteLimit ? "...\"" : "\"";
  return shown;
}

// The newline kept at the end of a piece counts as blank too, so it is not reported as leftover
// text.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The visible line: what a C-string conversion sees (up to a NUL byte).
std::string Visible(const TracedLine& line) { return std::string(line.text.c_str()); }

// The text from `at` to the end of the visible line, without the blanks
// around it.
std::string RestOfLine(const std::string& visible, std::size_t at) {
  while (at < visible.size() && IsBlank(visible[at])) ++at;
  std::size_t end = visible.size();
  while (end > at && IsBlank(visible[end - 1])) --end;
  // substr throws when `at` lies past the end, so callers must pass an offset no greater than the
  // visible length; a rest of blanks alone gives an empty string.
  return visible.substr(at, end - at);
}

// The word (up to a blank) that starts at `at`.
std::string WordAt(const std::string& visible, std::size_t at) {
  std::size_t end = at;
  while (end < visible.size() && !IsBlank(visible[end])) ++end;
  return visible.substr(at, end - at);
}

// The names of `line`'s fields from field `from` on.
std::vector<std::string> Names(const LineFields& line, int from) {
  std::vector<std::string> names;
  for (int i = from; i < line.count; ++i) names.emplace_back(line.names[static_cast<std::size_t>(i)]);
  return names;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

// The numbers of a command line, after its kind.
constexpr LineFields kConstantInputLine{"command line", 3, {"u1", "u2", "duration"}};
// Every kind other than 'u' is checked against this shape, not only the go-to kinds.
constexpr LineFields kGoToLine{"command line", 3, {"x", "y", "reach"}};

// Hands the findings of one file on as they are found, in file order.
class FindingList {
 public:
  FindingList(std::string file, const FindingSink& sink) : file_(std::move(file)), sink_(sink) {}
  void Add(int line, std::string what) { sink_({file_, line, std::move(what)}); }
  // The line of the last data line that was the first piece of its line.
  int lastWholeStart = 0;

 private:
  std::string file_;
  // Held by reference, so the sink must outlive the list; in the entry points it is the caller's
  // argument and does.
  const FindingSink& sink_;
};

// What the reading of the piece itself did: pieces of long lines, CRs
// alone, NUL bytes.
void CheckPiece(const TracedLine& line, FindingList& findings) {
  const PiecePlace& place = line.place;
  // Skipped comment pieces are not handed to the trace, so this moves only when a line begins with
  // data; a later piece with another line number therefore continues a comment.
  if (place.column == 0) findings.lastWholeStart = place.line;
  if (place.column > 0) {
    // The first piece of this line was a comment when no data line started it.
    if (findings.lastWholeStart != place.line) {
      // Columns count from 0 and characters from 1: the piece at column 255 starts at character
      // 256. Each further data piece of the same comment is reported again.
      findings.Add(place.line, "the rest of a comment line longer than 254 characters, from character " +
                                   std::to_string(place.column + 1) + ", is read as a data line");
    }
  } else if (!place.endsLine) {
    // Reported for the first piece alone; the later pieces of a long data line pass without a
    // finding.
    findings.Add(place.line, "line longer than 254 characters: read in pieces of 255, each taken as a line of its own");
  }
  if (place.loneCr) findings.Add(place.line, "lines end in CR alone: read as one line");
  // `text` keeps its NUL bytes, so a C-string length shorter than its size means that conversions
  // stopped early.
  const std::size_t visible = std::strlen(line.text.c_str());
  if (visible < line.text.size()) {
    findings.Add(place.line, "NUL byte at character " + std::to_string(place.column + visible + 1) +
                                 ": the rest of the line is not read");
  }
}

// The numbers of a line of `shape`; `offset` is where the scanned text
// begins in the line (1 for a command line, after its kind).
void CheckReals(const TracedLine& line, const LineFields& shape, bool firstOfSection, std::size_t offset,
                FindingList& findings) {
  const int wanted = shape.count;
  const auto name = [&shape](int i) { return std::string(shape.names[static_cast<std::size_t>(i)]); };
  const RealsScan& scan = line.reals;
  const std::string visible = Visible(line);
  const int at = line.place.line;
  for (int i = 0; i < scan.converted; ++i) {
    const double value = line.values[static_cast<std::size_t>(i)];
    const TextSpan span = scan.spans[static_cast<std::size_t>(i)];
    // Spans count from the start of the scanned text. In "u 1 2 3" the scan begins after the kind,
    // so the first number has span 1 to 2 there and stands at 2 to 3 in the line.
    const std::size_t end = offset + static_cast<std::size_t>(span.end);
    // What the conversion took may itself end in a part with no digits
    // after it: the exponent of "1e" or "1e+", the prefix of "0x".
    const char lastTaken = span.end > span.begin ? visible[end - 1] : '\0';
    // strchr also finds the terminating zero, so the length test has to come first: it keeps an
    // empty span, whose lastTaken is '\0', from counting as dangling.
    const bool dangling = span.end - span.begin > 1 && std::strchr("eE+-xXpP", lastTaken) != nullptr;
    if ((end < visible.size() && !IsBlank(visible[end])) || dangling) {
      // The conversion stopped inside a word: "0,08" gives 0, "1e" 1, "5m" 5.
      const std::string word = WordAt(visible, offset + static_cast<std::size_t>(span.begin));
      findings.Add(at, name(i) + " is " + Real(value) + ", read from the start of " + Quoted(word));
    }
    if (std::isfinite(value)) continue;
    const std::string token = visible.substr(offset + static_cast<std::size_t>(span.begin),
                                             static_cast<std::size_t>(span.end - span.begin));
    // inf, infinity and nan all hold an n, while no decimal or hexadecimal number does. So
    // "1e999", infinite without an n, is reported as an overflow.
    const bool spelled = std::any_of(token.begin(), token.end(), [](char c) {
      return std::tolower(static_cast<unsigned char>(c)) == 'n';
    });
    if (spelled) {
      findings.Add(at, name(i) + " is " + token + ", not a finite number");
    } else {
      findings.Add(at, token + " overflows a double: " + name(i) + " is " + Real(value));
    }
  }
  if (scan.converted == wanted) {
    // With all numbers converted, `stop` is right behind the last one, so whatever follows it was
    // not used.
    const std::string rest = RestOfLine(visible, offset + static_cast<std::size_t>(scan.stop));
    if (!rest.empty()) {
      findings.Add(at, "text after the " + std::to_string(wanted) + " numbers is ignored: " + Quoted(rest));
    }
    return;
  }

  // The conversion leaves the slots it did not reach as they were. After "g 1 2 3", the line "g 4
  // 5" converts two numbers, and its reach keeps the 3 of the line before; on the first line of a
  // section there is nothing to keep but 0.
  const std::vector<std::string> missing = Names(shape, scan.converted);
  std::string values;
  for (int i = scan.converted; i < wanted; ++i) {
    values += (values.empty() ? "" : ", ") + Real(line.values[static_cast<std::size_t>(i)]);
  }
  const bool one = missing.size() == 1;
  const std::string outcome = firstOfSection
                                  ? JoinNames(missing) + (one ? " is 0" : " are 0")
                                  : JoinNames(missing) + (one ? " keeps " : " keep ") + values + " from the line before";
  const std::size_t stop = offset + static_cast<std::size_t>(scan.stop);
  // A short scan stops past the blanks, so a character here is a word that would not convert;
  // otherwise the line simply ran out. In "g 4 x 6" the x ends the scan, and the 6 is lost with
  // it.
  if (stop < visible.size()) {
    findings.Add(at, std::string(shape.role) + ": " + Quoted(WordAt(visible, stop)) + " where " +
                         name(scan.converted) + " should be ends its numbers; " + outcome);
  } else {
    const std::string some = scan.converted == 0 ? "none" : std::to_string(scan.converted);
    findings.Add(at, std::string(shape.role) + " has " + some + " of its " + std::to_string(wanted) +
                         " numbers: " + outcome);
  }
}

// A count line; `items` names what it counts ("circle", "command").
void CheckCount(const TracedLine& line, const std::string& items, FindingList& findings) {
  const IntegerScan& scan = line.count;
  const std::string visible = Visible(line);
  const int at = line.place.line;
  if (!scan.converted) {
    findings.Add(at, items + " count line holds no number: the count is 0");
    return;
  }
  std::size_t begin = 0;
  while (begin < visible.size() && IsBlank(visible[begin])) ++begin;
  // Taken from the line because a clamped value no longer shows what was written.
  const std::string number = visible.substr(begin, static_cast<std::size_t>(scan.stop) - begin);
  const std::size_t stop = static_cast<std::size_t>(scan.stop);
  if (scan.clamped) {
    findings.Add(at, "count " + number + " is beyond the 32-bit range: read as " + std::to_string(line.countValue));
  }
  if (line.countValue < 0) findings.Add(at, "count " + std::to_string(line.countValue) + " is negative: no " +
                                                items + " is read");
  const char next = stop < visible.size() ? visible[stop] : '\0';
  // The integer conversion stops at the point or exponent: "3.7" is read as 3 and "1e3" as 1. An e
  // without a digit or sign after it, as in "3em", is ordinary trailing text.
  const bool fraction = next == '.' || ((next == 'e' || next == 'E') && stop + 1 < visible.size() &&
                                        (std::isdigit(static_cast<unsigned char>(visible[stop + 1])) ||
                                         visible[stop + 1] == '+' || visible[stop + 1] == '-'));
  if (fraction) {
    findings.Add(at, "count " + WordAt(visible, begin) + " is not a whole number: read as " +
                         std::to_string(line.countValue));
    // The unread part is already in the quoted word, so it is not reported a second time as
    // ignored text.
    return;
  }
  const std::string rest = RestOfLine(visible, stop);
  if (!rest.empty()) findings.Add(at, "text after the count is ignored: " + Quoted(rest));
}

// Ends a run cannot reach by itself.
const char kNeverEnds[] = ": the run does not end by itself; --max-steps or a stop ends it";

void CheckCommand(const TracedLine& line, FindingList& findings) {
  const bool constantInputs = line.kind == 'u';
  // The offset skips the kind character, if the line had one to convert.
  CheckReals(line, constantInputs ? kConstantInputLine : kGoToLine, line.item == 0, line.kindConverted ? 1 : 0,
             findings);
  const int at = line.place.line;
  if (line.kind != 'u' && !IsGoTo(line.kind)) {
    findings.Add(at, "kind '" + PrintableByte(line.kind) + "' is not u or g: taken as a go-to and not drawn");
  }
  // This is the value the command ends up with, so one kept from the line before is checked like
  // one written here.
  const double p3 = line.values[2];
  if (constantInputs) {
    // Negative infinity is left to the next branch, as it is not positive and runs out at once.
    if (std::isnan(p3) || p3 == INFINITY) {
      findings.Add(at, "duration " + Real(p3) + " never runs out" + kNeverEnds);
    } else if (p3 <= 0.0) {
      findings.Add(at, "duration " + Real(p3) + " is not positive: the command lasts one step");
    }
  } else if (!(p3 * p3 > 0.001)) {
    findings.Add(at, "reach " + Real(p3) + " can never be met (its square does not exceed 0.001)" + kNeverEnds);
  }
}

// An empty file has a line count of 0, but findings number lines from 1.
int LastLine(const ReadingTrace& trace) { return std::max(trace.lineCount, 1); }

// Which roles the lines of a file took.
struct RolesSeen {
  // One bit per role, so repeated lines of the same role change nothing.
  bool Has(LineRole role) const { return (mask & (1u << static_cast<unsigned>(role))) != 0; }
  void Add(LineRole role) { mask |= 1u << static_cast<unsigned>(role); }
  unsigned mask = 0;
};

}  // namespace

std::string FindingText(const Finding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ": " + finding.what;
}

auv ReadAuvFileWithFindings(const std::filesystem::path& file, const FindingSink& sink) {
  FindingList findings(file.filename().string(), sink);
  RolesSeen seen;
  ReadingTrace trace;
  // The callback captures locals by reference, which holds because the trace is used only within
  // this call.
  trace.onLine = [&](const TracedLine& line) {
    seen.Add(line.role);
    CheckPiece(line, findings);
    const int at = line.place.line;
    switch (line.role) {
      case LineRole::kState:
        CheckReals(line, kStateLine, true, 0, findings);
        break;
      case LineRole::kCircleCount:
        CheckCount(line, "circle", findings);
        break;
      case LineRole::kCircle:
        CheckReals(line, kCircleLine, line.item == 0, 0, findings);
        // The negated test also catches a NaN radius.
        if (!(line.values[2] > 0.0)) findings.Add(at, "radius " + Real(line.values[2]) + " is not positive");
        break;
      case LineRole::kWall:
        CheckReals(line, kWallLine, line.item == 0, 0, findings);
        // An exact comparison of the two ends; a NaN coordinate equals nothing and so is not
        // reported here.
        if (line.values[0] == line.values[2] && line.values[1] == line.values[3]) {
          findings.Add(at, "wall ends coincide at (" + Real(line.values[0]) + ", " + Real(line.values[1]) +
                               "): it is never drawn");
        }
        break;
      default:
        break;
    }
  };
  // The callback runs during this call; the counts in the trace are used only once it has
  // returned.
  auv world = ReadAuvFile(file, &trace);
  const int last = LastLine(trace);
  // Only the earliest gap is reported, since a file without a state line lacks what follows as
  // well. A negative announced count is never above itemsRead, so it gives no finding here;
  // CheckCount has reported it.
  if (!seen.Has(LineRole::kState)) {
    findings.Add(last, "file ends before the state line: " + JoinNames(Names(kStateLine, 0)) + " are 0");
  } else if (!seen.Has(LineRole::kCircleCount)) {
    findings.Add(last, "file ends before the circle count line: no circle is read");
  } else if (trace.itemsRead < trace.announced) {
    findings.Add(last, "file ends after " + std::to_string(trace.itemsRead) + " of the " +
                           std::to_string(trace.announced) + " circles announced");
  }
  if (!seen.Has(LineRole::kCircle) && !seen.Has(LineRole::kWall)) {
    findings.Add(last, "no circle and no wall: the range is infinite");
  }
  return world;
}

controller ReadControllerFileWithFindings(const std::filesystem::path& file, const FindingSink& sink) {
  FindingList findings(file.filename().string(), sink);
  RolesSeen seen;
  int unread = 0;
  int firstUnread = 0;
  ReadingTrace trace;
  trace.onLine = [&](const TracedLine& line) {
    seen.Add(line.role);
    switch (line.role) {
      case LineRole::kCommandCount:
        CheckPiece(line, findings);
        CheckCount(line, "command", findings);
        break;
      case LineRole::kCommand:
        CheckPiece(line, findings);
        CheckCommand(line, findings);
        break;
      case LineRole::kNotRead:
        // Unread lines are only counted, and their pieces are not checked: however many there are,
        // they give one finding, placed at the first of them.
        if (unread++ == 0) firstUnread = line.place.line;
        break;
      default:
        break;
    }
  };
  controller commands = ReadControllerFile(file, &trace);
  // Waits for the reader to return because the total is not known before; it comes ahead of the
  // end-of-file findings to keep file order.
  if (unread > 0) {
    findings.Add(firstUnread, std::to_string(unread) + (unread == 1 ? " data line" : " data lines") +
                                  " after the command list " + (unread == 1 ? "is" : "are") + " never read");
  }
  const int last = LastLine(trace);
  if (!seen.Has(LineRole::kCommandCount)) {
    findings.Add(last, "file ends before the command count line: no command is read");
  } else if (trace.itemsRead < trace.announced) {
    findings.Add(last, "file ends after " + std::to_string(trace.itemsRead) + " of the " +
                           std::to_string(trace.announced) + " commands announced");
  }
  return commands;
}

}  // namespace norvo
