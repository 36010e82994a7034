/*
 * Runs two desktop programs, an editable plain text window and a read-only document window, both
 * built from a top-level frame with one multiline edit control inside. Each starter creates the
 * frame hidden, fills the edit straight through its window record, sets the caption and then shows
 * it. The editor's state lives in an object owned by the window's procedure, and it compares the
 * edit's bytes with the last loaded or saved bytes to decide whether to ask before text is
 * dropped. Menu entries arrive as messages, either at the frame's procedure or directly at the
 * edit.
 */
#include "win/accessories.h"

#include <filesystem>
#include <memory>

#include "base/replace_file.h"
#include "win/api.h"
#include "win/common_dialogs.h"
#include "win/desktop.h"
#include "win/exec.h"
#include "win/files.h"
#include "win/markdown.h"

namespace win {

namespace {

// A path without a slash comes back whole; "/docs/a.txt" gives "a.txt", and a path ending in a
// slash gives an empty name.
std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Resolves against the current folder at the time of the call, so a later change of folder does
// not move the file. Normalizing works on the text alone: with /home/u current, "x/../a.txt"
// becomes "/home/u/a.txt". If the folder cannot be had, the name is kept as given.
std::string Absolute(const std::string& file) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(file, ec);
    return (ec ? std::filesystem::path(file) : path).lexically_normal().string();
}

// Every start comes through here, so a second window of the same kind finds the class already
// registered. The class gets only DefWindowProc; the starters install the real procedure on the
// window afterwards.
void RegisterClassOnce(const char* name) {
    if (!GetClassInfo(0, name, nullptr)) {
        RegisterClass({DefWindowProc, 0, 0, name});
    }
}

// A top-level window with one edit control filling it, as both accessories are.
HWND MakeDocumentWindow(const char* cls, const char* module, std::uint32_t editStyle, HWND& edit) {
    RegisterClassOnce(cls);
    HINSTANCE instance = Desktop::Current().AddModule(module);
    HWND hwnd = CreateWindowEx(0, cls, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480,
                               320, 0, 0, instance);
    // The edit is sized by the client area, not the 480 by 320 frame, because the caption and
    // borders take their part of that.
    RECT client;
    GetClientRect(hwnd, &client);
    edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | editStyle, 0, 0,
                          client.Width(), client.Height(), hwnd, kDocumentEditId, instance);
    SendMessage(edit, EM_LIMITTEXT, 1u << 24, 0);
    return hwnd;
}

