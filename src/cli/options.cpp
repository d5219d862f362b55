#include "cli/options.h"

#include <algorithm>
#include <iterator>

#include "anthology/read.h"
#include "platform/console.h"

#ifndef TESSIVAR_VERSION
#define TESSIVAR_VERSION "0"
#endif

namespace tessivar {
namespace {

constexpr std::string_view kHelp =
    "用法：tessivar [选项] [诗集文件]\n"
    "\n"
    "在诗集里查诗：输入诗名或者诗句中的几个字，显示含有它们的每一行，连同所在的诗和卷名，\n"
    "每次两处。不给诗集文件时，读当前目录下的 Tessivar.txt。\n"
    "\n"
    "选项：\n"
    "  -e, --encoding 编码  诗集文件的编码：gbk（cp936）、gb18030、big5、cp950、utf-8（utf8），\n"
    "                       不分大小写；Windows 上也可写代码页编号。默认：Linux 上为 gbk，\n"
    "                       Windows 上为系统的 ANSI 代码页。\n"
    "  --color 何时         标出找到的文字：auto（默认，只在终端上标出；设了 NO_COLOR 则不标）、\n"
    "                       always（总是）、never（从不）。\n"
    "  -l, --loose          宽松查找：繁体字按简体字查，不管标点和空格，不分全角半角和大小写。\n"
    "                       显示的仍是诗集里原样的诗句。\n"
    "  -Z, --fuzzy[=N]      模糊查找（也是宽松查找）：一行中有一段与输入相差不超过 N 处\n"
    "                       （错字、漏字、多字各算一处）即算找到，相差少的先显示。\n"
    "                       默认每五个字容许一处，至多九处；N 为 0 到 9，但总要有过半的字相同。\n"
    "                       例如 床前明月光疑是地上霜 能找到 床前看月光，疑是地上霜。\n"
    "  -h, --help           显示本说明后退出。\n"
    "  -V, --version        显示版本后退出。\n"
    "  --                   其后的参数都是文件名，即使以 - 开头。\n"
    "\n"
    "退出状态：输入结束时为 0；输出写不出去时为 1；命令行有误、读不了诗集（显示错误信息）、\n"
    "诗集文件在运行中变短或者读取输入出错时为 2。\n";

// The options the program knows, and what value each takes.
enum class Id { kEncoding, kColor, kLoose, kFuzzy, kHelp, kVersion };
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
};
constexpr Known kKnown[] = {
    {Id::kEncoding, 'e', "encoding", Takes::kOne}, {Id::kColor, 0, "color", Takes::kOne},
    {Id::kLoose, 'l', "loose", Takes::kNothing},   {Id::kFuzzy, 'Z', "fuzzy", Takes::kAttached},
    {Id::kHelp, 'h', "help", Takes::kNothing},     {Id::kVersion, 'V', "version", Takes::kNothing},
};

Parsed failure(const std::string& what) {
  Parsed parsed;
  parsed.error = "tessivar：" + what + "。用 tessivar --help 查看用法。";
  parsed.status = 2;
  return parsed;
}

// The option as the reader wrote it, for messages: -e or --encoding.
std::string named(const Known& option, bool brief) {
  return brief ? std::string("-") + option.brief : "--" + std::string(option.name);
}

}  // namespace

std::string unknownEncoding(const std::string& name) {
  return failure("不认识的编码：" + argumentText(name)).error;
}

