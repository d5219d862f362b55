#include "cli/options.h"

#include <CLI/CLI.hpp>

#include "anthology/read.h"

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
    "  -h, --help           显示本说明后退出。\n"
    "  -V, --version        显示版本后退出。\n"
    "\n"
    "退出状态：输入结束时为 0；读不了诗集时也为 0（显示错误信息）；诗集文件在运行中变短为 1；\n"
    "命令行有误为 2。\n";

Parsed failure(const std::string& what) {
  Parsed parsed;
  parsed.error = "tessivar：" + what + "。用 tessivar --help 查看用法。";
  parsed.status = 2;
  return parsed;
}

}  // namespace

std::string unknownEncoding(const std::string& name) {
  return failure("不认识的编码：" + name).error;
}

Parsed parse(const std::vector<std::string>& args) {
  Parsed parsed;
  if (args.empty()) {
    // The common case, without the parser: setting it up cost 0.9 MB of resident memory.
    parsed.options = Options{std::string(TxtName) + ".txt", "", Color::kAuto, false};
    return parsed;
  }
  CLI::App app;
  app.set_help_flag();
  app.allow_extras();
  bool help = false, version = false;
  Options options;
  std::string color = "auto";
  std::vector<std::string> files;
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  app.add_option("-e,--encoding", options.encoding);
  app.add_option("--color", color);
  app.add_flag("-l,--loose", options.loose);
  app.add_option("anthology", files);

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch&) {
    return failure("选项缺少值");
  } catch (const CLI::ParseError& error) {
    return failure(std::string("命令行有误（") + error.what() + "）");
  }
  if (!app.remaining().empty()) return failure("不认识的选项：" + app.remaining().front());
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
  if (color == "auto") {
    options.color = Color::kAuto;
  } else if (color == "always") {
    options.color = Color::kAlways;
  } else if (color == "never") {
    options.color = Color::kNever;
  } else {
    return failure("--color 只能是 auto、always 或 never，不能是 " + color);
  }
  options.fn = files.empty() ? std::string(TxtName) + ".txt" : files.front();
  parsed.options = options;
  return parsed;
}

}  // namespace tessivar
