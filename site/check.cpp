/*
 * Finds the broken local links of a set of HTML pages. A walk on the calling thread lists the
 * pages; Run then reads them in parallel and settles the links it can, reads the unlisted pages
 * that links with a fragment lead to, and last judges the links still waiting. Workers share
 * vectors sized beforehand and write only their own elements, so no locks are needed; a page's
 * targets are read by other workers during the first step only after its ready flag is seen. Files
 * are told apart by device and inode, so two paths to one file make one page.
 */
#include "site/check.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <compare>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

#include "base/bytes.h"
#include "site/link.h"
#include "site/nearest.h"

namespace tagloom::site {

namespace {

// A file as the file system knows it, whatever path leads there.
struct FileId {
    dev_t Device = 0;
    ino_t Inode = 0;
    // Compares Device, then Inode. The sorts and binary searches over FileId below all rest on
    // this one order, and the equality that finds duplicates comes with it.
    auto operator<=>(const FileId&) const = default;
};

FileId IdOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

struct Page {
    std::string Display;   // as reached from the path given
    // Relative links resolve against this path, while Display is the one opened and reported.
    std::string Absolute;  // normalized
    FileId Id;
};

// The fragment targets of a page, looked up by name.
class Targets {
  public:
    Targets() = default;
    explicit Targets(std::vector<PageTarget> targets) {
        names_.reserve(targets.size());
        for (PageTarget& target : targets) {
            names_.push_back(std::move(target.Name));
        }
        // The names stay in document order and only their indexes are sorted: for the names "b",
        // "a" order_ becomes {1, 0}. Has searches through order_, and Names still gives the order
        // in which NearestTarget breaks ties.
        order_.resize(names_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) {
            order_[i] = static_cast<std::uint32_t>(i);
        }
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return names_[a] < names_[b]; });
    }
    bool Has(std::string_view name) const {
        auto at =
            std::lower_bound(order_.begin(), order_.end(), name,
                             [&](std::uint32_t i, std::string_view n) { return names_[i] < n; });
        // lower_bound gives the first name not less than the one wanted, so the end and a greater
        // name both mean that it is absent.
        return at != order_.end() && names_[*at] == name;
    }
    const std::vector<std::string>& Names() const { return names_; }  // in document order

  private:
    std::vector<std::string> names_;
    std::vector<std::uint32_t> order_;  // indexes of names_ in name order
};

// A link that leads nowhere, or whose fragment waits for its page's targets. Kept small:
// the fragment is found again from the link when it is judged.
struct Pending {
    SourcePlace Place;
    bool Found = false;  // false: the file is missing
    // Set only when Found is true. It is the file's identity and not an index, since the page may
    // be in either of the two lists that OutcomeOf searches.
    FileId Target;
    std::string Link;
};

struct PageOutcome {
    std::optional<Unreadable> Failure;
    // Written by the page's own worker before its ready flag is set, and read by other workers
    // after that; it must not change later.
    Targets PageTargets;
    LinkBase Base;
    std::vector<Pending> Links;  // in source order
    // Pages outside those found that links lead to with a fragment.
    std::vector<std::pair<FileId, std::string>> Others;
    std::size_t Checked = 0;
    std::size_t Elsewhere = 0;
};

// Where a resolved path leads: a folder stands for its index page.
struct Located {
    bool Found = false;
    FileId Id;
    std::string Path;
};

Located Locate(const std::string& path) {
    struct stat st {};
    // A decoded "%00" puts a NUL in the path. stat would stop there and answer for a shorter path,
    // so such a path counts as not found.
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) {
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        return {true, IdOf(st), path};
    }
    // "/srv/docs" and "/srv/docs/" both try "/srv/docs/index.html" and then "/srv/docs/index.htm".
    // The id returned is that of the index page, so a fragment is looked up there; a folder with
    // neither file counts as missing.
    std::string folder = path.back() == '/' ? path : path + "/";
    for (const char* index : {"index.html", "index.htm"}) {
        std::string candidate = folder + index;
        if (::stat(candidate.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            return {true, IdOf(st), candidate};
        }
    }
    return {};
}