// A parser of our own rather than CLI11's: CLI11 refused "--", took "--encoding=" as asking for
// the next argument, and told of a repeated option or a flag given a value in English, as a
// missing value; its set-up also cost 0.9 MB of resident memory.
Parsed parse(const std::vector<std::string>& args) {
  Options options;
  options.fn = std::string(TxtName) + ".txt";
  bool help = false, version = false, color = false, encoding = false;
  std::vector<std::string> files;

  // Applies `option`, written as `as`, with `value` if it takes one (`given`: whether one came
  // with an option whose value may be left out); an error message or "".
  const auto apply = [&](const Known& option, const std::string& as, const std::string& value,
                         bool given) -> std::string {
    switch (option.id) {
      case Id::kEncoding:
        if (encoding) return "选项 " + as + " 只能给一次";
        if (value.empty()) return "选项 " + as + " 的编码不能为空";
        encoding = true;
        options.encoding = value;
        return "";
      case Id::kColor:
        if (color) return "选项 " + as + " 只能给一次";
        color = true;
        if (value == "auto") {
          options.color = Color::kAuto;
        } else if (value == "always") {
          options.color = Color::kAlways;
        } else if (value == "never") {
          options.color = Color::kNever;
        } else {
          return "--color 只能是 auto、always 或 never，不能是 " + argumentText(value);
        }
        return "";
      case Id::kLoose:
        options.loose = true;
        return "";
      case Id::kFuzzy:
        options.fuzzy = true;
        if (!given) return "";
        if (options.differences) return "选项 " + as + " 的值只能给一次";
        if (value.empty()) return "选项 " + as + " 的值不能为空";
        if (value.size() != 1 || value[0] < '0' || value[0] > '9')
          return as + " 的值只能是 0 到 9 的一个数字，不能是 " + argumentText(value);
        options.differences = static_cast<unsigned>(value[0] - '0');
        return "";
      case Id::kHelp:
        help = true;
        return "";
      case Id::kVersion:
        version = true;
        return "";
    }
    return "";
  };

  bool optionsEnd = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg[1] == '-') {
      // --name, --name=value, or --name value.
      const std::size_t equals = arg.find('=');
      const std::string_view name = std::string_view(arg).substr(2, equals - 2);
      const auto option = std::find_if(std::begin(kKnown), std::end(kKnown),
                                       [&](const Known& o) { return o.name == name; });
      if (option == std::end(kKnown))
        return failure("不认识的选项：" + argumentText(arg.substr(0, equals)));
      const std::string as = named(*option, false);
      std::string value;
      if (option->value == Takes::kNothing) {
        if (equals != std::string::npos) return failure("选项 " + as + " 不带值");
      } else if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (option->value == Takes::kOne) {
        if (k + 1 == args.size()) return failure("选项 " + as + " 缺少值");
        value = args[++k];
      }
      const bool given = equals != std::string::npos;
      if (const std::string error = apply(*option, as, value, given); !error.empty())
        return failure(error);
      continue;
    }
    // -x, a cluster of flags such as -lV or -lZ, or -e with its value attached or following.
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const auto option = std::find_if(std::begin(kKnown), std::end(kKnown),
                                       [&](const Known& o) { return o.brief == arg[at]; });
      if (option == std::end(kKnown) || option->brief == 0) {
        // A byte of a character in the locale's set is shown with the rest of that argument.
        const bool ascii = static_cast<unsigned char>(arg[at]) < 0x80;
        return failure("不认识的选项：" + argumentText(ascii ? std::string("-") + arg[at] : arg));
      }
      const std::string as = named(*option, true);
      std::string value;
      if (option->value == Takes::kOne) {
        if (at + 1 < arg.size())
          value = arg.substr(at + 1);
        else if (k + 1 < args.size())
          value = args[++k];
        else
          return failure("选项 " + as + " 缺少值");
        at = arg.size();
      }
      if (const std::string error = apply(*option, as, value, false); !error.empty())
        return failure(error);
    }
  }

  Parsed parsed;
  if (help) {
    parsed.out = kHelp;
    return parsed;
  }
  if (version) {
    parsed.out = std::string("tessivar ") + TESSIVAR_VERSION + "\n";
    return parsed;
  }
  if (files.size() > 1)
    return failure("只能给一个诗集文件，却给了 " + std::to_string(files.size()) + " 个");
  if (!files.empty()) options.fn = files.front();
  parsed.options = options;
  return parsed;
}

}  // namespace tessivar
