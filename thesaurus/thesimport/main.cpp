// thesimport [input [output]]: turns a dump of ADD and LINK blocks into sorted thesaurus lines.
#include <string>

#include "base/sink.h"
#include "thesaurus/console.h"
#include "thesaurus/import.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"

using namespace tagloom;

namespace {

int Import(int argc, char** argv) {
    ThesaurusModel model(RelationTable::ForImport());
    FileName inputName;
    FileName outputName;
    if (RunError error = SettleNames(argc, argv, inputName, outputName)) {
        return ReportRunError(error);
    }
    int input = OpenInputFile(inputName);
    if (input < 0) {
        return CouldNotOpenInputFile();
    }
    // The output takes the place of its file only when it is whole, so it may be the input.
    OutputFile output(outputName);
    if (!output.Opened()) {
        DiscardFile(input);
        return CouldNotOpenOutputFile();
    }
    if (RunError error = ReadInputFile(input, model, ReadDump)) {
        return ReportRunError(error);
    }
    return WriteOutputFile(output, model, WriteImportLines);
}

}  // namespace

int main(int argc, char** argv) {
    return RunConsoleProgram(argc, argv, Import);
}
