/*
 * Keeps the windows, posted messages, memory blocks and clipboard of one process and moves
 * messages between them and the front end. The front end's loop calls DispatchPosted, which takes
 * one message from the queue, or makes one due paint, and hands it to Send; Send runs the window's
 * procedure and wakes the front end once the outermost call is done. Windows are shared records
 * found by handle, so a handler may destroy its own window while it runs. Module and icon handles
 * are list positions plus one, which leaves 0 for none. A Desktop must exist before Current() is
 * called.
 */
#include "win/desktop.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "win/accessories.h"
#include "win/api.h"
#include "win/text.h"

namespace win {

void RegisterStandardClasses();  // controls.cpp

namespace {

Desktop* current = nullptr;

class SteadyClock : public Clock {
  public:
    std::uint32_t Now() override {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        // The cut to 32 bits wraps after about 49.7 days, so times are compared by unsigned
        // difference: from 4294967290 to 4 is 10 ms.
        return static_cast<std::uint32_t>(ms.count());
    }
};

SteadyClock steadyClock;

std::string SelfPath() {
    std::string path(4096, '\0');
    // readlink writes no closing zero and gives -1 on failure, so the string is cut to the count
    // it returns, or to nothing.
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return path;
}

}  // namespace

int FrontEnd::SystemMetric(int index) const {
    switch (index) {
        case SM_CXSCREEN:
            return 1024;
        case SM_CYSCREEN:
            return 768;
        case SM_CYCAPTION:
            return 20;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        default:
            return 0;
    }
}

Desktop::Desktop(FrontEnd& frontEnd) : front_(frontEnd) {
    if (current != nullptr) {
        std::abort();  // one desktop at a time, like one window system
    }
    // Set before the two Register calls below: they get no desktop passed in and can reach this
    // one only through Current().
    current = this;
    auto desk = std::make_shared<WindowRecord>();
    desk->Handle = kDesktopWindow;
    desk->ClassName = "#32769";
    desk->Visible = true;
    desk->Rect = {0, 0, front_.SystemMetric(SM_CXSCREEN), front_.SystemMetric(SM_CYSCREEN)};
    // Entered by hand, not through CreateWindowRecord, because SiblingsOf needs this record to be
    // there before the first top-level window can be linked.
    windows_[kDesktopWindow] = desk;
    // The first module, so the program itself has instance 1.
    modules_.push_back(SelfPath());
    RegisterStandardClasses();
    RegisterAccessories();
}

// The members are destroyed after this body, so code run by their destructors finds Exists() false
// and must not call Current().
Desktop::~Desktop() {
    // Windows still open when the desktop goes are simply dropped; no procedure runs.
    current = nullptr;
}

Desktop& Desktop::Current() {
    if (current == nullptr) {
        std::abort();  // a call of the layer with no desktop: a fault of the caller
    }
    return *current;
}

bool Desktop::Exists() {
    return current != nullptr;
}

// The clock is borrowed, not owned: it must outlive its use here or be replaced first.
void Desktop::SetClock(Clock* clock) {
    clock_ = clock;
}

std::uint32_t Desktop::Ticks() {
    return (clock_ != nullptr ? clock_ : &steadyClock)->Now();
}

const WindowRecord* Desktop::Info(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

// The pointer holds until the window is destroyed; creating other windows does not move the
// record. After a Send, look the handle up again.
WindowRecord* Desktop::Find(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

const std::vector<HWND>& Desktop::TopLevel() const {
    return windows_.at(kDesktopWindow)->Children;
}

// Top-level windows are the children of the desktop window. A parent that is not in the table
// makes at() throw, so Destroy takes the children down while their parent is still there.
std::vector<HWND>& Desktop::SiblingsOf(const WindowRecord& w) {
    HWND parent = w.Parent != 0 ? w.Parent : kDesktopWindow;
    return windows_.at(parent)->Children;
}

// ---- loops ----

bool Desktop::PaintOneDue() {
    // Goes by handle, so the oldest window due is painted first. It returns after one paint,
    // because the procedure may change windows_ and spoil the iteration.
    for (auto& [hwnd, w] : windows_) {
        if (w->Invalid && hwnd != kDesktopWindow && IsWindowVisible(hwnd)) {
            auto keep = w;
            Send(hwnd, WM_PAINT, 0, 0);
            keep->Invalid = false;  // a procedure that does not paint is not asked again
            return true;
        }
    }
    return false;
}

bool Desktop::DispatchPosted() {
    while (!queue_.empty()) {
        // Copied and taken off before the Send, since the handler may post more or run a loop that
        // dispatches from this same queue.
        Posted m = queue_.front();
        queue_.pop_front();
        if (Find(m.Hwnd) != nullptr) {
            Send(m.Hwnd, m.Msg, m.WParam, m.LParam);
            return true;
        }
        // A message for a window that is gone is dropped, as Windows drops it.
    }
    // Paints are made when nothing else waits, as Windows makes WM_PAINT.
    return PaintOneDue();
}

bool Desktop::RunIdle() {
    if (modalDepth_ > 0 || !idle_) {
        return false;
    }
    // A copy, so the callable survives if idle_ is replaced while it runs.
    auto hook = idle_;
    // Keeps Send from waking the front end for messages the hook itself sends; otherwise a hook
    // that sends on each turn would keep the loop from ever resting.
    inIdle_ = true;
    bool again = hook();
    inIdle_ = false;
    return again;
}

int Desktop::RunMessageLoop(std::function<bool()> onIdle) {
    idle_ = std::move(onIdle);
    // After a PostQuit the front end's loop is not entered at all, and the exit code comes back at
    // once.
    if (!quit_) {
        front_.RunMessageLoop(*this);
    }
    idle_ = nullptr;
    return exitCode_;
}

void Desktop::PostQuit(int code) {
    quit_ = true;
    exitCode_ = code;
    front_.Wake();
}

// A dialog that is gone counts as ended, or a modal loop waiting for it would never finish.
bool Desktop::DialogEnded(HWND dialog) const {
    const WindowRecord* w = Info(dialog);
    return w == nullptr || w->DialogEnded;
}

// ---- windows ----

HWND Desktop::CreateWindowRecord(WindowRecord record) {
    auto w = std::make_shared<WindowRecord>(std::move(record));
    w->Handle = nextHandle_++;  // never reused, so a stale handle never names a new window
    // In the table before it is linked, because BringToTop looks the handle up.
    windows_[w->Handle] = w;
    std::vector<HWND>& siblings = SiblingsOf(*w);
    if (w->Parent != 0) {
        siblings.push_back(w->Handle);  // children in creation order: template order is Z order
    } else {
        siblings.insert(siblings.begin(), w->Handle);
        BringToTop(w->Handle);  // keeps the always-on-top band above the rest
    }
    return w->Handle;
}

void Desktop::Unlink(WindowRecord& w) {
    std::vector<HWND>& siblings = SiblingsOf(w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w.Handle), siblings.end());
}

void Desktop::Destroy(HWND hwnd) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || hwnd == kDesktopWindow || it->second->Destroying) {
        return;
    }
    auto keep = it->second;
    // Stops a second Destroy of the same window, for instance from its own WM_DESTROY handler.
    keep->Destroying = true;
    Send(hwnd, WM_DESTROY, 0, 0);
    // A copy, because each child unlinks itself from the parent's list as it goes.
    std::vector<HWND> children = keep->Children;
    for (HWND child : children) {
        Destroy(child);
    }
    // Pop-ups owned by this window go with it.
    std::vector<HWND> owned;
    // Gathered first and destroyed afterwards: Destroy erases from windows_, which would break
    // this iteration.
    for (auto& [h, w] : windows_) {
        if (w->Owner == hwnd) {
            owned.push_back(h);
        }
    }
    for (HWND h : owned) {
        Destroy(h);
    }
    Unlink(*keep);
    if (Input.Focus == hwnd) {
        Input.Focus = 0;
    }
    if (Input.Active == hwnd) {
        Input.Active = 0;
    }
    // A clipboard left open by a window that is gone would be refused to other owners from then
    // on.
    if (clipboardOpen_ && clipboardOpenedBy_ == hwnd) {
        CloseClipboard();
    }
    // Messages still queued for the handle stay there; DispatchPosted drops them when it finds no
    // window.
    windows_.erase(hwnd);
    front_.WindowDestroyed(hwnd);
}

