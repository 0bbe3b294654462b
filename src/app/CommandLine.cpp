/*
 * Keeps a table of options and checks a list of arguments against it. The methods that add an
 * option store a lambda in options_ that either puts the value into its target or writes the tail
 * of a message. parse finds the entry for an argument, fetches the value if the option takes one,
 * and puts the option's name before that tail. The lambdas hold their targets by reference, so the
 * targets must still exist when parse runs.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace pindora {

namespace {

template <class T>
bool wholeNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // from_chars stops quietly at the first character it cannot use, so the whole text must be used
  // up: "12x" ends at the x and is refused.
  return !text.empty() && ec == std::errc() && p == end;
}

bool decimal(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno but never clears it, so a stale ERANGE would turn away a good number.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // isfinite is needed because strtod reads "inf" and "nan" as numbers.
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}

std::string quoted(const std::string& value) {
  return "'" + value + "'";
}

}  // namespace

CommandLine::CommandLine() {
  flag("--help", help_);
  flag("-h", help_);
  flag("--version", version_);
}

void CommandLine::add(const std::string& name, bool takesValue,
                      std::function<bool(const std::string&, std::string&)> take) {
  options_.push_back({name, takesValue, std::move(take)});
}

void CommandLine::flag(const std::string& name, bool& target, bool value) {
  add(name, false, [&target, value](const std::string&, std::string&) {
    target = value;
    return true;
  });
}

void CommandLine::text(const std::string& name, std::string& target) {
  add(name, true, [&target](const std::string& v, std::string&) {
    target = v;
    return true;
  });
}

void CommandLine::whole(const std::string& name, int& target, int min, int max,
                        const std::string& what) {
  add(name, true, [&target, min, max, what](const std::string& v, std::string& why) {
    int n = 0;
    if (wholeNumber(v, n) && n >= min && n <= max) {
      target = n;
      return true;
    }
    std::ostringstream s;
    s << "needs a whole number of " << what << " from " << min;
    // INT32_MAX as the upper bound means no limit, so the message says "from 1 up" and not a
    // ten-digit number.
    if (max == INT32_MAX) {
      s << " up";
    } else {
      s << " to " << max;
    }
    why = s.str() + ", not " + quoted(v);
    return false;
  });
}

void CommandLine::whole(const std::string& name, std::optional<uint64_t>& target) {
  add(name, true, [&target](const std::string& v, std::string& why) {
    // The target stays empty unless the option is given, which keeps a seed of 0 apart from no
    // seed.
    uint64_t n = 0;
    if (!wholeNumber(v, n)) {
      why = "needs a whole number from 0 up, not " + quoted(v);
      return false;
    }
    target = n;
    return true;
  });
}

void CommandLine::seconds(const std::string& name, float& target, float min, float max) {
  add(name, true, [&target, min, max](const std::string& v, std::string& why) {
    float f = 0;
    if (decimal(v, f) && f >= min && f <= max) {
      target = f;
      return true;
    }
    std::ostringstream s;
    s << "needs seconds from " << min << " to " << max << ", not " << quoted(v);
    why = s.str();
    return false;
  });
}

void CommandLine::shared(SharedOptions& o, const std::string& sizeUnit) {
  text("--scene", o.scene);
  text("--store", o.store);
  whole("--seed", o.seed);
  whole("--width", o.width, 1, 16384, sizeUnit);
  whole("--height", o.height, 1, 16384, sizeUnit);
}

bool CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const Option* option = nullptr;
    for (const Option& o : options_) {
      // The search does not stop at a match, so of two entries with one name the later one counts.
      if (o.name == a) option = &o;
    }
    if (!option) {
      error = "unknown option " + quoted(a) + " (see --help)";
      return false;
    }
    std::string value;
    if (option->takesValue) {
      // An empty value is a slip (an unset shell variable), never a choice.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      value = args[++i];
    }
    std::string why;
    if (!option->take(value, why)) {
      error = a + " " + why;
      return false;
    }
  }
  return true;
}

}  // namespace pindora