// Locate with what a thread has found already: links of a site lead to the same files
// again and again. Bounded, so that it never grows with the site.
class Locations {
  public:
    // The reference holds only until the next call, which may clear the map. Misses are kept too,
    // so a missing file is not asked for again while its entry lasts.
    const Located& Of(const std::string& path) {
        auto at = known_.find(path);
        if (at != known_.end()) {
            return at->second;
        }
        // The whole map is dropped when full, which needs no record of use; the cost is that later
        // paths are looked up afresh.
        if (known_.size() >= kMaxKnown) {
            known_.clear();
        }
        return known_.emplace(path, Locate(path)).first->second;
    }

  private:
    static constexpr std::size_t kMaxKnown = 4096;
    std::map<std::string, Located, std::less<>> known_;
};

// Whether a fragment always resolves, whatever the page holds.
bool IsTopOfPage(std::string_view fragment) {
    if (fragment.empty()) {
        return true;
    }
    return EqualFolded(fragment, "top");
}

std::string CurrentFolder() {
    std::string folder(PATH_MAX, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) {
        return "/";
    }
    // getcwd ends the path with a NUL inside the larger buffer; without this cut the rest of the
    // buffer would be part of the path.
    folder.resize(folder.find('\0'));
    return folder;
}

std::string AbsolutePath(const std::string& path, const std::string& current) {
    // With the current folder "/srv", "a/../b.html" becomes "/srv/b.html". This works on the text
    // alone: symbolic links are not resolved.
    return NormalizePath(!path.empty() && path[0] == '/' ? path : current + "/" + path);
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

class Walker {
  public:
    Walker(std::vector<Page>& pages, std::vector<Unreadable>& failures, std::string current)
        : pages_(pages), failures_(failures), current_(std::move(current)) {}

    void Given(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            failures_.push_back({path, errno});
        } else if (S_ISDIR(st.st_mode)) {
            Folder(path);
        } else {
            // A file given by name is taken whatever its extension; IsPageName filters only what
            // is found inside folders.
            pages_.push_back({path, AbsolutePath(path, current_), IdOf(st)});
        }
    }

  private:
    void Folder(const std::string& display) {
        std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(display.c_str()), ::closedir);
        if (!folder) {
            failures_.push_back({display, errno});
            return;
        }
        std::vector<std::string> names;
        // readdir returns null both at the end and on an error, and only an error sets errno, so
        // it has to be zero before the loop for the test after it to mean anything.
        errno = 0;
        while (const dirent* entry = ::readdir(folder.get())) {
            std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
        }
        // The names read before the error are still walked, so a folder can appear among the
        // failures and give pages as well.
        if (errno != 0) {
            failures_.push_back({display, errno});
        }
        // Closed before the recursion below, so that only one folder is open at a time however
        // deep the tree goes.
        folder.reset();
        // readdir gives names in no set order. Sorting them fixes the order of the pages, and with
        // it the order of the results and which of two paths to one file is kept.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string path = Joined(display, name);
            struct stat st {};
            // lstat and not stat, so that a link to a folder is not seen as a folder here.
            if (::lstat(path.c_str(), &st) != 0) {
                continue;  // gone since the folder was read
            }
            if (S_ISDIR(st.st_mode)) {
                Folder(path);
                continue;
            }
            if (!IsPageName(name)) {
                continue;
            }
            // A linked page counts; a linked folder is not followed, so no loop is walked.
            if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
                failures_.push_back({path, errno});
                continue;
            }
            // For a symbolic link, st now describes the file it leads to, so the id is that file's
            // own. A link named like a page that leads to a folder is dropped here.
            if (S_ISREG(st.st_mode)) {
                pages_.push_back({path, AbsolutePath(path, current_), IdOf(st)});
            }
        }
    }

    std::vector<Page>& pages_;
    std::vector<Unreadable>& failures_;
    std::string current_;
};