LRESULT Desktop::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return 0;
    }
    auto keep = it->second;  // the window may destroy itself while it handles the message
    // Copied, so a handler that replaces the window's procedure does not destroy the one that is
    // running.
    WNDPROC proc = keep->Proc;
    // Counts nested sends: a click handler that sends to another window goes 1, 2, 1, 0, and the
    // front end is woken once, at 0.
    ++sendDepth_;
    LRESULT result = proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
    // A message from outside any handler is the person's (a click): whatever it left
    // pending, the loop carries on now, through the idle hook, not at some later message.
    if (--sendDepth_ == 0 && !inIdle_) {
        front_.Wake();
    }
    return result;
}

bool Desktop::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (Find(hwnd) == nullptr) {
        return false;
    }
    queue_.push_back({hwnd, msg, wParam, lParam});
    front_.Wake();
    return true;
}

void Desktop::BringToTop(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    // A child stands for its top-level window, so raising a control raises the window that holds
    // it.
    while (w != nullptr && w->Parent != 0) {
        w = Find(w->Parent);
    }
    if (w == nullptr || w->Handle == kDesktopWindow) {
        return;
    }
    std::vector<HWND>& top = windows_.at(kDesktopWindow)->Children;
    top.erase(std::remove(top.begin(), top.end(), w->Handle), top.end());
    auto pos = top.begin();
    if ((w->ExStyle & WS_EX_TOPMOST) == 0) {
        // With topmost T1 and T2 above A and B, raising B gives T1, T2, B, A, and raising T2 gives
        // T2, T1, A, B. Find cannot give null here, as Destroy unlinks a window before erasing it.
        while (pos != top.end() && (Find(*pos)->ExStyle & WS_EX_TOPMOST) != 0) {
            ++pos;
        }
    }
    top.insert(pos, w->Handle);
    front_.WindowChanged(w->Handle, WindowChange::ZOrder);
}

