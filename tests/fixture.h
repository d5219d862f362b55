// Helpers shared by the unit tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anthology/texts.h"
#include "graph/lattice.h"
#include "pinyin/pinyin.h"
#include "platform/codepage.h"
#include "platform/console.h"

// Whether the build runs under AddressSanitizer: GCC says so with __SANITIZE_ADDRESS__, Clang
// only through __has_feature. Sanitizers reserve address space of their own, and can't run under
// a bound on it (boundAddressSpace()).
#if defined(__SANITIZE_ADDRESS__)
#define TESSIVAR_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSIVAR_SANITIZED
#endif
#endif

namespace tessivar::testing {

// Bounds the process's address space to what it holds now and `more` bytes, so that memory runs
// out: for the child of a death test. Ends the process with status 2 when it can't.
void boundAddressSpace(std::size_t more);

// A console that records everything shown, prompts included, and answers prompts from a list;
// when the list runs out, input has ended. It shows the anthology's text, in `codepage`, as
// UTF-8.
struct Script {
  std::vector<std::string> answers;
  std::size_t next = 0;
  std::string shown;
  std::string complained;  // each line with "\n" after it
};
Console scripted(Script& script, const Codepage& codepage = *codepageNamed("gbk"));

// The text of an anthology file that holds `text` (UTF-8) in GBK.
Texts textsOf(std::string_view text);

// Line number i (from 0) of `texts`, which has more lines than i; and the number of a line.
Line nth(const Texts& texts, std::size_t i);
std::size_t numberOf(const Texts& texts, const Line& line);

// `bytes` in the character set `charset` (as iconv names it) as UTF-8, or nullopt when iconv
// rejects them: the reference the tests and fuzz targets hold the program to. It converts with
// iconv itself, not through the program's own conversion.
std::optional<std::string> fromCharset(const char* charset, std::string_view bytes);

// An edge of a lattice (graph/lattice.h) written with its characters.
struct WrittenEdge {
  std::uint32_t from;
  std::uint32_t to;
  std::u32string position;
};
// latticeOf() of `edges`, each with a position of its own.
Lattice writtenLattice(std::size_t nodes, const std::vector<WrittenEdge>& edges);

// Every path from node 0 to node nodes - 1 over `edges` (each going forward, ordered by the node
// it leaves), as its edge indices, listed one by one in the order of `edges`: the first `most`.
std::vector<std::vector<std::uint32_t>> pathsOf(std::size_t nodes,
                                                const std::vector<Lattice::Edge>& edges,
                                                std::size_t most = std::size_t(-1));
// Every path of `lattice` from node 0 to its last, as its edge indices, listed one by one.
std::vector<std::vector<std::uint32_t>> pathsOf(const Lattice& lattice);

// The paths of pinyinLattice(entry) as tokens, longer syllables first, the first `most` of them;
// none when it gives no lattice. Their number may grow exponentially with the entry's length.
std::vector<std::vector<Token>> pinyinWays(std::string_view entry,
                                           std::size_t most = std::size_t(-1));

// A code page called `name` whose converter the system lacks: iconv is asked for a character set
// that none has. Its checking pass is UTF-8's, which needs no tables.
Codepage unconvertible(std::string name);

// Windows' code page 1252 as iconv has it (CP1252): one byte a character, as the program reads
// a Western system's ANSI code page on Windows. It spells the soft hyphen U+00AD, as AD.
Codepage cp1252();

// UTF-8 text in GBK, as an anthology file holds it.
std::string gbk(std::string_view utf8);

// A scratch folder, removed with everything in it when the object goes.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
  // Writes `bytes` into the file `name` in the folder; returns its path.
  std::string file(const std::string& name, std::string_view bytes) const;
};

}  // namespace tessivar::testing
