// thesrecip [input [output]]: completes a file of thesaurus lines with the reciprocal of every
// relation, sorted and each line once.
#include <string>

#include "base/sink.h"
#include "thesaurus/console.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"
#include "thesaurus/recip.h"

using namespace tagloom;

int main(int argc, char** argv) {
    ReportBrokenPipesAsWriteErrors();
    ThesaurusModel model(RelationTable::ForRecip());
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
    // Read whole and closed before the output is created, so the output may replace the input.
    if (RunError error = ReadInputFile(input, model, ReadThesaurusLines)) {
        return ReportRunError(error);
    }
    int output = CreateOutputFile(outputName);
    if (output < 0) {
        WriteMessage("Could not open output file.");
        return 0;
    }
    return WriteOutputFile(output, model, WriteTriples);
}