void Desktop::Changed(HWND hwnd, WindowChange change) {
    front_.WindowChanged(hwnd, change);
}

// ---- descriptor sources ----

int Desktop::AddDescriptorSource(DescriptorSource source) {
    int id = nextSource_++;
    sources_[id] = std::move(source);
    front_.DescriptorsChanged();
    return id;
}

void Desktop::RemoveDescriptorSource(int id) {
    if (sources_.erase(id) != 0) {
        front_.DescriptorsChanged();
    }
}

void Desktop::DescriptorsChanged() {
    front_.DescriptorsChanged();
}

std::vector<WatchedDescriptor> Desktop::WatchedDescriptors() const {
    std::vector<WatchedDescriptor> all;
    for (const auto& [id, source] : sources_) {
        if (source.Descriptors) {
            std::vector<WatchedDescriptor> some = source.Descriptors();
            all.insert(all.end(), some.begin(), some.end());
        }
    }
    return all;
}

bool Desktop::DescriptorsNeedTimer() const {
    return std::any_of(sources_.begin(), sources_.end(), [](const auto& entry) {
        return entry.second.NeedsTimer && entry.second.NeedsTimer();
    });
}

void Desktop::PumpDescriptorSources() {
    // A pump never runs inside another, should a source's work open a loop of its own.
    if (pumpingSources_) {
        return;
    }
    pumpingSources_ = true;
    // Pumps may add or remove sources, so the ids are noted first and each is looked up again
    // before its turn. A source added meanwhile waits for the next round.
    std::vector<int> ids;
    for (const auto& [id, source] : sources_) {
        ids.push_back(id);
    }
    for (int id : ids) {
        auto it = sources_.find(id);
        if (it != sources_.end() && it->second.Pump) {
            auto pump = it->second.Pump;  // the source may go while it pumps
            pump();
        }
    }
    pumpingSources_ = false;
    front_.DescriptorsChanged();
}

// ---- classes, modules, icons ----

bool Desktop::RegisterClassRecord(WindowClassRecord record) {
    // Names differing only in letter case are the same class; the first registration stays.
    if (FindClass(record.Name) != nullptr) {
        return false;
    }
    classes_.push_back(std::move(record));
    return true;
}

const WindowClassRecord* Desktop::FindClass(const std::string& name) const {
    for (const WindowClassRecord& c : classes_) {
        if (EqualNoCase(c.Name, name)) {
            return &c;
        }
    }
    return nullptr;
}

HINSTANCE Desktop::AddModule(std::string fileName) {
    modules_.push_back(std::move(fileName));
    return static_cast<HINSTANCE>(modules_.size());
}

const std::string* Desktop::ModuleFileName(HINSTANCE instance) const {
    if (instance == 0 || instance > modules_.size()) {
        return nullptr;
    }
    return &modules_[instance - 1];
}

HICON Desktop::AddIcon(HINSTANCE instance, std::string name, std::string image) {
    // The same name in the same module keeps its handle and gets the new image, so windows that
    // already hold the handle stay valid.
    if (HICON existing = FindIcon(instance, name); existing != 0) {
        icons_[existing - 1].Image = std::move(image);
        return existing;
    }
    icons_.push_back({instance, std::move(name), std::move(image)});
    return static_cast<HICON>(icons_.size());
}

