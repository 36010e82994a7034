// thesimport [input [output]]: turns a dump of ADD and LINK blocks into sorted thesaurus lines.
#include <string>

#include "base/sink.h"
#include "thesaurus/console.h"
#include "thesaurus/import.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"

using namespace tagloom;

int main(int argc, char** argv) {
    ReportBrokenPipesAsWriteErrors();
    ThesaurusModel model(RelationTable::ForImport());
    std::string inputName;
    std::string outputName;
    if (RunError error = SettleNames(argc, argv, inputName, outputName)) {
        return ReportRunError(error);
    }
    int input = OpenInputFile(inputName);
    if (input < 0) {
        WriteMessage("Could not open input file.");
        return 0;
    }
    // Creating the output would empty the input when both are one file: then the whole dump
    // is read first.
    const bool sameFile = IsSameFile(input, outputName);
    int output = -1;
    if (!sameFile) {
        output = CreateOutputFile(outputName);
        if (output < 0) {
            DiscardFile(input);
            WriteMessage("Could not open output file.");
            return 0;
        }
    }
    if (RunError error = ReadInputFile(input, model, ReadDump)) {
        return ReportRunError(error);
    }
    if (sameFile) {
        output = CreateOutputFile(outputName);
        if (output < 0) {
            WriteMessage("Could not open output file.");
            return 0;
        }
    }
    return WriteOutputFile(output, model, WriteImportLines);
}
