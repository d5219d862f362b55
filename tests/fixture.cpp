/*
 * Builds what the tests run on: consoles that answer from a script, anthologies held in memory,
 * code pages, temporary files and lattices listed path by path. Text is given as UTF-8 and goes
 * through gbk() to be indexed by textsOf(), and nth() and numberOf() then walk its lines.
 * fromCharset() decides which bytes cp1252() counts as characters, and pathsOf() does the walking
 * for pinyinWays(). Setup that fails mostly throws, so that a test does not go on with half of it.
 */
#include "fixture.h"

#include <iconv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "anthology/read.h"
#include "dialogue/start.h"
#include "platform/codepage_table.h"
#include "platform/iconv_posix.h"

namespace tessivar::testing {

// The console's functions hold `script` by reference, so it must outlive the console and every
// copy of it.
Console scripted(Script& script, const Codepage& codepage) {
  Console console;
  console.fromUtf8 = [](std::string_view text, std::string& out) { out.append(text); };
  console.put = [&script](std::string_view text) {
    script.shown.append(text);
    return true;
  };
  console.get = [&script](std::string_view prompt, std::string& line, bool) {
    script.shown.append(prompt);
    // The prompt is already recorded by now, so one that meets the end of the answers still
    // appears in `shown`; `line` is left as it was.
    if (script.next == script.answers.size()) return Input::kEnd;
    line = script.answers[script.next++];
    return Input::kLine;
  };
  console.complain = [&script](std::string_view line) {
    script.complained.append(line);
    script.complained += '\n';
  };
  tell(console, codepage);  // no character set: the text always goes through UTF-8
  return console;
}

Texts textsOf(std::string_view text) {
  Read read = index(held(gbk(text)), *codepageNamed("gbk"));
  if (!read.texts) throw std::runtime_error("not valid in the code page");
  return std::move(*read.texts);
}

Line nth(const Texts& texts, std::size_t i) {
  Line line = lineFrom(texts, 0);
  while (i-- > 0) line = lineFrom(texts, line.next);
  return line;
}

// The inverse of nth(): counts the lines that start before `line`, so the first is 0.
std::size_t numberOf(const Texts& texts, const Line& line) {
  std::size_t i = 0;
  for (Line k = lineFrom(texts, 0); k.start < line.start; k = lineFrom(texts, k.next)) ++i;
  return i;
}

Codepage unconvertible(std::string name) {
  auto table = std::make_shared<CodepageTable>();
  table->name = std::move(name);
  table->charsets = {"NO-SUCH-CHARSET"};
  table->utf8 = true;
  return Codepage(table);
}

Codepage cp1252() {
  auto table = std::make_shared<CodepageTable>();
  table->name = "CP1252";
  table->charsets = {"CP1252"};
  table->id = 1252;
  // One bit a byte, set when iconv converts that byte alone: 0xE9 (233) is bit 41 of word 3.
  for (unsigned b = 0; b < 256; ++b)
    if (fromCharset("CP1252", std::string(1, static_cast<char>(b))))
      table->single[b / 64] |= std::uint64_t{1} << (b % 64);
  table->pairs.assign(256 * 256, 0);
  // Points into the table's own vector, so it is taken after assign() has allocated it; resizing
  // `pairs` later would leave it dangling.
  table->pair = table->pairs.data();
  return Codepage(table);
}

std::optional<std::string> fromCharset(const char* charset, std::string_view bytes) {
  const iconv_t cd = converter("UTF-8", charset);  // opened once, closed at exit
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no such character set");
  std::string out(bytes.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(bytes.data());
  std::size_t left = bytes.size();
  char* dst = out.data();
  std::size_t room = out.size();
  // The descriptor is shared between calls, so it is put back in its initial state first, whatever
  // an earlier, failed conversion left.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0)
    return std::nullopt;
  out.resize(out.size() - room);
  return out;
}

std::string gbk(std::string_view utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  // Ample room, as GBK takes at most two bytes a character. For 月, three bytes of UTF-8, 7 are set
  // aside and 2 written; `room` ends at 5, and the text is cut to 2.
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
  // mkdtemp() overwrites the X's in place, so the pattern has to be a string of our own that can
  // be modified.
  std::string pattern = (std::filesystem::temp_directory_path() / "tessivar-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

// Removal reports failure through the error code, as throwing from a destructor would end the test
// program.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string TempDir::file(const std::string& name, std::string_view bytes) const {
  const std::string where = path + "/" + name;
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before the caller gets the path.
  std::ofstream(where, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return where;
}

Lattice writtenLattice(std::size_t nodes, const std::vector<WrittenEdge>& edges) {
  std::vector<std::u32string> positions;
  std::vector<Lattice::Edge> numbered;
  for (const WrittenEdge& edge : edges) {
    // The size before the push is the index the edge's position is about to take, so this must
    // come first. Equal positions are not merged here.
    numbered.push_back({edge.from, edge.to, static_cast<std::uint32_t>(positions.size())});
    positions.push_back(edge.position);
  }
  return latticeOf(nodes, positions, std::move(numbered));
}

// Lists paths from node 0 to the last node, each as indexes into `edges`, depth first, stopping at
// `most`. `edges` must be sorted by `from` and have no cycle. With 3 nodes and edges 0→1, 0→2,
// 1→2, `first` becomes 0, 2, 3, 3 and the paths are {0, 2} and {1}. A single node gives one empty
// path.
std::vector<std::vector<std::uint32_t>> pathsOf(std::size_t nodes,
                                                const std::vector<Lattice::Edge>& edges,
                                                std::size_t most) {
  std::vector<std::vector<std::uint32_t>> out;
  if (nodes == 0) return out;
  std::vector<std::uint32_t> first(nodes + 1, 0);  // from node v: [first[v], first[v + 1])
  for (const Lattice::Edge& edge : edges) ++first[edge.from + 1];
  for (std::size_t v = 0; v < nodes; ++v) first[v + 1] += first[v];
  std::vector<std::uint32_t> made;
  const auto walk = [&](auto& self, std::uint32_t node) -> void {
    if (out.size() == most) return;
    if (node + 1 == nodes) {
      out.push_back(made);
      return;
    }
    for (std::uint32_t e = first[node]; e < first[node + 1]; ++e) {
      made.push_back(e);
      self(self, edges[e].to);
      made.pop_back();
    }
  };
  walk(walk, 0);
  return out;
}

std::vector<std::vector<std::uint32_t>> pathsOf(const Lattice& lattice) {
  return pathsOf(lattice.nodes(), lattice.edges);
}

// Turns each path into the tokens its edges point at, in order; an entry that has no lattice gives
// no ways.
std::vector<std::vector<Token>> pinyinWays(std::string_view entry, std::size_t most) {
  std::vector<std::vector<Token>> out;
  const std::optional<PinyinLattice> lattice = pinyinLattice(entry);
  if (!lattice) return out;
  for (const std::vector<std::uint32_t>& path : pathsOf(lattice->nodes, lattice->edges, most)) {
    std::vector<Token>& way = out.emplace_back();
    for (const std::uint32_t e : path) way.push_back(lattice->tokens[lattice->edges[e].position]);
  }
  return out;
}

// The first field of statm is the process's total size in pages. Both the soft and the hard limit
// are set, so the bound lasts for the rest of the process: call it only in one that is meant to
// end.
void boundAddressSpace(std::size_t more) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  const rlimit bound{held + more, held + more};
  if (::setrlimit(RLIMIT_AS, &bound) != 0) std::_Exit(2);
}

}  // namespace tessivar::testing
