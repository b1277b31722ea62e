// The long options of a program's command line, read the one way every program reads them:
// "--name value" and "--name=value"; an option without a value refuses "=value"; "--" ends the
// options; "-" and every word not beginning with '-' is an operand; --help (or -h) and
// --version end the reading at once. Each option is a row of its program's table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace envelope {

template <typename Options>
struct LongOption {
  const char* name;  // "--line"
  bool takesValue;
  std::string (*apply)(Options& options, const std::string& value);  // the error, or ""
};

// A program's options read from its command line, or why there are none.
template <typename Options>
struct ParsedCommandLine {
  std::optional<Options> options;
  std::string error;  // why there are none
};

struct CommandLineRead {
  bool help = false;
  bool version = false;
  std::vector<std::string> operands;
  std::string error;  // why the command line is refused; empty when it is not
};

// Reads `args` (without the program's name) into `options` by `table`. `unknown` words the
// error for an argument that names no option (the whole argument, and its name before '=').
template <typename Options, std::size_t N>
CommandLineRead ReadLongOptions(const std::vector<std::string>& args, const LongOption<Options> (&table)[N],
                                Options& options,
                                std::string (*unknown)(const std::string& argument, const std::string& name)) {
  CommandLineRead read;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      read.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      read.help = true;
      return read;
    }
    if (arg == "--version") {
      read.version = true;
      return read;
    }
    const auto equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const LongOption<Options>* option = nullptr;
    for (const LongOption<Options>& row : table) {
      if (name == row.name) option = &row;
    }
    if (option == nullptr) {
      read.error = unknown(arg, name);
      return read;
    }
    std::string value;
    if (equals != std::string::npos) {
      if (!option->takesValue) {
        read.error = name + " takes no value";
        return read;
      }
      value = arg.substr(equals + 1);
    } else if (option->takesValue) {
      if (i + 1 == args.size()) {
        read.error = name + " needs a value";
        return read;
      }
      value = args[++i];
    }
    read.error = option->apply(options, value);
    if (!read.error.empty()) return read;
  }
  return read;
}

}  // namespace envelope
