// Fatal run-time errors of the thesaurus programs: an error number and the call site that met it.
#pragma once

#include <cstdint>

namespace tagloom {

// Error numbers, which are also the programs' exit status.
enum class RunErrorCode : int {
    None = 0,
    DiskRead = 100,
    DiskWrite = 101,
    HeapOverflow = 203,
    CollectionOverflow = 214,
};

// A stable number for each call site that can fail, shown in the error report. The high byte
// names the part of the program, the low byte the call.
enum class CodeLocation : std::uint16_t {
    None = 0,
    // Model
    InternString = 0x0101,
    AddTriple = 0x0102,
    AppendRelation = 0x0103,
    // Reading
    ReadDumpLine = 0x0201,
    ReadThesaurusLine = 0x0202,
    ReadDump = 0x0203,
    ReadThesaurusLines = 0x0204,
    // Writing
    WriteTripleLine = 0x0301,
    WriteTermLine = 0x0302,
    WriteCompletedLine = 0x0303,
    FlushOutput = 0x0304,
    CloseOutput = 0x0305,
    // Console
    WritePrompt = 0x0401,
    ReadName = 0x0402,
    CloseInput = 0x0403,
    Run = 0x0404,  // anywhere in the run: memory ran out
};

struct RunError {
    RunErrorCode Code = RunErrorCode::None;
    CodeLocation Location = CodeLocation::None;

    explicit operator bool() const { return Code != RunErrorCode::None; }
};

}  // namespace tagloom