// Runs `work` for 0 to count - 1 on `jobs` threads, each index once, with a `State` of
// each thread's own.
template <typename State, typename Work>
void RunParallel(std::size_t count, unsigned jobs, Work&& work) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        State state;
        // fetch_add hands each index to one worker. Every worker takes one number past the end
        // before it stops, which the comparison with count discards.
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            work(i, state);
        }
    };
    std::size_t threads = std::min<std::size_t>(jobs, count);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too. With one job or one item no thread
    // is started, and with a count of 0 the work is never called.
    for (std::size_t t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    // After the joins everything the workers wrote is visible to the caller, so the next step can
    // read it without flags.
    for (std::thread& thread : pool) {
        thread.join();
    }
}

// The listed pages by file, for looking one up.
class PageIndex {
  public:
    explicit PageIndex(const std::vector<Page>& pages) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            byId_.emplace_back(pages[i].Id, i);
        }
        // Must be stable: entries with the same id keep their list order, and Find returns the
        // first of them. For files A, B, A, Find(A) gives 0, never 2.
        std::stable_sort(byId_.begin(), byId_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    std::optional<std::size_t> Find(FileId id) const {
        auto at = std::lower_bound(byId_.begin(), byId_.end(), id,
                                   [](const auto& entry, FileId i) { return entry.first < i; });
        if (at == byId_.end() || at->first != id) {
            return std::nullopt;
        }
        return at->second;
    }

  private:
    std::vector<std::pair<FileId, std::size_t>> byId_;
};

struct Unused {};

class SiteCheck {
  public:
    SiteCheck(const CheckRequest& request, const PageReader& read)
        : read_(read), jobs_(request.Jobs) {
        // hardware_concurrency may return 0 when it cannot tell, hence the lower bound of 1.
        if (jobs_ == 0) {
            jobs_ = std::max(1u, std::thread::hardware_concurrency());
        }
        std::string current = CurrentFolder();
        root_ = AbsolutePath(request.Root.empty() ? current : request.Root, current);
        std::vector<Page> found;
        Walker walker(found, result_.Failures, current);
        for (const std::string& path : request.Paths) {
            walker.Given(path);
        }
        // A page reached twice, by two paths or two links, is read once.
        PageIndex firstOf(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            // Only the first page with a given id finds its own index. firstOf holds copies of the
            // ids, so moving pages out of found does not disturb it.
            if (firstOf.Find(found[i].Id) == i) {
                pages_.push_back(std::move(found[i]));
            }
        }
    }

    CheckResult Run() {
        // Built only now, from the list without duplicates, so the indexes it returns also fit
        // outcomes_ and ready_.
        index_ = std::make_unique<PageIndex>(pages_);
        outcomes_.resize(pages_.size());
        // The flags start as false, and a page that cannot be read keeps its flag false.
        ready_ = std::make_unique<std::atomic<bool>[]>(pages_.size());
        RunParallel<Locations>(pages_.size(), jobs_,
                               [&](std::size_t i, Locations& known) { CheckPage(i, known); });
        ReadOtherTargets();
        // Totals and failures are gathered on one thread in page order, so they do not depend on
        // which worker finished first.
        for (PageOutcome& outcome : outcomes_) {
            if (outcome.Failure) {
                // Only the value is moved out. The optional still holds a value, which Judge
                // relies on to see that the page could not be read.
                result_.Failures.push_back(std::move(*outcome.Failure));
                continue;
            }
            ++result_.PagesRead;
            result_.LinksChecked += outcome.Checked;
            result_.LinksElsewhere += outcome.Elsewhere;
        }
        for (const PageOutcome& other : others_) {
            if (other.Failure) {
                result_.Failures.push_back(*other.Failure);
            } else {
                ++result_.PagesRead;
            }
        }
        // One list for each page lets workers append without a lock; joining the lists in page
        // order afterwards gives the same order for any number of threads.
        std::vector<std::vector<BrokenLink>> broken(pages_.size());
        RunParallel<Unused>(pages_.size(), jobs_, [&](std::size_t i, Unused&) {
            for (Pending& link : outcomes_[i].Links) {
                Judge(pages_[i], outcomes_[i].Base, link, broken[i]);
            }
            // Frees this page's links once judged. Other workers read only the targets and the
            // failure of this outcome, so they are not affected.
            outcomes_[i].Links = {};
        });
        for (std::vector<BrokenLink>& page : broken) {
            std::move(page.begin(), page.end(), std::back_inserter(result_.Broken));
        }
        return std::move(result_);
    }