// The edit fills the client area, whatever size the window is given.
LRESULT DocumentWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SIZE) {
        // The low word of lParam is the client width and the high word its height, as MoveWindow
        // packs them. The edit is found as the first child, so it has to stay first if the frame
        // ever gets more children.
        MoveWindow(GetWindow(hwnd, GW_CHILD), 0, 0, LOWORD(static_cast<std::uintptr_t>(lParam)),
                   HIWORD(static_cast<std::uintptr_t>(lParam)), true);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The clipboard entries go straight to the edit, so Notepad::Handle has no cases for them. Exit
// sends WM_CLOSE and so meets the same question about unsaved changes as closing the window in
// another way.
constexpr MenuItem kNotepadMenu[] = {
    {"&File", "&New", "Ctrl+N", WM_COMMAND, kNotepadNew},
    {"&File", "&Open...", "Ctrl+O", WM_COMMAND, kNotepadOpen},
    {"&File", "&Save", "Ctrl+S", WM_COMMAND, kNotepadSave},
    {"&File", "Save &As...", "Ctrl+Shift+S", WM_COMMAND, kNotepadSaveAs},
    {"&File", "", "", 0, 0},
    {"&File", "E&xit", "", WM_CLOSE, 0},
    {"&Edit", "Cu&t", "Ctrl+X", WM_CUT, 0, true},
    {"&Edit", "&Copy", "Ctrl+C", WM_COPY, 0, true},
    {"&Edit", "&Paste", "Ctrl+V", WM_PASTE, 0, true},
    {"&Edit", "De&lete", "", WM_CLEAR, 0, true},
    {"&Edit", "", "", 0, 0},
    {"&Edit", "Select &All", "Ctrl+A", WM_COMMAND, kNotepadSelectAll},
};

// The edit's bytes, zeros included.
std::string EditBytes(HWND edit) {
    const WindowRecord* w = Desktop::Current().Info(edit);
    return w != nullptr ? w->Text : std::string();
}

// Writes the record directly because WM_SETTEXT takes a zero-terminated string and would cut a
// file at its first zero byte. The selection goes back to the start, since the old one could lie
// beyond the end of a shorter text.
void SetEditBytes(HWND edit, std::string bytes) {
    if (WindowRecord* w = Desktop::Current().Find(edit)) {
        w->Text = std::move(bytes);
        w->SelStart = w->SelEnd = 0;
        Desktop::Current().Changed(edit, WindowChange::Text);
    }
}

// An empty path_ means an untitled document. saved_ holds the bytes last loaded or written, and
// the text counts as changed exactly when the edit differs from it.
class Notepad {
  public:
    HWND Start(const std::string& file, int show) {
        hwnd_ = MakeDocumentWindow(kNotepadClass, "NOTEPAD.EXE", ES_AUTOHSCROLL, edit_);
        bool mask = file.find_first_of("*?") != std::string::npos;
        if (!file.empty() && !mask) {
            Load(Absolute(file));
        } else {
            Untitled();
        }
        ShowWindow(hwnd_, show);
        return hwnd_;
    }

    // The window's procedure once StartNotepad has installed it. Commands it does not know are
    // answered with 0; messages other than WM_COMMAND and WM_CLOSE go on to the shared frame
    // procedure.
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_COMMAND) {
            switch (LOWORD(wParam)) {
                case kNotepadSelectAll:
                    if (WindowRecord* w = Desktop::Current().Find(edit_)) {
                        w->SelStart = 0;
                        w->SelEnd = w->Text.size();
                        Desktop::Current().Changed(edit_, WindowChange::Text);
                    }
                    return 0;
                case kNotepadNew:
                    if (MayDiscard()) {
                        Untitled();
                    }
                    return 0;
                case kNotepadOpen:
                    // The question comes before the file dialog, and cancelling either one leaves
                    // the present text and name as they are.
                    if (MayDiscard()) {
                        OPENFILENAME ofn{hwnd, "File Open", "*.TXT"};
                        if (GetOpenFileName(ofn)) {
                            Load(ofn.lpstrFile);
                        }
                    }
                    return 0;
                case kNotepadSave:
                    Save(false);
                    return 0;
                case kNotepadSaveAs:
                    Save(true);
                    return 0;
                default:
                    return 0;
            }
        }
        // DefWindowProc would destroy the window at once, so the message is kept from it and the
        // window goes only after MayDiscard agrees.
        if (msg == WM_CLOSE) {
            if (MayDiscard()) {
                DestroyWindow(hwnd);
            }
            return 0;
        }
        return DocumentWindowProc(hwnd, msg, wParam, lParam);
    }

  private:
    std::string Name() const { return path_.empty() ? "(Untitled)" : NameOf(path_); }

    // saved_ is cleared together with the edit, so a fresh window does not count as changed.
    void Untitled() {
        path_.clear();
        saved_.clear();
        SetEditBytes(edit_, "");
        SetWindowText(hwnd_, "Notepad - (Untitled)");
    }

    void Load(const std::string& path) {
        std::string bytes;
        ReadWholeFile(path, bytes);  // a file not there yet starts empty
        path_ = path;
        // Copied before bytes is moved into the edit. For a file not there yet it is empty, so
        // closing without typing asks nothing.
        saved_ = bytes;
        SetEditBytes(edit_, std::move(bytes));
        SetWindowText(hwnd_, "Notepad - " + Name());
    }

    // False means that nothing was written, because the dialog was cancelled or the write failed.
    // MayDiscard hands that on, so the text is then not thrown away.
    bool Save(bool askName) {
        if (askName || path_.empty()) {
            OPENFILENAME ofn{hwnd_, "File Save As", path_.empty() ? "*.TXT" : NameOf(path_)};
            if (!GetSaveFileName(ofn)) {
                return false;
            }
            path_ = ofn.lpstrFile;
            SetWindowText(hwnd_, "Notepad - " + Name());
        }
        std::string bytes = EditBytes(edit_);
        if (tagloom::ReplaceFile(path_, bytes) != 0) {
            MessageBox(hwnd_, "Cannot write the file " + Name() + ".", "Notepad",
                       MB_OK | MB_ICONSTOP);
            return false;
        }
        // Updated only after the write succeeded; after a failure the text still counts as
        // changed.
        saved_ = std::move(bytes);
        return true;
    }

    // True when nothing would be lost: no changes, changes saved, or the person said No.
    bool MayDiscard() {
        // Compares contents instead of keeping a flag, so typing a letter and deleting it again
        // counts as no change.
        if (EditBytes(edit_) == saved_) {
            return true;
        }
        int answer = MessageBox(
            hwnd_,
            "The text in the " + Name() + " file has changed.\n\nDo you want to save the changes?",
            "Notepad", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            return Save(false);
        }
        return answer == IDNO;
    }

    HWND hwnd_ = 0;
    HWND edit_ = 0;
    std::string path_;
    std::string saved_;
};

}  // namespace

HWND StartNotepad(const std::string& file, int show) {
    auto notepad = std::make_shared<Notepad>();
    HWND hwnd = notepad->Start(file, show);
    // The closure holds the shared pointer, so the Notepad lives as long as the window's procedure
    // does. Until this line, messages sent while Start builds the window go to DefWindowProc.
    SetWindowProc(hwnd, [notepad](HWND h, UINT msg, WPARAM w, LPARAM l) {
        return notepad->Handle(h, msg, w, l);
    });
    return hwnd;
}

HWND StartWrite(const std::string& file, int show) {
    HWND edit = 0;
    HWND hwnd = MakeDocumentWindow(kWriteClass, "WRITE.EXE", ES_READONLY, edit);
    std::string path = Absolute(file);
    std::string bytes;
    ReadWholeFile(path, bytes);  // a missing document shows an empty page
    if (WindowRecord* w = Desktop::Current().Find(edit)) {
        w->Formatted = MarkdownToHtml(bytes);  // before the text, which a front end shows
    }
    SetEditBytes(edit, std::move(bytes));
    SetWindowText(hwnd, "Write - " + NameOf(path));
    // There is nothing to save, so WM_CLOSE falls through to DefWindowProc and destroys the window
    // without a question.
    SetWindowProc(hwnd, DocumentWindowProc);
    ShowWindow(hwnd, show);
    return hwnd;
}

// The class name is compared with case. The span views a constant table, so callers may keep it.
std::span<const MenuItem> AccessoryMenu(std::string_view className) {
    if (className == kNotepadClass) {
        return kNotepadMenu;
    }
    return {};
}

void RegisterAccessories() {
    RegisterDesktopProgram("NOTEPAD.EXE", [](const std::string& tail, int show) {
        return StartNotepad(tail, show) != 0;
    });
    RegisterDesktopProgram(
        "WRITE.EXE", [](const std::string& tail, int show) { return StartWrite(tail, show) != 0; });
}

}  // namespace win
