#include "fixture.h"

#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tessivar::testing {

Console scripted(Script& script) {
  Console console;
  console.put = [&script](std::string_view text) {
    script.shown.append(text);
    return true;
  };
  console.get = [&script](std::string_view prompt, std::string& line, bool) {
    script.shown.append(prompt);
    if (script.next == script.answers.size()) return false;
    line = script.answers[script.next++];
    return true;
  };
  return console;
}

Texts textsOf(std::string_view text) {
  Texts texts;
  texts.text.reset(static_cast<char*>(std::malloc(text.size() + 1)));
  std::memcpy(texts.text.get(), text.data(), text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lf = text.find('\n', at);
    const std::size_t end = lf == text.npos ? text.size() : lf + 1;
    if (isHeading(text.substr(at, end - at)))
      texts.headings.push_back(static_cast<std::uint32_t>(texts.size()));
    texts.starts.push_back(static_cast<std::uint32_t>(end));
    at = end;
  }
  return texts;
}

std::string gbk(std::string_view utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  std::string out(utf8.size() * 2 + 1, '\0');
  char* src = const_cast<char*>(utf8.data());
  std::size_t left = utf8.size();
  char* dst = out.data();
  std::size_t room = out.size();
  const std::size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("not expressible in GBK");
  out.resize(out.size() - room);
  return out;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessivar-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string TempDir::file(const std::string& name, std::string_view bytes) const {
  const std::string where = path + "/" + name;
  std::ofstream(where, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return where;
}

}  // namespace tessivar::testing
