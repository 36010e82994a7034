// thesrecip [input [output]]: completes a file of thesaurus lines with the reciprocal of every
// relation, sorted and each line once.
#include <string>

#include "thesaurus/console.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"
#include "thesaurus/recip.h"
#include "thesaurus/sink.h"

using namespace tagloom;

int main(int argc, char** argv) {
    ReportBrokenPipesAsWriteErrors();
    ThesaurusModel model(RelationTable::ForRecip());
    std::string inputName;
    std::string outputName;
    if (RunError error = SettleName(argc, argv, 1, "Input file: ", inputName)) {
        return ReportRunError(error);
    }
    if (RunError error = SettleName(argc, argv, 2, "Output file: ", outputName)) {
        return ReportRunError(error);
    }
    int input = OpenInputFile(inputName);
    if (input < 0) {
        WriteMessage("Could not open input file.");
        return 0;
    }
    LineReader reader(input);
    if (RunError error = ReadThesaurusLines(reader, model)) {
        return ReportRunError(error);
    }
    // Closed before the output is created, so the output may replace the input.
    if (RunError error = CloseInputFile(input)) {
        return ReportRunError(error);
    }
    int output = CreateOutputFile(outputName);
    if (output < 0) {
        WriteMessage("Could not open output file.");
        return 0;
    }
    FileSink sink(output);
    if (RunError error = WriteTriples(model, sink)) {
        return ReportRunError(error);
    }
    if (RunError error = CloseOutputFile(sink, output)) {
        return ReportRunError(error);
    }
    return 0;
}
