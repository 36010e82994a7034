#pragma once
// The desktop: the one window system of the process, as the operating system would be.
// It holds every window (a table of handles, top-level windows and each window's children
// in Z order), the focus, the posted-message queue, the clipboard and its global memory
// blocks, window classes, modules and their icons, and the clock. The calls of win/api.h
// act on the current desktop; a front end creates it and drives its loops.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win/exec.h"
#include "win/front_end.h"
#include "win/types.h"

namespace win {

// Milliseconds since some start, as GetTickCount gives them; wraps at 2^32.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint32_t Now() = 0;
};

// What a window holds. Front ends read it to draw the window; the program reads it only
// through win/api.h.
struct PaintOp {
    int X = 0, Y = 0;
    HICON Icon = 0;
};

struct WindowRecord {
    HWND Handle = 0;
    HWND Parent = 0;  // 0 for a top-level window
    HWND Owner = 0;
    std::string ClassName;
    HINSTANCE Instance = 0;
    int Id = 0;
    std::string Text;
    std::uint32_t Style = 0;
    std::uint32_t ExStyle = 0;
    bool Visible = false;
    bool Enabled = true;
    RECT Rect;                   // in the parent's client area; on the screen for top-level
    std::vector<HWND> Children;  // Z order, top first
    WNDPROC Proc;
    DLGPROC DialogProc;  // set for dialogs
    bool IsDialog = false;
    bool DialogEnded = false;
    int DialogResult = 0;
    std::string DialogFont;
    int DialogFontSize = 0;
    // Edit controls.
    std::size_t SelStart = 0, SelEnd = 0;
    std::size_t Limit = 30000;
    // The text as HTML, for an edit whose program shows it formatted (Write's document).
    std::optional<std::string> Formatted;
    // Static icon controls.
    HICON Icon = 0;
    // Check boxes: BST_CHECKED or BST_UNCHECKED.
    WPARAM Check = BST_UNCHECKED;
    // What a screen reader says of the window where its caption alone does not say it,
    // and a sentence of what it does (its tooltip too); empty: the caption.
    std::string AccessibleName;
    std::string Description;
    // Painting: what was drawn in the last paint, and whether a paint is due.
    std::vector<PaintOp> Painted;
    bool Invalid = false;
    bool EraseDue = false;
    bool Destroying = false;
};

// A descriptor of an outside process that a program of the desktop talks to.
struct WatchedDescriptor {
    int Fd = -1;
    bool ForWriting = false;  // ready when it takes bytes, else when it has some
};

// What the message loop watches for a program of the desktop: when one of Descriptors()
// is ready (and now and then when NeedsTimer() holds) the loop calls Pump, which handles
// what is there without waiting. So replies of outside processes are handled from the
// loop, and no window ever blocks on them.
struct DescriptorSource {
    std::function<std::vector<WatchedDescriptor>()> Descriptors;
    std::function<bool()> NeedsTimer;
    std::function<void()> Pump;
};

struct WindowClassRecord {
    std::string Name;
    HINSTANCE Instance = 0;
    WNDPROC Proc;
    HICON Icon = 0;
};

class Desktop {
  public:
    static constexpr HWND kDesktopWindow = 1;

    explicit Desktop(FrontEnd& frontEnd);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The desktop the calls of win/api.h act on; there is one at a time.
    static Desktop& Current();
    static bool Exists();

    FrontEnd& Front() { return front_; }
    void SetClock(Clock* clock);  // nullptr: the real steady clock
    std::uint32_t Ticks();

    // Read access for front ends and the layer itself. Null for a stale handle.
    const WindowRecord* Info(HWND hwnd) const;
    WindowRecord* Find(HWND hwnd);
    const std::vector<HWND>& TopLevel() const;

    // The message loops. DispatchPosted handles one posted message (or one due paint)
    // and says whether there was one. RunIdle calls the idle hook unless a modal dialog
    // or message box is open, and says whether the hook wants to run again at once.
    bool DispatchPosted();
    bool RunIdle();
    bool QuitPosted() const { return quit_; }
    int ExitCode() const { return exitCode_; }
    int RunMessageLoop(std::function<bool()> onIdle);
    void PostQuit(int code);
    // Modal dialogs and message boxes count here, so the idle hook keeps out of them.
    int ModalDepth() const { return modalDepth_; }
    void EnterModal() { ++modalDepth_; }
    void LeaveModal() { --modalDepth_; }
    bool DialogEnded(HWND dialog) const;

