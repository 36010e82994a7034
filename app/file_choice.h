#pragma once
// Choosing a file through CurrentFile, and loading a chosen document whole.

#include <optional>

#include "app/program.h"
#include "base/document_buffer.h"

namespace tagloom {

enum class FileChoice { Open, Save };

// Shows the file dialog ("File Open" or "File Save As") offering CurrentFile's Name + Ext.
// On a choice CurrentFile takes the path and its parts, the status label shows it, and the
// result is true. On Cancel nothing changes (the mask the caller set stays).
bool ChooseFile(Program& program, FileChoice kind);

// Sets Ext to ".*", asks for a file to open and reads it whole. Nothing when the dialog
// was cancelled or the file was refused; every refusal is reported with its path.
std::optional<DocumentBuffer> LoadDocument(Program& program);

}  // namespace tagloom
