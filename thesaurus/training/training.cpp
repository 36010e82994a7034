// A training run of the thesaurus passes. Built with GCC, the build compiles the passes once
// with counters, runs this program, and compiles them again with what it counted, so that
// their hot paths are laid out and inlined for the work they do (tagloom_profile_feedback in
// cmake/Tagloom.cmake).
//
// It does what people do with the two programs, on thesauri made up here, the same on every
// build: a dump of several thousand terms with notes is imported, its lines are completed,
// and the complete lines are completed again in another order and with LF line ends. Every
// input is read from a file, as the programs read it.
//
// Usage: thesaurus_training FOLDER. Fails, and so fails the build, when a pass fails.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/replace_file.h"
#include "base/sink.h"
#include "thesaurus/import.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"
#include "thesaurus/recip.h"

namespace tagloom {
namespace {

// The raw numbers of the engine are the same on every library; its distributions are not.
class Dice {
  public:
    std::size_t Below(std::size_t bound) { return engine_() % bound; }
    template <class T>
    void Shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[Below(i)]);
        }
    }

  private:
    std::mt19937 engine_{1996};
};

std::string Word(Dice& dice) {
    static constexpr std::string_view kOnsets[] = {"b", "d", "f", "g", "k", "l",  "m",  "n",
                                                   "p", "r", "s", "t", "v", "st", "tr", "ch"};
    static constexpr std::string_view kVowels[] = {"a", "e", "i", "o", "u", "ai", "ou"};
    std::string word;
    for (std::size_t syllables = 1 + dice.Below(4); syllables > 0; --syllables) {
        word += kOnsets[dice.Below(std::size(kOnsets))];
        word += kVowels[dice.Below(std::size(kVowels))];
    }
    return word;
}

std::vector<std::string> Terms(Dice& dice, std::size_t count) {
    std::set<std::string> seen;
    std::vector<std::string> terms;
    while (terms.size() < count) {
        std::string term = Word(dice);
        term[0] = static_cast<char>(term[0] - 'a' + 'A');
        for (std::size_t more = dice.Below(3); more > 0; --more) {
            term += ' ' + Word(dice);
        }
        if (seen.insert(term).second) {
            terms.push_back(term);
        }
    }
    return terms;
}

// A sentence; now and then one longer than a line keeps.
std::string Note(Dice& dice) {
    std::string note = "The " + Word(dice);
    for (std::size_t words = dice.Below(40) == 0 ? 80 : 3 + dice.Below(6); words > 0; --words) {
        note += ' ' + Word(dice);
    }
    return note + '.';
}

// Terms in the order of a database, each with the blocks that belong to it: sometimes an ADD
// block with notes, and up to two LINK blocks to other terms.
std::string Dump(Dice& dice) {
    const std::vector<std::string> terms = Terms(dice, 6000);
    static constexpr std::string_view kCodes[] = {"BT", "NT", "RT", "RT", "USE", "UF", "NT"};
    std::string dump;
    auto line = [&dump](std::string_view text) {
        dump += text;
        dump += "\r\n";
    };
    for (const std::string& term : terms) {
        if (dice.Below(8) == 0) {
            line("ADD");
            line(term);
            for (std::size_t notes = dice.Below(3); notes > 0; --notes) {
                line(Note(dice));
            }
            line(":");
            if (dice.Below(2) == 0) {
                line(Note(dice));
            }
            line(":");
        }
        for (std::size_t links = dice.Below(3); links > 0; --links) {
            line("LINK");
            line(term);
            line(kCodes[dice.Below(std::size(kCodes))]);
            line(terms[dice.Below(terms.size())]);
        }
    }
    return dump;
}

// The lines of text in another order, each ended by an LF alone.
std::string Reordered(Dice& dice, std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    }
    dice.Shuffle(lines);
    std::string bytes;
    for (std::string_view line : lines) {
        bytes += line;
        bytes += '\n';
    }
    return bytes;
}

using ReadingPass = RunError (*)(LineReader&, ThesaurusModel&);
using WritingPass = RunError (*)(const ThesaurusModel&, Sink&);

// One run of a program over the file at path, read as the program reads it; false when the
// file cannot be read or a pass fails. The lines go to out: putting them on disk is the
// sink's work, not the passes'.
bool Run(RelationTable (*relations)(), ReadingPass read, WritingPass write, const std::string& path,
         std::string& out) {
    ThesaurusModel model(relations());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    LineReader reader(fd);
    const RunError error = read(reader, model);
    ::close(fd);
    StringSink sink;
    if (error || write(model, sink)) {
        return false;
    }
    out = std::move(sink.Bytes);
    return true;
}

int Train(const std::string& folder) {
    Dice dice;
    const std::string dump = folder + "/training.dump";
    const std::string imported = folder + "/imported.txt";
    const std::string reordered = folder + "/reordered.txt";
    std::string lines;
    std::string completed;
    std::string again;
    if (ReplaceFile(dump, Dump(dice)) != 0 ||
        !Run(RelationTable::ForImport, ReadDump, WriteImportLines, dump, lines) ||
        ReplaceFile(imported, lines) != 0 ||
        !Run(RelationTable::ForRecip, ReadThesaurusLines, WriteTriples, imported, completed) ||
        ReplaceFile(reordered, Reordered(dice, completed)) != 0 ||
        !Run(RelationTable::ForRecip, ReadThesaurusLines, WriteTriples, reordered, again)) {
        std::fprintf(stderr, "thesaurus_training: a run failed in %s\n", folder.c_str());
        return 1;
    }
    // Completing a complete thesaurus changes nothing but the order and the line ends.
    if (again != completed) {
        std::fprintf(stderr, "thesaurus_training: completing the lines again changed them\n");
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace tagloom

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: thesaurus_training FOLDER\n");
        return 2;
    }
    return tagloom::Train(argv[1]);
}
