/*
 * Funnels every message box through one private helper that picks the owner window and passes on
 * icon and buttons. The public functions differ only in where caption, icon and owner come from.
 */
#include "app/messages.h"

#include "win/api.h"

namespace tagloom {

namespace {

int Show(const Program& program, std::string_view caption, std::string_view body, Owner owner,
         win::UINT type) {
    // Any owner other than Main gives a box without an owner window.
    win::HWND hwnd = owner == Owner::Main ? program.MainWindow : 0;
    return win::MessageBox(hwnd, body, caption, type);
}

}  // namespace

// Stop is the only kind tested for; any other kind gets the information icon.
void Show(const Program& program, const MessageText& text, std::string_view body) {
    Show(program, text.Caption, body, text.OwnedBy,
         win::MB_OK | (text.Kind == Icon::Stop ? win::MB_ICONSTOP : win::MB_ICONINFORMATION));
}

void Show(const Program& program, const Message& message) {
    Show(program, message.Text, message.Body);
}

void Show(const Program& program, const Outcome& outcome) {
    // Each box must be closed before the next appears, and an outcome without messages shows
    // nothing.
    for (const Message& message : outcome.Messages) {
        Show(program, message);
    }
}

void ShowNotice(const Program& program, std::string_view caption, std::string_view body,
                Owner owner) {
    Show(program, caption, body, owner, win::MB_OK | win::MB_ICONINFORMATION);
}

void ShowError(const Program& program, std::string_view caption, std::string_view body,
               Owner owner) {
    Show(program, caption, body, owner, win::MB_OK | win::MB_ICONSTOP);
}

void ShowPlain(const Program& program, std::string_view caption, std::string_view body,
               Owner owner) {
    Show(program, caption, body, owner, win::MB_OK);
}

bool AskYesNo(const Program& program, std::string_view caption, std::string_view body,
              Owner owner) {
    // Only Yes gives true; every other result counts as No.
    return Show(program, caption, body, owner, win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
}

}  // namespace tagloom
