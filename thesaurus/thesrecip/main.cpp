// thesrecip [input [output]]: completes a file of thesaurus lines with the reciprocal of every
// relation, sorted and each line once.
#include <string>

#include "base/sink.h"
#include "thesaurus/console.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"
#include "thesaurus/recip.h"

using namespace tagloom;

namespace {

int Recip(int argc, char** argv) {
    ThesaurusModel model(RelationTable::ForRecip());
    FileName inputName;
    FileName outputName;
    if (RunError error = SettleNames(argc, argv, inputName, outputName)) {
        return ReportRunError(error);
    }
    int input = OpenInputFile(inputName);
    if (input < 0) {
        return CouldNotOpenInputFile();
    }
    if (RunError error = ReadInputFile(input, model, ReadThesaurusLines)) {
        return ReportRunError(error);
    }
    // Written beside its file and put in place when whole, so the output may be the input.
    OutputFile output(outputName);
    if (!output.Opened()) {
        return CouldNotOpenOutputFile();
    }
    return WriteOutputFile(output, model, WriteTriples);
}

}  // namespace

int main(int argc, char** argv) {
    return RunConsoleProgram(argc, argv, Recip);
}
