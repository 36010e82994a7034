#include "cli/tagloom_cli.h"

int main(int argc, char** argv) {
    return tagloom::cli::Run(argc, argv);
}
