// The command line: what the program is asked to do.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessivar {

enum class Color { kAuto, kAlways, kNever };

struct Options {
  std::string fn;        // the anthology file, as given; Tessivar.txt when none is
  std::string encoding;  // as given; empty for the platform's default
  Color color = Color::kAuto;
  bool loose = false;  // fold traditional to simplified, drop punctuation, ignore width and case
  bool fuzzy = false;  // loosely, within a few differences, best hits first
  std::optional<unsigned> differences;  // fuzzy: how many are allowed, when given (0 to 9)
};

// What the command line asks for: the dialogue with `options`, or else `out` on standard output
// (help, version) and exit status 0, or `error` on standard error (one line) and status 2.
struct Parsed {
  std::optional<Options> options;
  std::string out;
  std::string error;
  int status = 0;
};

// Reads the arguments, as arguments() gives them, without the program's name. Options come in
// the usual forms (-e gbk, -egbk, -lV, --encoding gbk, --encoding=gbk); --fuzzy takes its value
// only as --fuzzy=N, and -Z none; everything after "--",
// and every argument that does not begin with "-" (or is "-" alone), is a file. A value option
// given twice, a flag given a value, an empty encoding, a missing value or a number of differences
// that is not one digit is an error that names the option.
Parsed parse(const std::vector<std::string>& args);

// The error for an encoding that the platform does not read.
std::string unknownEncoding(const std::string& name);

}  // namespace tessivar