HICON Desktop::FindIcon(HINSTANCE instance, const std::string& name) const {
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        // Resource names are looked up without regard to letter case.
        if (icons_[i].Instance == instance && EqualNoCase(icons_[i].Name, name)) {
            return static_cast<HICON>(i + 1);
        }
    }
    return 0;
}

const std::string* Desktop::IconImage(HICON icon) const {
    if (icon == 0 || icon > icons_.size()) {
        return nullptr;
    }
    return &icons_[icon - 1].Image;
}

const std::string* Desktop::IconName(HICON icon, HINSTANCE* instance) const {
    if (icon == 0 || icon > icons_.size()) {
        return nullptr;
    }
    if (instance != nullptr) {
        *instance = icons_[icon - 1].Instance;
    }
    return &icons_[icon - 1].Name;
}

// ---- global memory ----

HGLOBAL Desktop::Alloc(std::size_t size) {
    std::size_t used = 0;
    for (auto& [h, b] : blocks_) {
        used += b.size();
    }
    // The first test keeps memoryLimit_ - size from wrapping below zero. With a limit of 100 and
    // 70 in use, 30 more are granted and 40 refused.
    if (size > memoryLimit_ || used > memoryLimit_ - size) {
        return 0;
    }
    HGLOBAL h = nextBlock_++;
    try {
        // At least one byte is reserved and the size set back below, so Lock gives a real pointer
        // even for an empty block. The zero fill also ends the text that OpenClipboard copies in.
        blocks_[h].assign(std::max<std::size_t>(size, 1), '\0');
    } catch (const std::bad_alloc&) {
        blocks_.erase(h);
        return 0;
    }
    blocks_[h].resize(size);
    return h;
}

char* Desktop::Lock(HGLOBAL block) {
    auto it = blocks_.find(block);
    return it == blocks_.end() ? nullptr : it->second.data();
}

std::size_t Desktop::BlockSize(HGLOBAL block) const {
    auto it = blocks_.find(block);
    return it == blocks_.end() ? 0 : it->second.size();
}

// Handles start at 1, so freeing 0 does nothing; the clipboard calls rely on that when they hold
// no text.
bool Desktop::Free(HGLOBAL block) {
    return blocks_.erase(block) != 0;
}

// ---- clipboard ----

bool Desktop::OpenClipboard(HWND owner) {
    // The same owner may open again, but opens are not counted: one CloseClipboard ends them.
    if (clipboardOpen_) {
        return clipboardOpenedBy_ == owner;
    }
    clipboardOpen_ = true;
    clipboardOpenedBy_ = owner;
    clipboardChanged_ = false;
    if (std::optional<std::string> outside = front_.FetchClipboard()) {
        // Another program of the system put text there: it replaces ours.
        if (HGLOBAL h = Alloc(outside->size() + 1); h != 0) {
            std::memcpy(Lock(h), outside->data(), outside->size());
            Free(clipboardText_);
            clipboardText_ = h;
        }
    }
    return true;
}

bool Desktop::CloseClipboard() {
    if (!clipboardOpen_) {
        return false;
    }
    clipboardOpen_ = false;
    clipboardOpenedBy_ = 0;
    if (clipboardChanged_) {
        clipboardChanged_ = false;
        if (clipboardText_ != 0) {
            const char* p = Lock(clipboardText_);
            std::size_t n = BlockSize(clipboardText_);
            // The text ends at the first zero byte or at the end of the block: a block of 100
            // bytes that starts with "abc" and a zero publishes 3 characters.
            front_.PublishClipboard(std::string(p, strnlen(p, n)));
        } else {
            front_.PublishClipboard(std::nullopt);
        }
    }
    return true;
}

bool Desktop::EmptyClipboard() {
    if (!clipboardOpen_) {
        return false;
    }
    Free(clipboardText_);
    clipboardText_ = 0;
    clipboardChanged_ = true;
    return true;
}

// The clipboard takes the block over and frees it when the text is replaced or emptied, so the
// caller must not free it. Setting the block it already holds must not free it first.
HGLOBAL Desktop::SetClipboardText(HGLOBAL block) {
    if (!clipboardOpen_ || blocks_.count(block) == 0) {
        return 0;
    }
    if (clipboardText_ != block) {
        Free(clipboardText_);
    }
    clipboardText_ = block;
    clipboardChanged_ = true;
    return block;
}

HGLOBAL Desktop::ClipboardText() {
    return clipboardOpen_ ? clipboardText_ : 0;
}

}  // namespace win