    // Windows.
    HWND CreateWindowRecord(WindowRecord record);
    void Destroy(HWND hwnd);
    LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    std::vector<HWND>& SiblingsOf(const WindowRecord& w);
    void BringToTop(HWND hwnd);
    void Changed(HWND hwnd, WindowChange change);
    // The focus, the active top-level window and the cursor, kept by the calls of
    // win/api.h.
    struct InputState {
        HWND Focus = 0;
        HWND Active = 0;
        HCURSOR Cursor = 1;
    } Input;

    // Classes, modules, icons.
    bool RegisterClassRecord(WindowClassRecord record);
    const WindowClassRecord* FindClass(const std::string& name) const;
    HINSTANCE AddModule(std::string fileName);
    const std::string* ModuleFileName(HINSTANCE instance) const;
    HICON AddIcon(HINSTANCE instance, std::string name, std::string image);
    HICON FindIcon(HINSTANCE instance, const std::string& name) const;
    const std::string* IconImage(HICON icon) const;
    // The resource name of an icon and the module that holds it, so a front end can load
    // its own picture of that resource; nullptr for no icon.
    const std::string* IconName(HICON icon, HINSTANCE* instance = nullptr) const;

    // Programs of the desktop, for WinExec (win/exec.h).
    void RegisterProgram(std::string name, DesktopProgram program);
    const DesktopProgram* FindProgram(std::string_view programWord) const;

    // Families of programs, known by a pattern on the program's name (win/exec.h).
    void RegisterProgramFamily(std::string pattern, DesktopProgramFamily program);
    const DesktopProgramFamily* FindProgramFamily(std::string_view programWord) const;

    // Descriptor sources of the programs of the desktop. DescriptorsChanged tells the
    // front end that what a source waits on changed outside its Pump; after a Pump the
    // desktop tells it itself.
    int AddDescriptorSource(DescriptorSource source);
    void RemoveDescriptorSource(int id);
    void DescriptorsChanged();
    bool HasDescriptorSources() const { return !sources_.empty(); }
    std::vector<WatchedDescriptor> WatchedDescriptors() const;
    bool DescriptorsNeedTimer() const;
    // Pumps every source once; a source may remove itself or others meanwhile.
    void PumpDescriptorSources();

    // Global memory. Blocks above the limit are refused, as on a machine with little
    // memory; the limit can be lowered to reach a program's out-of-memory paths.
    void SetMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }
    HGLOBAL Alloc(std::size_t size);
    char* Lock(HGLOBAL block);
    std::size_t BlockSize(HGLOBAL block) const;
    bool Free(HGLOBAL block);

    // The clipboard (CF_TEXT only).
    bool OpenClipboard(HWND owner);
    bool CloseClipboard();
    bool EmptyClipboard();
    HGLOBAL SetClipboardText(HGLOBAL block);
    HGLOBAL ClipboardText();
    bool ClipboardHasText() const { return clipboardText_ != 0; }
    HWND ClipboardOpener() const { return clipboardOpen_ ? clipboardOpenedBy_ : 0; }

  private:
    struct Posted {
        HWND Hwnd;
        UINT Msg;
        WPARAM WParam;
        LPARAM LParam;
    };
    void Unlink(WindowRecord& w);
    bool PaintOneDue();

    FrontEnd& front_;
    Clock* clock_ = nullptr;
    std::map<HWND, std::shared_ptr<WindowRecord>> windows_;
    HWND nextHandle_ = kDesktopWindow + 1;
    std::deque<Posted> queue_;
    std::function<bool()> idle_;
    bool quit_ = false;
    int exitCode_ = 0;
    int sendDepth_ = 0;
    bool inIdle_ = false;
    int modalDepth_ = 0;
    std::vector<WindowClassRecord> classes_;
    std::vector<std::string> modules_;
    struct IconRecord {
        HINSTANCE Instance;
        std::string Name;
        std::string Image;
    };
    std::vector<IconRecord> icons_;
    std::map<std::string, DesktopProgram> programs_;
    // Declared after the programs, so they go first: a program ending with the desktop
    // finds no source left to remove.
    std::vector<std::pair<std::string, DesktopProgramFamily>> families_;
    std::map<int, DescriptorSource> sources_;
    int nextSource_ = 1;
    bool pumpingSources_ = false;
    std::map<HGLOBAL, std::vector<char>> blocks_;
    HGLOBAL nextBlock_ = 1;
    std::size_t memoryLimit_ = 64u << 20;
    bool clipboardOpen_ = false;
    HWND clipboardOpenedBy_ = 0;
    HGLOBAL clipboardText_ = 0;
    bool clipboardChanged_ = false;
};

}  // namespace win
