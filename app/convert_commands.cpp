#include "app/convert_commands.h"

#include <functional>

#include "app/command_handlers.h"
#include "app/file_choice.h"
#include "app/messages.h"
#include "base/bytes.h"
#include "ops/convert.h"
#include "ops/options.h"

namespace tagloom {

namespace {

using win::EditBox;
using win::PushButton;
using win::StaticText;

constexpr std::uint32_t kField = win::WS_BORDER | win::WS_TABSTOP;

// Zero when the field holds no unsigned number, as the dialogs read it.
std::int16_t ReadHeadLevels(win::HWND dialog, int id) {
    bool translated = false;
    win::UINT entered = win::GetDlgItemInt(dialog, id, &translated, false);
    return HeadLevelsFromField(translated ? entered : 0);
}

// Runs a modal option dialog owned by the main window: `show` fills it, `take` stores its
// fields on OK. True when it closed with OK.
bool RunOptionsDialog(Program& program, const win::DialogTemplate& tmpl,
                      const std::function<void(win::HWND)>& show,
                      const std::function<void(win::HWND)>& take) {
    auto proc = [&](win::HWND dlg, win::UINT msg, win::WPARAM wParam, win::LPARAM) -> bool {
        if (msg == win::WM_INITDIALOG) {
            show(dlg);
            return true;
        }
        if (msg == win::WM_COMMAND && win::LOWORD(wParam) == win::IDOK) {
            take(dlg);
            win::EndDialog(dlg, win::IDOK);
            return true;
        }
        if (msg == win::WM_COMMAND && win::LOWORD(wParam) == win::IDCANCEL) {
            win::EndDialog(dlg, win::IDCANCEL);
            return true;
        }
        return false;
    };
    return win::DialogBox(program.Instance, tmpl, program.MainWindow, proc) == win::IDOK;
}

bool RunOutlineOptions(Program& program) {
    ConversionOptions& options = program.Options;
    return RunOptionsDialog(
        program, OptionsDialogTemplate(),
        [&](win::HWND dlg) {
            win::SetDlgItemText(dlg, kLinkTextFieldId, options.LinkText);
            win::SetDlgItemText(dlg, kHeadLevelsFieldId, HeadLevelsFieldText(options.HeadLevels));
        },
        [&](win::HWND dlg) {
            options.LinkText = Cut(win::GetDlgItemText(dlg, kLinkTextFieldId), kMaxLinkText);
            options.HeadLevels = ReadHeadLevels(dlg, kHeadLevelsFieldId);
        });
}

bool RunIndexOptions(Program& program) {
    ConversionOptions& options = program.Options;
    return RunOptionsDialog(
        program, IndexDialogTemplate(),
        [&](win::HWND dlg) {
            win::SetDlgItemText(dlg, kUrlTagFieldId, UrlTagFieldText(options.UrlTag));
            win::SetDlgItemText(dlg, kIndexHeadLevelsFieldId,
                                HeadLevelsFieldText(options.HeadLevels));
        },
        [&](win::HWND dlg) {
            options.UrlTag = UrlTagFromField(win::GetDlgItemText(dlg, kUrlTagFieldId));
            options.HeadLevels = ReadHeadLevels(dlg, kIndexHeadLevelsFieldId);
        });
}

// What the outline and index commands share: the source loaded whole, the output file
// chosen, the options confirmed, the file written and the outcome said.
void ConvertDocument(Program& program, bool (*confirm)(Program&),
                     const std::function<Outcome(const DocumentBuffer&, Destination&)>& convert) {
    program.File.Name = "*";
    std::optional<DocumentBuffer> document = LoadDocument(program);
    if (!document) {
        return;
    }
    program.File.Ext = ".HTM";
    if (!ChooseFile(program, FileChoice::Save) || !confirm(program)) {
        return;
    }
    FileDestination to(program.File.Path);
    Show(program, convert(*document, to));
}

}  // namespace

const win::DialogTemplate& OptionsDialogTemplate() {
    // Nothing fixes where it opens; it takes the index dialog's place.
    static const win::DialogTemplate tmpl{
        "OptionsDialog",
        "Options",
        win::kModalDialogStyle,
        15,
        18,
        141,
        71,
        "System",
        10,
        "",
        {
            PushButton(win::IDOK, "&OK", 2, 57, 24, 14),
            StaticText(-1, "Link text:", 3, 6, 42, 8, win::SS_LEFT),
            EditBox(kLinkTextFieldId, 3, 18, 137, 12, win::ES_LEFT | win::ES_AUTOHSCROLL | kField),
            StaticText(-1, "&Head levels:", 3, 36, 46, 8, win::SS_RIGHT),
            EditBox(kHeadLevelsFieldId, 54, 33, 16, 12, win::ES_RIGHT | kField),
            PushButton(win::IDCANCEL, "&Cancel", 29, 57, 30, 14),
        },
    };
    return tmpl;
}

const win::DialogTemplate& IndexDialogTemplate() {
    static const win::DialogTemplate tmpl{
        "IndexDialog",
        "Convert Index Options",
        win::kModalDialogStyle,
        15,
        18,
        93,
        53,
        "System",
        10,
        "",
        {
            PushButton(win::IDOK, "&OK", 4, 37, 24, 14),
            StaticText(-1, "&URL tag:", 7, 7, 42, 8, win::SS_LEFT),
            EditBox(kUrlTagFieldId, 59, 5, 13, 12, win::ES_LEFT | kField),
            StaticText(-1, "&Head levels:", 3, 19, 46, 8, win::SS_RIGHT),
            EditBox(kIndexHeadLevelsFieldId, 59, 18, 16, 12, win::ES_RIGHT | kField),
            PushButton(win::IDCANCEL, "&Cancel", 31, 37, 30, 14),
        },
    };
    return tmpl;
}

void ConvertOutlineFile(Program& program) {
    ConvertDocument(program, RunOutlineOptions, [&](const DocumentBuffer& outline, Destination& to) {
        return ops::ConvertOutlineTo(outline, program.Options.HeadLevels, to);
    });
}

void ConvertIndexFile(Program& program) {
    ConvertDocument(program, RunIndexOptions, [&](const DocumentBuffer& index, Destination& to) {
        IndexOptions options{program.Options.UrlTag, program.Options.HeadLevels};
        return ops::ConvertIndexTo(index, options, to);
    });
}

void ConvertThesaurusFile(Program& program) {
    // Both dialogs offer the mask as the last command left it.
    if (!ChooseFile(program, FileChoice::Open)) {
        return;
    }
    ops::ThesaurusInput input(program.File.Path);
    if (!input.Opened()) {
        Show(program, kCouldNotOpenInputFile, program.File.Path);
        return;
    }
    if (!ChooseFile(program, FileChoice::Save)) {
        return;
    }
    // A failure once both files are open ends this command only, naming the file and the
    // error number; the program and its anchor list go on.
    Show(program, ops::ConvertThesaurusFileTo(input, program.File.Path));
}

}  // namespace tagloom