  private:
    // Reads the page at `path` into `facts`; false with the failure told in `outcome`.
    bool Read(const std::string& display, const std::string& path, PageFacts& facts,
              PageOutcome& outcome) {
        // Called from several workers at once, so the reader given to CheckSite must allow that.
        PageBytes bytes = read_(path);
        // The limit is applied here as well, whatever the reader does, and is told in the same way
        // as a read error.
        if (bytes.Bytes && bytes.Bytes->size() > kMaxPageSize) {
            bytes = {std::nullopt, EFBIG};
        }
        if (!bytes.Bytes) {
            outcome.Failure = Unreadable{display, bytes.Error};
            return false;
        }
        facts = ReadPage(*bytes.Bytes);
        return true;
    }

    void CheckPage(std::size_t index, Locations& known) {
        const Page& page = pages_[index];
        PageOutcome& outcome = outcomes_[index];
        PageFacts facts;
        if (!Read(page.Display, page.Display, facts, outcome)) {
            return;
        }
        // Its targets first: links of pages read later are judged against them at once.
        outcome.PageTargets = Targets(std::move(facts.Targets));
        // The release pairs with the acquire load below: a worker that sees true also sees the
        // finished targets. Setting the flag before the move above would let it read them half
        // written.
        ready_[index].store(true, std::memory_order_release);
        outcome.Base = LinkBase{root_, page.Absolute, false};
        if (facts.Base) {
            outcome.Base = Rebase(outcome.Base, *facts.Base);
        }
        for (PageLink& link : facts.Links) {
            ResolvedLink resolved = ResolveLink(link.Value, outcome.Base);
            if (!resolved.Local) {
                ++outcome.Elsewhere;
                continue;
            }
            ++outcome.Checked;
            // Counted before this lookup, so a missing file is among the links checked. The
            // reference stays good through this pass, as Of is not called again until the next
            // link.
            const Located& target = known.Of(resolved.Path);
            if (!target.Found) {
                outcome.Links.push_back({link.Place, false, {}, std::move(link.Value)});
                continue;
            }
            if (!resolved.Fragment || IsTopOfPage(*resolved.Fragment)) {
                continue;
            }
            std::optional<std::size_t> listed = index_->Find(target.Id);
            if (listed) {
                // Settles most of the work early when the target page has been read; a link within
                // the same page always finds the flag set. A page not yet read, or one without the
                // target, proves nothing final here, so the link is queued for Judge.
                if (ready_[*listed].load(std::memory_order_acquire) &&
                    Resolves(outcomes_[*listed], *resolved.Fragment)) {
                    continue;
                }
            } else if (IsPageName(target.Path)) {
                // Kept in this page's own outcome, so no lock is needed; the same file may be
                // listed many times until ReadOtherTargets removes the repeats.
                outcome.Others.emplace_back(target.Id, target.Path);
            } else {
                continue;  // only a page has targets to look for
            }
            outcome.Links.push_back({link.Place, true, target.Id, std::move(link.Value)});
        }
    }

