// The command line: what the program is asked to do.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

enum class Color { kAuto, kAlways, kNever };

// Whether the full-screen reader is asked for, and where.
enum class Browse {
  kNo,
  kAsked,    // on the command line: the reader opens, or the run fails without a terminal
  kDefault,  // in the configuration file only: the reader opens when standard input and output
             // are both terminals and no -q is given, else the dialogue runs as without it
};

struct Options {
  std::string fn;        // the anthology file, as given; Tessivar.txt when none is
  std::string encoding;  // as given; empty for the platform's default
  Color color = Color::kAuto;
  bool loose = false;  // fold traditional to simplified, drop punctuation, ignore width and case
  bool fuzzy = false;  // loosely, within a few differences, best hits first
  std::optional<unsigned> differences;  // fuzzy: how many are allowed, when given (0 to 9)
  bool poems = false;                   // each poem that holds a hit once, whole, and a count
  bool titles = false;                  // a line for each poem that holds a hit: title, heading
  std::vector<std::string> queries;     // one-shot: these entries, as given, instead of a dialogue
  bool count = false;                   // one-shot: only the number of hits (poems) of each
  bool history = false;         // the query prompt's entries are kept between runs (historyPlace())
  bool config = true;           // the configuration file is read (--no-config: not)
  Browse browse = Browse::kNo;  // -b: the full-screen reader
};

// What the command line asks for: the dialogue with `options`, or else `out` on standard output
// (help, version) and exit status 0, or `error` on standard error (one line) and status 2.
struct Parsed {
  std::optional<Options> options;
  std::string warning;  // with `options`: a line for standard error, though they serve
  std::string out;
  std::string error;
  int status = 0;
};

// Reads the arguments, as arguments() gives them, without the program's name, over `defaults`
// (the configuration file's): a value option given here replaces its default, a flag adds to
// them. Options come in the usual forms (-e gbk, -egbk, -lV, --encoding gbk, --encoding=gbk);
// --fuzzy takes its value only as --fuzzy=N, and -Z only as the digits right after it (-Z2,
// -lZ2p); a digit as an argument of its own after either, or -Z=N, is an error that shows how
// to give it (a longer number there is a file). Everything after "--", and every
// argument that does not begin with "-" (or is "-" alone), is a file. A value option given twice,
// a flag given a value, an empty value, a missing value, a number of differences that is not one
// digit, an empty query, --count without --query, or --browse with --query is an error that names
// the option.
Parsed parse(const std::vector<std::string>& args, const Options& defaults = {});

// Reads the reader's defaults from the text of a configuration file, named `name` in messages:
// one option per line (lines end at LF, CR LF or a lone CR), alone or with its value after a
// blank (-e gbk, --color=always); blank lines are skipped, and so is the rest of a line from a
// word that begins with #. A file over 64 KiB or a line over 200 bytes is an error. Only the
// options that choose how to search and show (-e, --color, -l, -Z, -p, -t), and --history, may
// stand there, each value option once, and --browse (Browse::kDefault). Any other line is an error
// that names the file and the line. `fn` is left empty.
Parsed parseConfig(std::string_view text, const std::string& name);

// The reader's defaults: parseConfig() of the file at configPlace() (platform/file.h), or none
// when nothing is there. A file that TESSIVAR_CONFIG names must be a readable regular file of at
// most 64 KiB, else the result is an error that names it. One at the usual place that is not (a
// folder, a FIFO, a device, a link that leads nowhere, a file that can't be read or is too large)
// gives no defaults and a `warning` that names it. A readable file with a wrong line is an error
// wherever it is.
Parsed defaults();

// The error for an encoding that the platform does not read.
std::string unknownEncoding(const std::string& name);

}  // namespace tessivar
