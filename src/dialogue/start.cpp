/*
 * Prepares the console for the anthology's text and opens the dialogue with its preamble. tell()
 * fills in console.text, by which writeText() converts and cuts the text, so it has to run before
 * start(). A text that could not be read and a file that shrank during output both end in
 * failed(), whose reason line complaint() builds around reason().
 */
#include "dialogue/start.h"

#include "text/message.h"

namespace tessivar {
namespace {

constexpr std::string_view kPreambleRule = "================================================\n";

std::string reason(const Failure& failure, const Codepage& codepage) {
  switch (failure.why) {
    case ReadError::kMissing:
      return "没有这个文件";
    case ReadError::kNotRegular:
      return "不是普通文件";
    case ReadError::kUnreadable:
      return "读不了";
    case ReadError::kInvalid:
      // failure.at counts from 0 and the message from 1, so a bad first byte, at 0, is told as
      // byte 1.
      return "第 " + std::to_string(failure.at + 1) + " 字节起不是 " + codepage.name() + " 文字" +
             (failure.looksLike.empty()
                  ? ""
                  : "（看起来是 " + failure.looksLike + " 文件，请加 -e " + failure.option + "）");
    case ReadError::kShrunk:
      return "文件变短了";
    case ReadError::kUnconvertible:  // on Linux only: Windows converts every code page it gives
      return "这个系统不能转换 " + codepage.name() + " 编码（iconv 缺少转换器）";
  }
  return "";
}

}  // namespace

void tell(Console& console, const Codepage& codepage) {
  // Each lambda holds its own copy of the code page, so the console does not depend on the
  // caller's object staying alive.
  console.text.toUtf8 = [codepage](std::string_view text, std::string& out) {
    codepage.toUtf8(text, out);
  };
  console.text.startsCharacter = [codepage](std::string_view text, std::size_t at,
                                            std::size_t& known) {
    return codepage.startsCharacter(text, at, known);
  };
  console.text.mayHoldControls = [codepage](std::string_view text) {
    return codepage.mayHoldControls(text);
  };
  // Compared once, here: console.charset must already be set, and a later change to it would not
  // be noticed.
  console.text.unchanged = codepage.isCharset(console.charset);
}

bool start(const std::string& fn, const Read& read, const Codepage& codepage, Console& console,
           const PoemIndex* poems) {
  if (!read.texts) {
    failed(fn, read.failure, codepage, console);
    return false;
  }
  const Texts& texts = *read.texts;
  // Without `poems`, a text that has no heading is preamble to its end.
  const std::size_t preamble = poems                    ? poems->preambleEnd()
                               : texts.headings.empty() ? texts.all().size()
                                                        : texts.headings.front();
  writeText(console, texts.all().substr(0, preamble));
  write(console, kPreambleRule);
  // A console that has failed shows nothing more, the file error no more than the rest.
  if (!flush(console)) return false;
  // Checked after the flush, so that a file that shrank while the preamble was going out is still
  // caught.
  if (!shrunk(texts.file)) return true;
  failed(fn, Failure{ReadError::kShrunk}, codepage, console);
  return false;
}

void failed(const std::string& fn, const Failure& failure, const Codepage& codepage,
            Console& console) {
  const std::string name = messageText(fn);
  write(console, "文件错误，没有找到");
  write(console, name);
  write(console, ",或者编码/内容有误！\n");
  // Flushed first, so that the buffered message goes out before the reason, which takes another
  // way through console.complain.
  flush(console);
  console.complain(complaint(fn, failure, codepage));
}

std::string tooLargeForPoems(const std::string& fn) {
  return message(messageText(fn) + "：大于 4 GiB，用 -l、-Z、-p、-t 时读不了（不用它们可以查）。");
}

std::string complaint(const std::string& fn, const Failure& failure, const Codepage& codepage) {
  // A code page that the system can't convert is no fault of the file: the line names none.
  const std::string file = failure.why == ReadError::kUnconvertible ? "" : messageText(fn) + "：";
  return message(file + reason(failure, codepage) + "。");
}

}  // namespace tessivar
