/*
 * Commands that change the list finish by rewriting the count label, which does not follow the
 * list by itself.
 */
#include "app/anchor_list_commands.h"

#include "app/command_handlers.h"
#include "app/messages.h"
#include "win/dialog.h"

namespace tagloom {

void UpdateCountLabel(const Program& program) {
    win::SetDlgItemInt(program.MainWindow, kCountLabelId,
                       static_cast<win::UINT>(program.Anchors.Count()), false);
}

void FinishAppending(const Program& program, const Outcome& told) {
    Show(program, told);
    UpdateCountLabel(program);
}

void DeleteAnchors(Program& program) {
    program.Anchors.Clear();
    UpdateCountLabel(program);
}

// Sorting also drops duplicates, so the count can fall and the label is rewritten.
void SortAnchorList(Program& program) {
    program.Anchors.SortUnique();
    Show(program, kAnchorListSortedCaption);
    UpdateCountLabel(program);
}

}  // namespace tagloom