    // The targets of pages that links lead to but that were not among those found.
    void ReadOtherTargets() {
        for (PageOutcome& outcome : outcomes_) {
            std::move(outcome.Others.begin(), outcome.Others.end(), std::back_inserter(otherIds_));
            outcome.Others = {};
        }
        // Sorting by id brings repeats together for unique, and the binary search in OutcomeOf
        // needs the same order.
        std::sort(otherIds_.begin(), otherIds_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        otherIds_.erase(
            std::unique(otherIds_.begin(), otherIds_.end(),
                        [](const auto& a, const auto& b) { return a.first == b.first; }),
            otherIds_.end());
        // others_[i] belongs to otherIds_[i]. These pages are read for their targets alone; their
        // own links are not checked.
        others_.resize(otherIds_.size());
        RunParallel<Unused>(otherIds_.size(), jobs_, [&](std::size_t i, Unused&) {
            PageFacts facts;
            const std::string& path = otherIds_[i].second;
            if (Read(path, path, facts, others_[i])) {
                others_[i].PageTargets = Targets(std::move(facts.Targets));
            }
        });
    }

    // Looks among the listed pages first, then among the others. To be called only after
    // ReadOtherTargets, when both lists are complete.
    const PageOutcome* OutcomeOf(FileId id) const {
        if (std::optional<std::size_t> page = index_->Find(id)) {
            return &outcomes_[*page];
        }
        auto at = std::lower_bound(otherIds_.begin(), otherIds_.end(), id,
                                   [](const auto& entry, FileId i) { return entry.first < i; });
        return at != otherIds_.end() && at->first == id ? &others_[at - otherIds_.begin()]
                                                        : nullptr;
    }

    // Whether a page has the target a fragment names, as written or decoded.
    static bool Resolves(const PageOutcome& page, const std::string& fragment) {
        const Targets& targets = page.PageTargets;
        if (targets.Has(fragment)) {
            return true;
        }
        // "a%20b" matches a target written just so, or else the target "a b". The top is tested
        // again because "%74op" becomes "top" only once decoded.
        std::string decoded = DecodeFragment(fragment);
        return targets.Has(decoded) || IsTopOfPage(decoded);
    }

    void Judge(const Page& page, const LinkBase& base, Pending& link,
               std::vector<BrokenLink>& broken) const {
        if (!link.Found) {
            broken.push_back({page.Display, link.Place, std::move(link.Link), Reason::MissingFile,
                              std::nullopt});
            return;
        }
        const PageOutcome* target = OutcomeOf(link.Target);
        if (target == nullptr || target->Failure) {
            return;  // told as unreadable
        }
        // The fragment is sure to be there: CheckPage queues a found file only when its link has
        // one, and the same link and base are resolved again here.
        std::string fragment = *ResolveLink(link.Link, base).Fragment;
        if (Resolves(*target, fragment)) {
            return;
        }
        // Compared in decoded form, since target names hold plain characters and each escape would
        // otherwise count as several edits.
        std::optional<std::string> near =
            NearestTarget(DecodeFragment(fragment), target->PageTargets.Names());
        broken.push_back({page.Display, link.Place, std::move(link.Link), Reason::MissingFragment,
                          near ? std::optional<std::string>("#" + *near) : std::nullopt});
    }

    const PageReader& read_;
    unsigned jobs_;
    std::string root_;
    std::vector<Page> pages_;
    std::unique_ptr<PageIndex> index_;
    std::vector<PageOutcome> outcomes_;
    // Set once a page's targets are in place; they do not change after.
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::vector<std::pair<FileId, std::string>> otherIds_;  // in file order
    std::vector<PageOutcome> others_;                       // their targets
    CheckResult result_;
};

}  // namespace

bool IsPageName(std::string_view name) {
    auto endsWith = [&](std::string_view ext) {
        // The size test comes first because the subtraction would wrap around for a name shorter
        // than the extension.
        return name.size() >= ext.size() && EqualFolded(name.substr(name.size() - ext.size()), ext);
    };
    return endsWith(".html") || endsWith(".htm");
}

CheckResult CheckSite(const CheckRequest& request, const PageReader& read) {
    return SiteCheck(request, read).Run();
}

}  // namespace tagloom::site
