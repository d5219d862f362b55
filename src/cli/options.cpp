#include "cli/options.h"

#include <algorithm>
#include <iterator>

#include "anthology/name.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/file.h"
#include "text/message.h"

#ifndef TESSIVAR_VERSION
#define TESSIVAR_VERSION "0"
#endif

namespace tessivar {
namespace {

constexpr std::string_view kHelp =
    "用法：tessivar [选项] [诗集文件]\n"
    "      tessivar -q 查询 [-q 查询]... [-c] [选项] [诗集文件]\n"
    "\n"
    "在诗集里查诗：输入诗名或者诗句中的几个字，显示含有它们的每一行，\n"
    "连同所在的诗和卷名，每次两处。不给诗集文件时，读当前目录下的\n"
    "Tessivar.txt。\n"
    "\n"
    "选项：\n"
    "  -e, --encoding 编码  诗集文件的编码：gbk（cp936）、gb18030、big5、\n"
    "                       cp950、utf-8（utf8）、utf-16（utf16，旧版记事本\n"
    "                       存的“Unicode”，没有 BOM 时按小端），不分大小写；\n"
    "                       Windows 上也可写代码页编号。默认：Linux 上为\n"
    "                       gbk，Windows 上为系统的 ANSI 代码页。\n"
    "  --color 何时         标出找到的文字：auto（默认，只在终端上标出；\n"
    "                       NO_COLOR 设了且不为空时不标）、always（总是）、\n"
    "                       never（从不）。\n"
    "  -l, --loose          宽松查找：繁体字按简体字查，不管标点、空格和看不见\n"
    "                       的字符（如零宽空格），不分全角半角和大小写。显示的\n"
    "                       仍是诗集里原样的诗句。\n"
    "                       也可输入拼音：jingyesi、jing ye si 或 jing4 ye4 si1\n"
    "                       都能找到 静夜思，声母 jys 也能。\n"
    "  -Z[N], --fuzzy[=N]   模糊查找（也是宽松查找）：一行中有一段与输入相差\n"
    "                       不超过 N 处（错字、漏字、多字各算一处，同音字、\n"
    "                       近音字算半处）即算找到，相差少的先显示。默认二到\n"
    "                       四个字容许一个同音字，五个字起每五个字容许一处，\n"
    "                       至多九处；N 为 0 到 9（0 时同音字也不容许），错、\n"
    "                       漏、多的字总要少于一半，同音字不受此限。例如\n"
    "                       床前明月光疑是地上霜 能找到 床前看月光，疑是地上霜。\n"
    "  -p, --poems          整首显示：含有所查文字的诗每首只显示一次，从诗名\n"
    "                       到诗末（不论多长），找到的文字都标出；最后一行说\n"
    "                       共找到几处、在几首诗中，找不到时也说一声。例如\n"
    "                       查 同是天涯沦落人 显示整首【琵琶引】；查 明月 时\n"
    "                       一首诗里有几处也只显示一次。\n"
    "  -t, --titles         列出标题：含有所查文字的诗每首一行，写出标题行（其中\n"
    "                       的制表符写成空格）、一个制表符和卷名（没有卷名时\n"
    "                       不写），按找到的次序，找到的文字标出；对话中每次\n"
    "                       二十行。不带 -l、-Z 时照原样查找。\n"
    "  -q, --query 查询     不进入对话，依次查给出的每项查询（可给多次），把\n"
    "                       找到的全部写出后退出：tessivar -q 明月 -p\n"
    "  -c, --count          与 -q 同用：每项查询只写一个数，是找到的行数（与\n"
    "                       -p、-t 同用，或查询有几个词、-词、作者:、题: 时\n"
    "                       为诗的首数）：tessivar -q 明月 -c；查询不止一项时\n"
    "                       每行写成 查询：数。\n"
    "  -b, --browse         全屏阅读：边输入边查，列出找到的诗（标题行、卷名、\n"
    "                       处数），选中的一首整首显示在旁边，找到的文字标出。\n"
    "                       ↑↓ 选诗，PgUp/PgDn 翻页，Tab 在列表和诗之间切换，\n"
    "                       Ctrl-T 换查找方式（精确、宽松、模糊），Enter 把选中\n"
    "                       的诗整首写到标准输出后退出，Esc 不写就退出。画在\n"
    "                       终端上，所以标准输出可以改向：tessivar -b > 诗.txt\n"
    "  --no-config          不读配置文件（脚本里用 -q 时宜加上）。\n"
    "  --history            在终端上把输入的查询记下，下次运行时也能用上箭头\n"
    "                       键调出，最多记 1000 条，存在\n"
    "                       $XDG_STATE_HOME/tessivar/history（默认\n"
    "                       ~/.local/state/tessivar/history）。宜写在配置文件\n"
    "                       里。Windows 上不记：控制台只记得本次输入的。\n"
    "  -h, --help           显示本说明后退出。\n"
    "  -V, --version        显示版本后退出。\n"
    "  --                   其后的参数都是文件名，即使以 - 开头。\n"
    "\n"
    "用 -l、-Z、-p、-t 时，把诗集当作一首首的诗来读：\n"
    "  卷名是以“第”、数字（〇零一二三四五六七八九十百千两或 0-9）和“卷部册集\n"
    "  编辑章回”之一开头，又不含“，。？！；”的行；序言到第一个卷名为止。\n"
    "  输入里用空格分开的几个词要在同一首诗里，整首显示，最后说共找到几处；\n"
    "  -词 或 －词 要诗里没有这个词，只有这种词时什么也不找；作者:词 只查\n"
    "  作者，题:词 只查诗题；连着的几个拼音算一个词（jing ye si）。引号里的\n"
    "  算一个词，空格也算：-\"du fu\" li bai、作者:\"li bai\"、\"明月 光\"。\n"
    "  -l、-Z 的输入可以跨行，在一首诗的正文里；只有一个词时，单看诗题\n"
    "  （【】之间）也找得到的先显示。\n"
    "  诗集文件大于 4 GiB 时不能用这些选项。\n"
    "\n"
    "配置文件：每行写一个选项，可带值，例如 -l、-e big5 或 --color=always；\n"
    "只能写 -e、--color、-l、-Z、-p、-t、-b 和 --history，命令行上的选项优先；\n"
    "# 之后是注释。写在这里的 -b 只在标准输入和输出都是终端、又没有 -q 时\n"
    "起作用，终端不能全屏显示（TERM=dumb）时照常对话。\n"
    "读的是 TESSIVAR_CONFIG 所指的文件，没有设时读\n"
    "$XDG_CONFIG_HOME/tessivar/config（默认 ~/.config/tessivar/config），\n"
    "Windows 上读 %APPDATA%\\tessivar\\config。\n"
    "\n"
    "退出状态：对话中，输入结束时为 0，输出写不出去时（管道关了也算）为 1；\n"
    "用 -q 时，找到了为 0，什么也没找到为 1，输出写不出去时为 2。命令行或配置\n"
    "文件有误、读不了诗集（显示错误信息）、诗集文件在运行中变短、读取输入出错\n"
    "或者内存不够时为 2。\n"
    "全屏阅读时，Enter 为 0，Esc 为 1，Ctrl-C 为 130，SIGTERM 为 143，没有终端\n"
    "或终端不能全屏显示（TERM 为 dumb、空或没有设）时为 2。\n";

// The options the program knows, and what value each takes.
enum class Id {
  kEncoding,
  kColor,
  kLoose,
  kFuzzy,
  kPoems,
  kTitles,
  kQuery,
  kCount,
  kNoConfig,
  kHistory,
  kBrowse,
  kHelp,
  kVersion
};
enum class Takes {
  kNothing,   // a flag
  kOne,       // exactly one: attached, after =, or the next argument
  kAttached,  // none, or one after = in the long form (--fuzzy=2); the brief form takes none
};
struct Known {
  Id id;
  char brief;  // the one-letter form, or 0
  std::string_view name;
  Takes value;
  bool inConfig;  // may stand in the configuration file: a default of the reader's own
};
constexpr Known kKnown[] = {
    {Id::kEncoding, 'e', "encoding", Takes::kOne, true},
    {Id::kColor, 0, "color", Takes::kOne, true},
    {Id::kLoose, 'l', "loose", Takes::kNothing, true},
    {Id::kFuzzy, 'Z', "fuzzy", Takes::kAttached, true},
    {Id::kPoems, 'p', "poems", Takes::kNothing, true},
    {Id::kTitles, 't', "titles", Takes::kNothing, true},
    {Id::kQuery, 'q', "query", Takes::kOne, false},
    {Id::kCount, 'c', "count", Takes::kNothing, false},
    {Id::kNoConfig, 0, "no-config", Takes::kNothing, false},
    {Id::kHistory, 0, "history", Takes::kNothing, true},
    {Id::kBrowse, 'b', "browse", Takes::kNothing, true},
    {Id::kHelp, 'h', "help", Takes::kNothing, false},
    {Id::kVersion, 'V', "version", Takes::kNothing, false},
};

constexpr std::string_view kUsage = "。用 tessivar --help 查看用法。";

// Bounds on a configuration file, whose every line is a short option.
constexpr std::size_t kLargestConfig = 64 * 1024;
constexpr std::size_t kLongestLine = 200;
constexpr std::string_view kTooLarge = "太大了，不像配置文件";

Parsed failure(const std::string& what) {
  Parsed parsed;
  parsed.error = message(what + std::string(kUsage));
  parsed.status = 2;
  return parsed;
}

// The option as the reader wrote it, for messages: -e or --encoding.
std::string named(const Known& option, bool brief) {
  return brief ? std::string("-") + option.brief : "--" + std::string(option.name);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `arg` is one digit: a number of differences, given apart from -Z or --fuzzy (which take
// theirs only attached) by mistake. A longer number after either stays a file's name.
bool isDigit(std::string_view arg) { return arg.size() == 1 && isDigit(arg[0]); }

// Where the arguments come from.
enum class From { kCommandLine, kConfig };

// Reads `args` into `options`, which holds the defaults (the configuration file's, or none);
// each value option may be given once here, and replaces the default. Returns an error message,
// without the usage hint, or "".
class Reader {
 public:
  Reader(Options& options, From from) : options_(options), from_(from) {}

  bool help = false;
  bool version = false;
  std::string countAs;    // how --count was written, if it was
  std::string browseAs;   // how --browse was written on the command line, if it was
  std::size_t taken = 0;  // values taken from the argument after their option
  std::vector<std::string> files;

  std::string read(const std::vector<std::string>& args) {
    for (std::size_t k = 0; k < args.size(); ++k) {
      const std::string& arg = args[k];
      if (optionsEnd_ || arg.size() < 2 || arg[0] != '-') {
        if (from_ == From::kConfig) return "这里只能写选项，不能是 " + messageText(arg);
        files.push_back(arg);
        continue;
      }
      if (arg == "--") {
        if (from_ == From::kConfig) return "这里只能写选项，不能是 --";
        optionsEnd_ = true;
        continue;
      }
      const std::string error = arg[1] == '-' ? readLong(args, k) : readBrief(args, k);
      if (!error.empty()) return error;
    }
    return "";
  }

 private:
  // --name, --name=value, or --name value.
  std::string readLong(const std::vector<std::string>& args, std::size_t& k) {
    const std::string& arg = args[k];
    const std::size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(2, equals - 2);
    const auto option = std::find_if(std::begin(kKnown), std::end(kKnown),
                                     [&](const Known& o) { return o.name == name; });
    if (option == std::end(kKnown)) return "不认识的选项：" + messageText(arg.substr(0, equals));
    const std::string as = named(*option, false);
    std::string value;
    if (option->value == Takes::kNothing) {
      if (equals != std::string::npos) return "选项 " + as + " 不带值";
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (option->value == Takes::kOne) {
      if (k + 1 == args.size()) return "选项 " + as + " 缺少值";
      value = args[++k];
      ++taken;
    } else if (k + 1 < args.size() && isDigit(args[k + 1])) {
      // Else the number would be taken for the anthology's file.
      return "选项 " + as + " 的值要用等号连上：" + as + "=" + messageText(args[k + 1]);
    }
    return apply(*option, as, value, equals != std::string::npos);
  }

  // -x, a cluster of flags such as -lV or -lZ, or -e with its value attached or following.
  std::string readBrief(const std::vector<std::string>& args, std::size_t& k) {
    const std::string& arg = args[k];
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const auto option = std::find_if(std::begin(kKnown), std::end(kKnown),
                                       [&](const Known& o) { return o.brief == arg[at]; });
      if (option == std::end(kKnown) || option->brief == 0) {
        // A byte of a character in the locale's set is shown with the rest of that argument.
        // So is a "-", which alone would show as "--", the end of the options.
        const bool alone = static_cast<unsigned char>(arg[at]) < 0x80 && arg[at] != '-';
        return "不认识的选项：" + messageText(alone ? std::string("-") + arg[at] : arg);
      }
      const std::string as = named(*option, true);
      std::string value;
      if (option->value == Takes::kAttached) {
        // The brief form takes its value as the digits right after it (-Z2, -lZ2p), never after
        // "=" or as the next argument, which the message points to.
        std::size_t end = at + 1;
        while (end < arg.size() && isDigit(arg[end])) ++end;
        const bool spaced =
            end == arg.size() && end == at + 1 && k + 1 < args.size() && isDigit(args[k + 1]);
        const bool equals = end == at + 1 && end < arg.size() && arg[end] == '=';
        if (spaced || equals) {
          const std::string number = spaced ? args[k + 1] : arg.substr(end + 1);
          // Only a value that could stand is shown written as it should be; any other is wrong.
          if (!isDigit(number)) return apply(*option, as, number, true);
          return "选项 " + as + " 的值要紧跟在后面：" + as + number + "，或者写成 " +
                 named(*option, false) + "=" + number;
        }
        if (end > at + 1) {
          if (std::string error = apply(*option, as, arg.substr(at + 1, end - at - 1), true);
              !error.empty())
            return error;
          at = end - 1;
          continue;
        }
      }
      if (option->value == Takes::kOne) {
        if (at + 1 < arg.size()) {
          value = arg.substr(at + 1);
        } else if (k + 1 < args.size()) {
          value = args[++k];
          ++taken;
        } else {
          return "选项 " + as + " 缺少值";
        }
        at = arg.size();
      }
      if (std::string error = apply(*option, as, value, false); !error.empty()) return error;
    }
    return "";
  }

  // Applies `option`, written as `as`, with `value` if it takes one (`given`: whether one came
  // with an option whose value may be left out).
  std::string apply(const Known& option, const std::string& as, const std::string& value,
                    bool given) {
    if (from_ == From::kConfig && !option.inConfig) return "选项 " + as + " 不能写在配置文件里";
    const auto once = [&](Id id) {
      if (std::find(given_.begin(), given_.end(), id) != given_.end()) return false;
      given_.push_back(id);
      return true;
    };
    switch (option.id) {
      case Id::kEncoding:
        if (!once(option.id)) return "选项 " + as + " 只能给一次";
        if (value.empty()) return "选项 " + as + " 的编码不能为空";
        // The command line's is checked once the options are read, as an unknown encoding; the
        // file's, here, so that the message names its line.
        if (from_ == From::kConfig && !codepageNamed(value))
          return "不认识的编码：" + messageText(value);
        options_.encoding = value;
        return "";
      case Id::kColor:
        if (!once(option.id)) return "选项 " + as + " 只能给一次";
        if (value.empty()) return "选项 " + as + " 的值不能为空";
        if (value == "auto") {
          options_.color = Color::kAuto;
        } else if (value == "always") {
          options_.color = Color::kAlways;
        } else if (value == "never") {
          options_.color = Color::kNever;
        } else {
          return "--color 只能是 auto、always 或 never，不能是 " + messageText(value);
        }
        return "";
      case Id::kLoose:
        options_.loose = true;
        return "";
      case Id::kFuzzy:
        options_.fuzzy = true;
        if (!given) return "";
        if (!once(option.id)) return "选项 " + as + " 的值只能给一次";
        if (value.empty()) return "选项 " + as + " 的值不能为空";
        if (value.size() != 1 || value[0] < '0' || value[0] > '9')
          return as + " 的值只能是 0 到 9 的一个数字，不能是 " + messageText(value);
        options_.differences = static_cast<unsigned>(value[0] - '0');
        return "";
      case Id::kPoems:
        options_.poems = true;
        return "";
      case Id::kTitles:
        options_.titles = true;
        return "";
      case Id::kQuery:
        if (value.empty()) return "选项 " + as + " 的查询不能为空";
        // No line holds a line break: such an entry could find nothing.
        if (value.find_first_of("\r\n") != std::string::npos)
          return "选项 " + as + " 的查询不能含换行";
        options_.queries.push_back(value);
        return "";
      case Id::kCount:
        options_.count = true;
        countAs = as;
        return "";
      case Id::kNoConfig:
        options_.config = false;
        return "";
      case Id::kHistory:
        options_.history = true;
        return "";
      case Id::kBrowse:
        // The file's asks only for a terminal's runs; the command line's, always.
        if (from_ == From::kCommandLine) {
          options_.browse = Browse::kAsked;
          browseAs = as;
        } else if (options_.browse == Browse::kNo) {
          options_.browse = Browse::kDefault;
        }
        return "";
      case Id::kHelp:
        help = true;
        return "";
      case Id::kVersion:
        version = true;
        return "";
    }
    return "";
  }

  Options& options_;
  From from_;
  std::vector<Id> given_;  // the value options given so far
  bool optionsEnd_ = false;
};

// The words of a line of the configuration file, split at runs of blanks, up to a word that
// begins with # (a comment, on a line of its own or after an option).
std::vector<std::string> words(std::string_view line) {
  constexpr std::string_view kBlanks = " \t";
  std::vector<std::string> found;
  for (std::size_t at = line.find_first_not_of(kBlanks); at != line.npos;) {
    const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
    if (line[at] == '#') break;
    found.emplace_back(line.substr(at, end - at));
    at = line.find_first_not_of(kBlanks, end);
  }
  return found;
}

}  // namespace

std::string unknownEncoding(const std::string& name) {
  return failure("不认识的编码：" + messageText(name)).error;
}

// A parser of our own rather than CLI11's: CLI11 refused "--", took "--encoding=" as asking for
// the next argument, and told of a repeated option or a flag given a value in English, as a
// missing value; its set-up also cost 0.9 MB of resident memory.
Parsed parse(const std::vector<std::string>& args, const Options& defaults) {
  Options options = defaults;
  Reader reader(options, From::kCommandLine);
  if (const std::string error = reader.read(args); !error.empty()) return failure(error);

  Parsed parsed;
  if (reader.help) {
    parsed.out = kHelp;
    return parsed;
  }
  if (reader.version) {
    parsed.out = std::string("tessivar ") + TESSIVAR_VERSION + "\n";
    return parsed;
  }
  if (reader.files.size() > 1)
    return failure("只能给一个诗集文件，却给了 " + std::to_string(reader.files.size()) + " 个");
  if (options.count && options.queries.empty())
    return failure("选项 " + reader.countAs + " 只能与 -q 一起用");
  if (options.browse == Browse::kAsked && !options.queries.empty())
    return failure("选项 " + reader.browseAs + " 不能与 -q 一起用");
  options.fn = reader.files.empty() ? std::string(TxtName) + ".txt" : reader.files.front();
  parsed.options = options;
  return parsed;
}

Parsed parseConfig(std::string_view text, const std::string& name) {
  if (text.size() > kLargestConfig)
    return failure("配置文件 " + name + "：" + std::string(kTooLarge));
  // A byte-order mark, as Windows' Notepad may write, is no part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Options options;
  Reader reader(options, From::kConfig);
  std::size_t number = 0;
  // Lines end at LF, CR LF or a lone CR, as the anthology's do.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    const std::string_view stored = text.substr(at, end - at);
    at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    ++number;
    const auto error = [&](const std::string& what) {
      return failure("配置文件 " + name + " 第 " + std::to_string(number) + " 行：" + what);
    };
    // Nothing of the kind is so long; the message would echo a file that is not one.
    if (stored.size() > kLongestLine) return error("这一行太长");
    const std::vector<std::string> line = words(stored);
    if (line.empty()) continue;
    const std::size_t taken = reader.taken;
    if (line.size() > 2) return error("一行只能写一个选项");
    if (const std::string wrong = reader.read(line); !wrong.empty()) return error(wrong);
    // Two words are an option and its value, never two options.
    if (line.size() == 2 && reader.taken == taken) return error("一行只能写一个选项");
  }
  Parsed parsed;
  parsed.options = options;
  return parsed;
}

Parsed defaults() {
  Parsed none;
  none.options = Options{};
  const std::optional<ConfigPlace> place = configPlace();
  if (!place) return none;
  const Loaded loaded = load(place->path);
  const std::string name = messageText(place->path);
  // A file named outright must serve. One at the usual place that can't (another's, under sudo;
  // a folder made by mistake) is passed over, so that it never keeps the program from running.
  const auto unusable = [&](const std::string& what) {
    if (place->named) return failure("配置文件 " + name + "：" + what);
    none.warning = message("配置文件 " + name + "：" + what + "，没有用它。");
    return none;
  };
  if (loaded.file) {
    if (loaded.file->size > kLargestConfig) return unusable(std::string(kTooLarge));
    return parseConfig(loaded.file->bytes(), name);
  }
  switch (loaded.error) {
    case LoadError::kMissing:
      // Having no defaults of one's own is the usual case; a file named outright must be there.
      if (place->named) return failure("配置文件 " + name + "：没有这个文件");
      return present(place->path) ? unusable("是个断了的链接") : none;
    case LoadError::kNotRegular:
      return unusable("不是普通文件");
    case LoadError::kUnreadable:
      break;
  }
  return unusable("读不了");
}

}  // namespace tessivar
